-- {readable} leaves out alerts about tickets the reader may not read (ReadableAlerts).
-- row AlertRow(int32_t id = 0, int32_t eventId = 0, int32_t ticketId = 0, std::optional<TIMESTAMP_STRUCT> created, unsigned char viewed = 0, std::string subject, std::string event)
-- kUnread "AlertList.Unread": int32_t(int32_t, SqlValues)
-- fill readable: AND AlertMsgs.TicketID <= 0
SELECT COUNT(*) FROM AlertMsgs WHERE AgentID=? AND Viewed=0 {readable};

-- kDeleteAll "AlertList.DeleteAll": void(int32_t, SqlValues)
-- fill readable: AND AlertMsgs.TicketID <= 0
DELETE FROM AlertMsgs WHERE AgentID=? {readable};

-- The id breaks ties of equal dates so that pages neither repeat nor skip rows.
-- kPage "AlertList.Page": AlertRow(int32_t, SqlValues)
-- fill count: 25
-- fill first: 0
-- fill readable: AND AlertMsgs.TicketID <= 0
SELECT AlertMsgs.AlertMsgID, AlertMsgs.AlertEventID, AlertMsgs.TicketID,
    AlertMsgs.DateCreated, AlertMsgs.Viewed, AlertMsgs.Subject, AlertEvents.Description
    FROM AlertMsgs INNER JOIN AlertEvents ON AlertMsgs.AlertEventID=AlertEvents.AlertEventID
    WHERE AgentID=? {readable} ORDER BY DateCreated DESC, AlertMsgs.AlertMsgID DESC
    LIMIT {count} OFFSET {first};

-- kDeleteSome "AlertList.DeleteSome": void(int32_t, IdSpan, SqlValues)
-- fill ids: ?
-- fill readable: AND AlertMsgs.TicketID <= 0
DELETE FROM AlertMsgs WHERE AgentID=? AND AlertMsgID IN ({ids}) {readable};

-- form kViewField: ViewField(int view = 0 @url:TicketBoxView)
-- form kActionField: ActionField(std::string action @form:Action?)
-- form kSelectionField: SelectionField(std::string ids @form:selectId)
