-- Saving and sending a composed message: who may be sent as, the message row, the new ticket,
-- its custom fields, and the queue and approval rows.

-- kOwnAddresses "Composer.OwnAddresses": std::string(int32_t)
SELECT DataValue FROM PersonalData WHERE PersonalDataTypeID=1 AND ContactID=0 AND AgentID=?;

-- row BoxAddressRow(int32_t boxId = 0, std::string address)
-- Further addresses of a box are rows under its negated id.
-- kBoxAddresses[] "Composer.BoxDefaultAddresses": BoxAddressRow()
SELECT TicketBoxID,DefaultEmailAddress FROM TicketBoxes;
-- kBoxAddresses[] "Composer.BoxMoreAddresses": BoxAddressRow()
SELECT -AgentID, DataValue FROM PersonalData WHERE AgentID < 0;

-- row ReplyLinkRow(int32_t type = 0, std::optional<int32_t> replyTo, unsigned char inbound = 0)
-- kDraftLink "Composer.DraftLink": ReplyLinkRow(int32_t)
SELECT OutboundMessageTypeID, ReplyToMsgID, ReplyToIDIsInbound FROM OutboundMessages
    WHERE OutboundMessageID=?;

-- What a save may write to: the window's own unsaved message or a draft of the ticket.
-- row SavedMessageRow(int32_t deleted = 0, int32_t agent = 0, int32_t ticket = 0, int32_t state = 0, int32_t queued = 0)
-- kSavedMessage "Composer.SavedMessage": SavedMessageRow(int32_t)
SELECT IsDeleted, AgentID, TicketID, OutboundMessageStateID,
    (SELECT COUNT(*) FROM OutboundMessageQueue WHERE OutboundMessageQueue.OutboundMessageID = OutboundMessages.OutboundMessageID)
    FROM OutboundMessages WHERE OutboundMessageID=?;

-- row BoxFrameRow(int32_t headerId = 0, int32_t footerId = 0, unsigned char footerLocation = 0)
-- kBoxFrame "Composer.BoxFrame": BoxFrameRow(int32_t)
SELECT HeaderID, FooterID, FooterLocation FROM TicketBoxes WHERE TicketBoxID = ?;

-- kRequestApproval "Composer.RequestApproval": void(int32_t, int32_t, int32_t, int32_t)
INSERT INTO Approvals (RequestAgentID,ApproverAgentID,ApproverGroupID,ApprovalObjectTypeID,ActualID)
    VALUES (?,?,?,1,?);

-- kSpool "Composer.Spool": void(int32_t, TIMESTAMP_STRUCT, bool)
INSERT INTO OutboundMessageQueue (OutboundMessageID, DateSpooled, IsApproved) VALUES (?,?,?);

-- kApprovalFrom "Composer.ApprovalFrom": int32_t(int32_t)
SELECT OutboundApprovalFromID FROM Agents WHERE AgentID=?;

-- kGroupMembers "Composer.GroupMembers": int32_t(int32_t)
SELECT AgentGroupings.AgentID FROM AgentGroupings
    INNER JOIN Groups ON AgentGroupings.GroupID = Groups.GroupID WHERE AgentGroupings.GroupID=?;

-- kApprovalAlerts "Composer.ApprovalAlerts": int32_t(int32_t)
SELECT AlertID FROM Alerts WHERE AgentID=? AND AlertEventID=15;

-- A composer's save writes everything an agent edits; the archive link stays as it is.
-- kSaveMessage "Composer.SaveMessage": void(OutboundMessagesRow by column)
UPDATE OutboundMessages SET EmailFrom=?, EmailPrimaryTo=?, Subject=?, MediaType=?, MediaSubType=?,
    EmailDateTime=?, IsDeleted=?, AgentID=?, ReplyToMsgID=?, ReplyToIDIsInbound=?,
    OutboundMessageTypeID=?, OutboundMessageStateID=?, Body=?, EmailTo=?, EmailCc=?, EmailBcc=?,
    EmailReplyTo=?, TicketBoxHeaderID=?, TicketBoxFooterID=?, PriorityID=?, SignatureID=?,
    OriginalTicketBoxID=?, TicketID=?, TicketCategoryID=?, DraftCloseTicket=?, DraftRouteToMe=?,
    FooterLocation=?, ReadReceipt=?, DeliveryConfirmation=?
    WHERE OutboundMessageID=?;

-- A new ticket's row; its id was taken when the window opened, and it may be gone since.
-- kTicketExists "Composer.TicketExists": int32_t(int32_t)
SELECT TicketID FROM Tickets WHERE TicketID=?;

