-- The archive's id, then the messages.
-- kMarkInboundArchived "ArchivedMessage.MarkInbound": void(int32_t, IdSpan)
-- fill ids: ?
UPDATE InboundMessages SET ArchiveID=? WHERE InboundMessageID IN ({ids});
-- kMarkOutboundArchived "ArchivedMessage.MarkOutbound": void(int32_t, IdSpan)
-- fill ids: ?
UPDATE OutboundMessages SET ArchiveID=? WHERE OutboundMessageID IN ({ids});

-- The messages marked with the archive's id, links first.
-- kClearArchived[] "ArchivedMessage.ClearInboundLinks": void(int32_t)
DELETE FROM InboundMessageAttachments WHERE InboundMessageID IN (SELECT InboundMessageID
    FROM InboundMessages WHERE ArchiveID=?);
-- kClearArchived[] "ArchivedMessage.ClearOutboundLinks": void(int32_t)
DELETE FROM OutboundMessageAttachments WHERE OutboundMessageID IN (SELECT OutboundMessageID
    FROM OutboundMessages WHERE ArchiveID=?);
-- kClearArchived[] "ArchivedMessage.ClearInbound": void(int32_t)
DELETE FROM InboundMessages WHERE ArchiveID=?;
-- kClearArchived[] "ArchivedMessage.ClearOutbound": void(int32_t)
DELETE FROM OutboundMessages WHERE ArchiveID=?;

-- The live tickets an archive's messages belong to: those of the rows archiving left in place,
-- marked with the archive's id. [0] one inbound, [1] one outbound message: the archive's id, then
-- the message's.
-- kMessageArchiveTickets[] "ArchivedMessage.InboundTicket": int32_t(int32_t, int32_t)
SELECT TicketID FROM InboundMessages WHERE ArchiveID=? AND InboundMessageID=?;
-- kMessageArchiveTickets[] "ArchivedMessage.OutboundTicket": int32_t(int32_t, int32_t)
SELECT TicketID FROM OutboundMessages WHERE ArchiveID=? AND OutboundMessageID=?;
-- Every message of the archive: its id twice.
-- kArchiveTickets "ArchivedMessage.Tickets": int32_t(int32_t, int32_t)
SELECT TicketID FROM InboundMessages WHERE ArchiveID=? UNION ALL
    SELECT TicketID FROM OutboundMessages WHERE ArchiveID=?;
