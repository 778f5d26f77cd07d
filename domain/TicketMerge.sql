-- A destination is claimed by an update of its row that changes nothing and takes its lock till
-- the commit: a live ticket, or the agent's own new ticket.
-- kClaimLive "TicketMerge.ClaimLive": void(int32_t)
UPDATE Tickets SET LockedTime=LockedTime WHERE TicketID=? AND IsDeleted=0;

-- kClaimOwnNew "TicketMerge.ClaimOwnNew": void(int32_t, int32_t)
UPDATE Tickets SET LockedTime=LockedTime WHERE TicketID=? AND IsDeleted=3 AND OwnerID=?;

-- kTrashMerged "TicketMerge.TrashMerged": void(TIMESTAMP_STRUCT, int32_t, int32_t)
UPDATE Tickets SET IsDeleted=1,LockedBy=0,DeletedTime=?,DeletedBy=? WHERE TicketID=?;

-- Every message goes to the trash with its ticket, already deleted and unsaved ones too.
-- kTrashMessages[] "TicketDelete.Inbound": void(TIMESTAMP_STRUCT, int32_t, int32_t)
UPDATE InboundMessages SET IsDeleted=1,DeletedTime=?,DeletedBy=? WHERE TicketID=?;
-- kTrashMessages[] "TicketDelete.Outbound": void(TIMESTAMP_STRUCT, int32_t, int32_t)
UPDATE OutboundMessages SET IsDeleted=1,DeletedTime=?,DeletedBy=? WHERE TicketID=?;

-- Nothing of a deleted ticket is sent or waits for approval any more.
-- kForgetOutgoing[] "TicketDelete.Queue": void(int32_t)
DELETE FROM OutboundMessageQueue WHERE OutboundMessageID IN (SELECT OutboundMessageID
    FROM OutboundMessages WHERE TicketID = ?);
-- kForgetOutgoing[] "TicketDelete.Approvals": void(int32_t)
DELETE FROM Approvals WHERE ApprovalObjectTypeID=1 AND ActualID IN (SELECT OutboundMessageID
    FROM OutboundMessages WHERE TicketID = ?);

-- kTrashTicket "TicketDelete.Ticket": void(TIMESTAMP_STRUCT, int32_t, int32_t)
UPDATE Tickets SET TicketStateID=5,IsDeleted=1,LockedBy=0,DeletedTime=?,DeletedBy=? WHERE TicketID=?;

-- Out of the trash: the ticket, and those of its messages that are in the trash.
-- kRestore[] "Ticket.Restore": void(int32_t)
UPDATE Tickets SET IsDeleted=0,LockedBy=0 WHERE TicketID=? AND IsDeleted=1;
-- kRestore[] "Ticket.RestoreInbound": void(int32_t)
UPDATE InboundMessages SET IsDeleted=0 WHERE TicketID=? AND IsDeleted=1;
-- kRestore[] "Ticket.RestoreOutbound": void(int32_t)
UPDATE OutboundMessages SET IsDeleted=0 WHERE TicketID=? AND IsDeleted=1;

-- What belongs to a ticket and follows it into the ticket it is merged into, in this order; each
-- takes the destination, then the merged ticket. A contact already linked to the destination, or
-- a field it already has a value for, would be there twice: the destination keeps its own. A
-- report alert's TicketID names a stored report result, not a ticket.
-- kMergeMoves[] "TicketMerge.Inbound": void(int32_t, int32_t)
UPDATE InboundMessages SET TicketID=? WHERE TicketID=?;
-- kMergeMoves[] "TicketMerge.Outbound": void(int32_t, int32_t)
UPDATE OutboundMessages SET TicketID=? WHERE TicketID=?;
-- kMergeMoves[] "TicketMerge.Notes": void(int32_t, int32_t)
UPDATE TicketNotes SET TicketID=? WHERE TicketID=?;
-- kMergeMoves[] "TicketMerge.TwinContacts": void(int32_t, int32_t)
DELETE FROM TicketContacts WHERE ContactID IN (SELECT ContactID FROM TicketContacts WHERE
    TicketID=?) AND TicketID=?;
