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

-- kRemoveFromQueue[] "MessageList.RemoveOutboundQueued": void(int32_t)
DELETE FROM OutboundMessageQueue WHERE OutboundMessageID=?;
-- kRemoveFromQueue[] "MessageList.RemoveInboundQueued": void(int32_t)
DELETE FROM InboundMessageQueue WHERE InboundMessageID=?;

-- kQueueInbound "MessageList.QueueInbound": void(int32_t)
INSERT INTO InboundMessageQueue (InboundMessageID) VALUES (?);

-- kDeleteUnassignedInbound "MessageList.DeleteUnassignedInbound": void(TIMESTAMP_STRUCT, int32_t)
UPDATE InboundMessages SET IsDeleted = 1, DeletedTime = ?, DeletedBy = ?
    WHERE TicketID=0 AND IsDeleted=0 AND InboundMessageID NOT IN (SELECT InboundMessageID
    FROM InboundMessageQueue);

-- kUnassignedOutboundIds "MessageList.UnassignedOutboundIds": int32_t()
SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID=0 AND IsDeleted=0;

-- kSaveSort "MessageList.SaveSort": void(int32_t, bool, int32_t)
UPDATE TicketBoxViews SET SortField = ?, SortAscending = ? WHERE TicketBoxViewID = ?;
