-- kMessageRead "TicketHistory.MessageRead": int32_t(int32_t, int32_t)
SELECT InboundMessageReadID FROM InboundMessageRead WHERE (InboundMessageID = ?) AND (AgentID = ?);
