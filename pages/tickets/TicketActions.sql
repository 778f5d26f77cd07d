-- kRuleDescription "TicketActions.RuleDescription": std::optional<std::string>(int32_t)
SELECT RuleDescrip FROM RoutingRules WHERE RoutingRuleID=?;
