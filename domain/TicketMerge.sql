-- kExists "TicketMerge.Exists": int32_t(int32_t)
SELECT TicketID FROM Tickets WHERE TicketID=?;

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
