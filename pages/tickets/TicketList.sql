-- kFolderParent "TicketList.FolderParent": int32_t(int32_t, int32_t)
SELECT ParentID FROM Folders WHERE (FolderID = ?) AND (AgentID = ?);

-- kMyTicketsView "TicketList.MyTicketsView": int32_t(int32_t, int32_t, int32_t)
SELECT TicketBoxViewID FROM TicketBoxViews
    WHERE AgentID=? AND AgentBoxID=? AND TicketBoxViewTypeID=?;

-- The agent's box views, in the left pane's order, whose box holds an open ticket that nobody
-- owns and he may read: where an empty My Tickets list points him. Found through the index of a
-- box's unowned tickets, however many tickets the box's agents own.
-- row WaitingBoxRow(int32_t viewId = 0, int32_t boxId = 0)
-- kBoxesWithTickets "TicketList.BoxesWithTickets": WaitingBoxRow(int32_t, SqlValues)
-- fill readable:
SELECT TicketBoxViewID, TBV.TicketBoxID FROM TicketBoxViews TBV
    INNER JOIN TicketBoxes TB ON TBV.TicketBoxID = TB.TicketBoxID
    WHERE TBV.AgentID=? AND TBV.TicketBoxViewTypeID=6 AND EXISTS (SELECT TicketID FROM Tickets
        WHERE Tickets.TicketBoxID=TBV.TicketBoxID AND IsDeleted=0 AND OwnerID=0
        AND TicketStateID>1{readable})
    ORDER BY TB.Name;

-- kRequireGetOldest "TicketList.RequireGetOldest": unsigned char(int32_t)
SELECT RequireGetOldest FROM TicketBoxes WHERE TicketBoxID = ?;

-- row CustomColumnRow(int32_t id = 0, std::string name)
-- kCustomColumns "TicketList.CustomColumns": CustomColumnRow(int32_t)
SELECT TicketFields.TicketFieldID,TicketFields.Description FROM TicketFields
    INNER JOIN TicketFieldViews ON TicketFields.TicketFieldID=TicketFieldViews.TicketFieldID
    WHERE TicketFieldViews.TicketBoxViewID=? AND TicketFieldViews.ShowField=1;

-- kFolderName "TicketList.FolderName": std::string(int32_t)
SELECT Folders.Name FROM Folders WHERE Folders.FolderID = ?;

-- The ids of a view in its order, the whole view or one window of it; a sort by a count reads
-- the count as well ({count}).
-- row CountedId(int32_t id = 0, int32_t count = 0)
-- row ListRow(int32_t id = 0, std::string subject, std::string contacts, std::optional<TIMESTAMP_STRUCT> listDate, int32_t priority = 0, int32_t state = 0, int32_t owner = 0, int32_t lockedBy = 0, int32_t box = 0, bool useTickler = false, int32_t category = 0, int32_t msgCount = 0, int32_t noteCount = 0, int32_t unreadMode = 0, int32_t unreadMessages = 0, int32_t unreadNotes = 0)
-- row FieldValueRow(int32_t ticket = 0, int32_t field = 0, std::string value)

-- One of the view's switches ({show}) as the URL sets it.
-- kSetShow "TicketList.SetShow": void(bool, int32_t)
-- fill show: ShowOwnedItems
UPDATE TicketBoxViews SET {show}=? WHERE TicketBoxViewID=?;

-- The view's conditions after "IsDeleted = 0", with their values.
-- piece kInFolder: " AND FolderID = ?"
-- piece kOpenOnly: " AND TicketStateID > 1"
-- piece kOwnedBy: " AND OwnerID = ?"
-- piece kUnownedOnly: " AND OwnerID = 0"
-- piece kInBox: " AND Tickets.TicketBoxID = ?"

-- The view's order: by its sort column, then by id so that pages never overlap.
-- piece kByIdAscending: "Tickets.TicketID ASC"
-- piece kByIdDescending: "Tickets.TicketID DESC"
-- piece kThenIdAscending: " ASC, Tickets.TicketID ASC"
-- piece kThenIdDescending: " DESC, Tickets.TicketID DESC"