-- kUpdateTicket "Composer.UpdateTicket": void(int32_t, int32_t, int32_t, std::string, int32_t, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t, int32_t)
UPDATE Tickets SET TicketStateID=?, TicketBoxID=?, OwnerID=?, Subject=?, PriorityID=?,
    DateCreated=?, OpenTimestamp=?, TicketCategoryID=?, IsDeleted=0, LockedBy=0 WHERE TicketID=?;

-- kInsertTicket "Composer.InsertTicket": void(int32_t, int32_t, int32_t, std::string, int32_t, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t, int32_t)
SET IDENTITY_INSERT Tickets ON
    INSERT INTO Tickets (TicketStateID, TicketBoxID, OwnerID, Subject, PriorityID, DateCreated,
    OpenTimestamp, TicketCategoryID, IsDeleted, LockedBy, TicketID, Contacts)
    VALUES (?,?,?,?,?,?,?,?,0,0,?,'')
    SET IDENTITY_INSERT Tickets OFF;

-- A message sent again takes over its source's type and reply link.
-- kSourceType "Composer.SourceType": int32_t(int32_t)
SELECT OutboundMessageTypeID FROM OutboundMessages WHERE OutboundMessageID=?;

-- row SourceLinkRow(int32_t replyTo = 0, bool inbound = false)
-- kSourceLink "Composer.SourceLink": SourceLinkRow(int32_t)
SELECT ReplyToMsgID,ReplyToIDIsInbound FROM OutboundMessages WHERE OutboundMessageID=?;

-- What closing the window may remove, and whose it is.
-- row StateOwnerRow(int32_t deleted = 0, int32_t owner = 0)
-- kUnsavedMessage "Composer.UnsavedMessage": StateOwnerRow(int32_t)
SELECT IsDeleted,AgentID FROM OutboundMessages WHERE OutboundMessageID=?;

-- kUnsavedTicket "Composer.UnsavedTicket": StateOwnerRow(int32_t)
SELECT IsDeleted,OwnerID FROM Tickets WHERE TicketID=?;

-- kNoteTicket "Composer.NoteTicket": int32_t(int32_t)
SELECT TicketID FROM TicketNotes WHERE TicketNoteID=?;

-- After the note's own attachment files are gone.
-- kNoteDeletes[] "Composer.DeleteNoteReads": void(int32_t)
DELETE FROM TicketNotesRead WHERE TicketNoteID=?;
-- kNoteDeletes[] "Composer.DeleteNote": void(int32_t)
DELETE FROM TicketNotes WHERE TicketNoteID=?;

-- kTicketDeletes[] "Composer.DeleteTicketNoteFiles": void(int32_t)
DELETE FROM Attachments WHERE AttachmentID IN (SELECT AttachmentID FROM NoteAttachments
    WHERE NoteTypeID=1 AND NoteID IN (SELECT TicketNoteID FROM TicketNotes WHERE TicketID=?));
-- kTicketDeletes[] "Composer.DeleteTicketNoteLinks": void(int32_t)
DELETE FROM NoteAttachments WHERE NoteTypeID=1 AND NoteID IN (SELECT TicketNoteID FROM TicketNotes
    WHERE TicketID=?);
-- kTicketDeletes[] "Composer.DeleteTicketNoteReads": void(int32_t)
DELETE FROM TicketNotesRead WHERE TicketNoteID IN (SELECT TicketNoteID FROM TicketNotes
    WHERE TicketID=?);
-- kTicketDeletes[] "Composer.DeleteTicketNotes": void(int32_t)
DELETE FROM TicketNotes WHERE TicketID=?;
-- kTicketDeletes[] "Composer.DeleteTicket": void(int32_t)
DELETE FROM Tickets WHERE TicketID=?;
-- kTicketDeletes[] "Composer.DeleteTicketFields": void(int32_t)
DELETE FROM TicketFieldsTicket WHERE TicketID=?;

-- The list a composer window was opened from.
-- row ViewRow(std::optional<int32_t> type, std::optional<int32_t> agentBox, std::optional<int32_t> box, std::optional<bool> owned, std::optional<bool> closed)
-- kParentView "Composer.ParentView": ViewRow(int32_t)
SELECT TicketBoxViewTypeID,AgentBoxID,TicketBoxID,ShowOwnedItems,ShowClosedItems FROM TicketBoxViews
    WHERE TicketBoxViewID=?;
