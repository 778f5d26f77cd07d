-- The attributes of the alert element first, in its order.
-- row AlertMessage(int32_t eventId = 0 @alerteventid, unsigned char viewed = 0 @Viewed, int32_t agentId = 0 @AgentID, std::optional<TIMESTAMP_STRUCT> created, int32_t ticketId = 0, std::string body)
-- {readable} leaves out an alert about a ticket the reader may not read (ReadableAlerts).
-- kMessage "Alert.Message": AlertMessage(int32_t, SqlValues)
-- fill readable: AND AlertMsgs.TicketID <= 0
SELECT AlertEventID,Viewed,AgentID,DateCreated,TicketID,Body FROM AlertMsgs WHERE AlertMsgID=?
    {readable};

-- kMarkRead "Alert.MarkRead": void(int32_t)
UPDATE AlertMsgs SET Viewed=1 WHERE AlertMsgID=?;

-- kDelete "Alert.Delete": void(int32_t)
DELETE FROM AlertMsgs WHERE AlertMsgID=?;

-- form kOpenForm: OpenForm(std::string ids @url:ID,
--     std::optional<std::string> action @form:ACTION|ACTION?)