-- kMergeMoves[] "TicketMerge.Contacts": void(int32_t, int32_t)
UPDATE TicketContacts SET TicketID=? WHERE TicketID=?;
-- kMergeMoves[] "TicketMerge.History": void(int32_t, int32_t)
UPDATE TicketHistory SET TicketID=? WHERE TicketID=?;
-- kMergeMoves[] "TicketMerge.TwinFields": void(int32_t, int32_t)
DELETE FROM TicketFieldsTicket WHERE TicketFieldID IN (SELECT TicketFieldID FROM
    TicketFieldsTicket WHERE TicketID=?) AND TicketID=?;
-- kMergeMoves[] "TicketMerge.Fields": void(int32_t, int32_t)
UPDATE TicketFieldsTicket SET TicketID=? WHERE TicketID=?;
-- kMergeMoves[] "TicketMerge.Alerts": void(int32_t, int32_t)
UPDATE AlertMsgs SET TicketID=? WHERE TicketID=? AND AlertEventID <> 11;

-- Only the agent's own unsaved ticket may be completed: a posted id is never trusted.
-- kSaveNew "Ticket.SaveNew": void(int32_t, int32_t, int32_t, int32_t, std::string, int32_t, std::optional<TIMESTAMP_STRUCT>, std::optional<TIMESTAMP_STRUCT>, unsigned char, int32_t, int32_t, unsigned char, int32_t)
UPDATE Tickets
    SET TicketStateID=?,TicketBoxID=?,TicketCategoryID=?,OwnerID=?,Subject=?,PriorityID=?,DateCreated=?,OpenTimestamp=?,IsDeleted=?,LockedBy=?
    WHERE TicketID=? AND IsDeleted=? AND OwnerID=?;

-- Messages that move to another ticket, by id.
-- kMoveInbound "Ticket.MoveInbound": void(int32_t, IdSpan)
-- fill ids: ?
UPDATE InboundMessages SET TicketID=? WHERE InboundMessageID IN ({ids});

-- kMoveOutbound "Ticket.MoveOutbound": void(int32_t, IdSpan)
-- fill ids: ?
UPDATE OutboundMessages SET TicketID=? WHERE OutboundMessageID IN ({ids});

-- A copied message links the original's attachments: the copy, then the original.
-- kShareInboundAttachments "Ticket.ShareInboundAttachments": void(int32_t, int32_t)
INSERT INTO InboundMessageAttachments (InboundMessageID, AttachmentID) SELECT ?, AttachmentID
    FROM InboundMessageAttachments WHERE InboundMessageID=?;

-- kShareOutboundAttachments "Ticket.ShareOutboundAttachments": void(int32_t, int32_t)
INSERT INTO OutboundMessageAttachments (OutboundMessageID, AttachmentID) SELECT ?, AttachmentID
    FROM OutboundMessageAttachments WHERE OutboundMessageID=?;

-- A message's place: its ticket (0 for none) and whether it is live.
-- row MessagePlace(int32_t ticket = 0, int32_t deleted = 0)
-- kInboundPlace "Ticket.InboundPlace": MessagePlace(int32_t)
SELECT COALESCE(TicketID,0), IsDeleted FROM InboundMessages WHERE InboundMessageID=?;

-- kOutboundPlace "Ticket.OutboundPlace": MessagePlace(int32_t)
SELECT COALESCE(TicketID,0), IsDeleted FROM OutboundMessages WHERE OutboundMessageID=?;

-- A message of the ticket and the message it answers; no answer reads as message 0.
-- row ThreadRow(int32_t id = 0, int32_t inbound = 0, int32_t replyTo = 0, int32_t replyInbound = 0)
-- kThread "Ticket.Thread": ThreadRow(int32_t, int32_t)
SELECT InboundMessageID,1,ReplyToMsgID,ReplyToIDIsInbound FROM InboundMessages WHERE TicketID = ?
    UNION SELECT OutboundMessageID,0,ReplyToMsgID,ReplyToIDIsInbound FROM OutboundMessages
    WHERE TicketID = ?;

-- The live messages of a ticket, in the row of the thread (no reply columns).
-- kLiveMessages "Ticket.LiveMessages": ThreadRow(int32_t, int32_t)
SELECT InboundMessageID,1,0,0 FROM InboundMessages WHERE TicketID = ? AND IsDeleted = 0
    UNION SELECT OutboundMessageID,0,0,0 FROM OutboundMessages WHERE TicketID = ? AND IsDeleted = 0;