-- The counts a view may be sorted by, computed per ticket next to its id ({count}).
-- piece kMessageCountColumn
,(SELECT COUNT(*) FROM InboundMessages WHERE Tickets.TicketID = InboundMessages.TicketID
    AND IsDeleted=0) + (SELECT COUNT(*) FROM OutboundMessages
    WHERE Tickets.TicketID = OutboundMessages.TicketID AND IsDeleted=0) as MsgCount
-- piece kNoteCountColumn
,(SELECT COUNT(*) FROM TicketNotes WHERE Tickets.TicketID = TicketNotes.TicketID) as NoteCount

-- The date a ticket is listed with ({date}): opened, last reopened or received.
-- piece kOpenedDate: "OpenTimeStamp"
-- piece kReopenedDate
CASE WHEN (SELECT TOP 1 DateTime FROM TicketHistory WHERE TicketID=Tickets.TicketID
    AND (TicketActionID=5 OR (TicketActionID=10 AND ID1=0)) ORDER BY DateTime DESC) > OpenTimeStamp
    THEN (SELECT TOP 1 DateTime FROM TicketHistory WHERE TicketID=Tickets.TicketID
    AND (TicketActionID=5 OR (TicketActionID=10 AND ID1=0)) ORDER BY DateTime DESC)
    ELSE OpenTimeStamp END AS OpenTimeStamp
-- piece kReceivedDate
CASE WHEN (SELECT COUNT(*) FROM InboundMessages WHERE TicketID=Tickets.TicketID) = 1
    THEN (SELECT TOP 1 EmailDateTime FROM InboundMessages WHERE TicketID=Tickets.TicketID)
    ELSE OpenTimeStamp END AS OpenTimeStamp

-- The view's ids in its order, with the count it is sorted by.
-- kViewIdsByCount "TicketList.ViewIdsByCount": CountedId(SqlValues)
-- fill count: ,(SELECT COUNT(*) FROM TicketNotes WHERE Tickets.TicketID = TicketNotes.TicketID) as NoteCount
-- fill filter: " AND OwnerID = ?"
-- fill order: NoteCount ASC, Tickets.TicketID ASC
SELECT Tickets.TicketID {count} FROM Tickets WHERE IsDeleted = 0{filter} ORDER BY {order};

