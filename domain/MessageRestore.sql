-- row TrashedMessage(int32_t id = 0, int32_t ticket = 0, bool ticketTrashed = false)
-- The trashed messages among a batch, with their tickets and whether those are in the trash.
-- kTrashed[] "MessageRestore.TrashedInbound": TrashedMessage(IdSpan)
-- fill ids: ?
SELECT M.InboundMessageID, M.TicketID, CASE WHEN T.IsDeleted = 1 THEN 1 ELSE 0 END
    FROM InboundMessages M LEFT JOIN Tickets T ON T.TicketID = M.TicketID
    WHERE M.IsDeleted = 1 AND M.InboundMessageID IN ({ids}) ORDER BY M.InboundMessageID;
-- kTrashed[] "MessageRestore.TrashedOutbound": TrashedMessage(IdSpan)
-- fill ids: ?
SELECT M.OutboundMessageID, M.TicketID, CASE WHEN T.IsDeleted = 1 THEN 1 ELSE 0 END
    FROM OutboundMessages M LEFT JOIN Tickets T ON T.TicketID = M.TicketID
    WHERE M.IsDeleted = 1 AND M.OutboundMessageID IN ({ids}) ORDER BY M.OutboundMessageID;

-- kRestore[] "MessageRestore.Inbound": void(IdSpan)
-- fill ids: ?
UPDATE InboundMessages SET IsDeleted = 0 WHERE IsDeleted = 1 AND InboundMessageID IN ({ids});
-- kRestore[] "MessageRestore.Outbound": void(IdSpan)
-- fill ids: ?
UPDATE OutboundMessages SET IsDeleted = 0 WHERE IsDeleted = 1 AND OutboundMessageID IN ({ids});

-- The history rows that recorded the removal of those messages (ID1 1 inbound, 0 outbound).
-- kDropRemovals "MessageRestore.DropRemovals": void(int32_t, IdSpan, IdSpan)
-- fill ids: ?
-- fill tickets: ?
DELETE FROM TicketHistory WHERE TicketActionID = 6 AND ID1 = ? AND ID2 IN ({ids})
    AND TicketID IN ({tickets});
