-- kRuleDescription "TicketActions.RuleDescription": std::optional<std::string>(int32_t)
SELECT RuleDescrip FROM RoutingRules WHERE RoutingRuleID=?;

-- A NULL agent, action or id reads as 0, as the page always took it.
-- row HistoryRow(std::optional<TIMESTAMP_STRUCT> when, int32_t agent = 0, int32_t action = 0, int32_t id1 = 0, int32_t id2 = 0)
-- kHistory "TicketActions.History": HistoryRow(int32_t)
SELECT DateTime,AgentID,TicketActionID,ID1,ID2 FROM TicketHistory WHERE TicketID=?
    ORDER BY TicketHistoryID DESC;

-- form kTicketForm: TicketForm(int ticketId = 0 @url:ID)