-- Where a ticket stands in its view: whether the view lists it and whether its sort key is
-- NULL ({key}), then the tickets before it ({counts}: a sum of counts, one per stretch of the
-- view's order).
-- kPositionListed "TicketList.PositionListed": int32_t(int32_t, SqlValues)
-- fill key: CASE WHEN Tickets.Subject IS NULL THEN 1 ELSE 0 END
-- fill filter: " AND OwnerID = ?"
SELECT {key} FROM Tickets WHERE Tickets.TicketID = ? AND IsDeleted = 0{filter};
-- piece kKeyIsNullStart: "CASE WHEN "
-- piece kKeyIsNullEnd: " IS NULL THEN 1 ELSE 0 END"
-- piece kNoKey: "0"
-- kPositionBefore "TicketList.PositionBefore": int32_t(SqlValues)
-- fill counts: (SELECT COUNT(*) FROM Tickets WHERE IsDeleted = 0 AND OwnerID = ? AND Tickets.TicketID < ?)
SELECT {counts};
-- piece kPlus: " + "
-- piece kCountBeforeStart: "(SELECT COUNT(*) FROM Tickets WHERE IsDeleted = 0"
-- piece kAnd: " AND "
-- piece kClose: ")"
-- piece kIdBelow: "Tickets.TicketID < ?"
-- piece kIdAbove: "Tickets.TicketID > ?"
-- piece kIsNull: " IS NULL"
-- piece kIsNotNull: " IS NOT NULL"
-- piece kBelow: " < "
-- piece kAbove: " > "
-- piece kEquals: " = "
-- piece kOwnKeyStart: "(SELECT "
-- piece kOwnKeyEnd: " FROM Tickets T WHERE T.TicketID = ?)"

-- The page's rows: the view's window of ids is picked inside the statement, so only the
-- tickets of the page get their counts, and the unread counts come along under the read rule of
-- each ticket's box: the page costs one round trip where the ids, the rows and the unread counts
-- of each rule took one each. The window goes in as numbers rather than placeholders:
-- PostgreSQL plans a LIMIT or OFFSET placeholder as an unknown share of the view, so the
-- prepared statement would be planned anew on every run; with the numbers each text keeps one
-- plan.
-- kPageRows "TicketList.PageRows": ListRow(SqlValues, SqlValues)
-- fill date: OpenTimeStamp
-- fill unread: (SELECT COUNT(*) FROM (SELECT 1 FROM TicketNotes UTN WHERE UTN.TicketID=Tickets.TicketID AND NOT EXISTS (SELECT 1 FROM TicketNotesRead UNR WHERE UNR.TicketNoteID=UTN.TicketNoteID AND (UNR.AgentID=? OR Tickets.TicketBoxID IN (SELECT UB.TicketBoxID FROM TicketBoxes UB WHERE UB.UnreadMode<>0)))) UN), 0
-- fill count:
-- fill filter: " AND OwnerID = ?"
-- fill order: OpenTimeStamp ASC, Tickets.TicketID ASC
-- fill first: 0
-- fill rows: 25
SELECT TicketID, Subject, Contacts, {date}, PriorityID, TicketStateID, OwnerID, LockedBy,
    TicketBoxID, UseTickler, TicketCategoryID, (SELECT COUNT(*) FROM InboundMessages WHERE
    Tickets.TicketID = InboundMessages.TicketID AND IsDeleted=0)+(SELECT COUNT(*) FROM
    OutboundMessages WHERE Tickets.TicketID = OutboundMessages.TicketID AND IsDeleted=0) as
    MsgCount, (SELECT COUNT(*) FROM TicketNotes WHERE Tickets.TicketID =
    TicketNotes.TicketID) as NoteCount, (SELECT UnreadMode FROM TicketBoxes WHERE
    Tickets.TicketBoxID = TicketBoxes.TicketBoxID) as UnreadMode, {unread} FROM Tickets WHERE
    TicketID IN (SELECT ViewPage.TicketID FROM (SELECT Tickets.TicketID {count} FROM Tickets
    WHERE IsDeleted = 0{filter} ORDER BY {order} OFFSET {first} ROWS FETCH NEXT {rows} ROWS
    ONLY) ViewPage) ORDER BY {order};

-- The custom fields of the whole page in one statement rather than one per row; by key within
-- a ticket, the order each ticket's own look-up gave.
-- kPageFields "TicketList.PageFields": FieldValueRow(IdSpan)
-- fill ids: ?, ?
SELECT TicketID, TicketFieldID, DataValue FROM TicketFieldsTicket WHERE TicketID IN ({ids})
    ORDER BY TicketID, TicketFieldsTicketID;

-- form kMarkSwitchForm: MarkSwitch(std::optional<std::string> marks @url:ticketread?)

-- The URL's action wins over the form's.
-- form kListForm: ListForm(std::string action @url:Action|Action?,
--     std::optional<int> viewId @url:TicketBoxView?)

-- form kFolderForm: FolderForm(int folderId = 0 @url:CustomTicketBoxView)

-- form kAgentForm: AgentForm(int agentId = 0 @url:AgentID?)

-- The page of a ticket is looked for unless a page is asked for; "Ticket" wins over "TicketID".
-- form kFindForm: FindForm(std::optional<std::string> page @url:CurrentPage?,
--     std::optional<std::string> ticket @url:Ticket?, std::optional<std::string> ticketId @url:TicketID?)
