-- The rows of each queue, a page at a time. The counts below test what these test, so that the
-- page count matches the rows.
-- kQueueRows[] "MessageList.OutboundQueue": CMessageList::QueueRow()
-- fill first: 0
-- fill count: 25
SELECT OutboundMessages.OutboundMessageID, OutboundMessages.Subject,
    OutboundMessages.EmailFrom, OutboundMessages.EmailPrimaryTo,
    OutboundMessages.PriorityID, OutboundMessages.EmailDateTime,
    OutboundMessages.OutboundMessageStateID, OutboundMessages.TicketID FROM
    OutboundMessageQueue INNER JOIN OutboundMessages ON
    OutboundMessageQueue.OutboundMessageID = OutboundMessages.OutboundMessageID
    WHERE OutboundMessages.IsDeleted=0 ORDER BY OutboundMessages.EmailDateTime,
    OutboundMessages.OutboundMessageID LIMIT {count} OFFSET {first};
-- kQueueRows[] "MessageList.InboundQueue": CMessageList::QueueRow()
-- fill first: 0
-- fill count: 25
SELECT InboundMessages.InboundMessageID, InboundMessages.Subject,
    InboundMessages.EmailFrom, InboundMessages.EmailPrimaryTo,
    InboundMessages.PriorityID, InboundMessages.DateReceived, 0,
    InboundMessages.TicketID FROM InboundMessageQueue INNER JOIN InboundMessages
    ON InboundMessageQueue.InboundMessageID = InboundMessages.InboundMessageID
    WHERE InboundMessages.IsDeleted=0 ORDER BY InboundMessages.DateReceived,
    InboundMessages.InboundMessageID LIMIT {count} OFFSET {first};
-- kQueueRows[] "MessageList.UnassignedOutbound": CMessageList::QueueRow()
-- fill first: 0
-- fill count: 25
SELECT OutboundMessageID, Subject, EmailFrom, EmailPrimaryTo, PriorityID,
    EmailDateTime, OutboundMessageStateID, TicketID FROM OutboundMessages WHERE
    TicketID=0 AND IsDeleted=0 ORDER BY EmailDateTime, OutboundMessageID
    LIMIT {count} OFFSET {first};
-- kQueueRows[] "MessageList.UnassignedInbound": CMessageList::QueueRow()
-- fill first: 0
-- fill count: 25
SELECT InboundMessageID, Subject, EmailFrom, EmailPrimaryTo, PriorityID,
    DateReceived, 0, TicketID FROM InboundMessages WHERE TicketID=0 AND
    IsDeleted=0 AND InboundMessageID NOT IN (SELECT InboundMessageID FROM
    InboundMessageQueue) ORDER BY DateReceived, InboundMessageID
    LIMIT {count} OFFSET {first};

-- kQueueCounts[] "MessageList.OutboundQueueCount": int32_t()
SELECT COUNT(*) FROM OutboundMessageQueue
    INNER JOIN OutboundMessages ON OutboundMessageQueue.OutboundMessageID = OutboundMessages.OutboundMessageID
    WHERE OutboundMessages.IsDeleted=0;
-- kQueueCounts[] "MessageList.InboundQueueCount": int32_t()
SELECT COUNT(*) FROM InboundMessageQueue
    INNER JOIN InboundMessages ON InboundMessageQueue.InboundMessageID = InboundMessages.InboundMessageID
    WHERE InboundMessages.IsDeleted=0;
-- kQueueCounts[] "MessageList.UnassignedOutboundCount": int32_t()
SELECT COUNT(*) FROM OutboundMessages WHERE TicketID=0 AND IsDeleted=0;
-- kQueueCounts[] "MessageList.UnassignedInboundCount": int32_t()
SELECT COUNT(*) FROM InboundMessages
    WHERE TicketID=0 AND IsDeleted=0 AND InboundMessageID NOT IN (SELECT InboundMessageID
    FROM InboundMessageQueue);

-- kUnassignedOutboundIds "MessageList.UnassignedOutboundIds": int32_t()
SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID=0 AND IsDeleted=0;

-- kSaveSort "MessageList.SaveSort": void(int32_t, bool, int32_t)
UPDATE TicketBoxViews SET SortField = ?, SortAscending = ? WHERE TicketBoxViewID = ?;

-- The rows of an outbound view, a window at a time: {mine} is the agent's own messages in the
-- view's state, or those waiting for his approval. The agent goes in as a parameter, so each
-- kind of view runs one prepared text; {readable} leaves out the messages of tickets the agent
-- may not read, {sort} {dir} is the chosen column (kSortColumns).
-- kView "MessageList.View": CMessageList::ViewRow(SqlValues, SqlValues)
-- fill first: 0
-- fill count: 25
-- fill sort: Subject
-- fill dir: ASC
-- fill mine: AgentID = ? AND OutboundMessageStateID = 1
-- fill readable:
SELECT Subject, EmailPrimaryTo, EmailDateTime, OutboundMessageStateID, PriorityID,
    (SELECT COUNT(*) FROM OutboundMessageAttachments
        WHERE OutboundMessageAttachments.OutboundMessageID = OutboundMessages.OutboundMessageID) AS AttachCount,
    OutboundMessageID, TicketID, AgentID,
    (SELECT TicketBoxID FROM Tickets WHERE Tickets.TicketID = OutboundMessages.TicketID) AS TicketBoxID,
    EmailFrom,
    (SELECT COUNT(*) FROM TicketNotes WHERE TicketNotes.TicketID = OutboundMessages.TicketID) AS TicketNoteCount
    FROM OutboundMessages WHERE {mine} AND IsDeleted = 0{readable}
    ORDER BY {sort} {dir}, OutboundMessageID OFFSET {first} ROWS FETCH NEXT {count} ROWS ONLY;
-- piece kOwnOutbox: "AgentID = ? AND OutboundMessageStateID > 2"
-- piece kOwnSent: "AgentID = ? AND OutboundMessageStateID = 2"
-- piece kOwnDrafts: "AgentID = ? AND OutboundMessageStateID = 1"
-- piece kAwaitingApproval
OutboundMessageID IN (SELECT ActualID FROM Approvals
        WHERE ApprovalObjectTypeID=1 AND (ApproverAgentID=? OR ApproverGroupID IN
        (SELECT GroupID FROM AgentGroupings WHERE AgentID=?)))
    AND OutboundMessageStateID = 7

-- A queue of the engine's is listed when the URL names one.
-- form kQueueSwitch: QueueSwitch(std::optional<int> queue @url:Queue?)

-- form kViewForm: ViewForm(int viewId = 0 @url:TicketBoxView)

-- The action comes with the posted XML form, or with a plain form.
-- form kXmlActionForm: ActionForm(std::string action @Action?)
-- form kActionForm: ActionForm(action @form:Action?)

-- form kSelectionForm: SelectionForm(std::vector<int> ids @selectId)

-- form kXmlSortForm: SortForm(std::string sortBy @SortBy, unsigned char ascending = 0 @SortAscending)
-- form kSortForm: SortForm(sortBy @SortBy, ascending @form:SortAscending)

-- The approver's note on a release or a return.
-- form kNoteForm: NoteForm(std::string note @NOTE?)
