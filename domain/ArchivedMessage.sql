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
