-- row AlertRow(int32_t id = 0, int32_t eventId = 0, int32_t ticketId = 0, std::optional<TIMESTAMP_STRUCT> created, unsigned char viewed = 0, std::string subject, std::string event)
-- kUnread "AlertList.Unread": int32_t(int32_t)
SELECT COUNT(*) FROM AlertMsgs WHERE AgentID=? AND Viewed=0;

-- kDeleteAll "AlertList.DeleteAll": void(int32_t)
DELETE FROM AlertMsgs WHERE AgentID=?;
