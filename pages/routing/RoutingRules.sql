-- kOrdered "RoutingRules.Ordered": int32_t()
SELECT RoutingRuleID FROM RoutingRules ORDER BY OrderIndex;

-- kSetOrder "RoutingRules.SetOrder": void(int32_t, int32_t)
UPDATE RoutingRules SET OrderIndex=? WHERE RoutingRuleID=?;

-- row ListRow(int32_t id = 0, int32_t hits = 0, std::string description, bool enabled = false, int32_t order = 0, unsigned char deleteOption = 0, int32_t source = 0, int32_t box = 0, int32_t priority = 0, int32_t category = 0, int32_t agent = 0)
-- kResetHits "RoutingRules.ResetHits": void(int32_t)
UPDATE RoutingRules Set HitCount=0 WHERE RoutingRuleID=?;

-- kAgents "RoutingRules.Agents": int32_t(int32_t)
SELECT AgentID FROM AgentRouting WHERE RoutingRuleID=? ORDER BY AgentRoutingID;

-- row BoxRow(int32_t box = 0, int32_t percentage = 0)
-- kTicketBoxes "RoutingRules.TicketBoxes": BoxRow(int32_t)
SELECT TicketBoxID,Percentage FROM TicketBoxRouting WHERE RoutingRuleID=?
    ORDER BY TicketBoxRoutingID;

-- kResponseSubject "RoutingRules.ResponseSubject": std::string(int32_t)
SELECT Subject FROM StandardResponses WHERE StandardResponseID=?;

-- A rule goes with every row that names it.
-- kDeletes[] "RoutingRules.DeleteAgents": void(int32_t)
DELETE FROM AgentRouting WHERE RoutingRuleID = ?;
-- kDeletes[] "RoutingRules.DeleteTicketBoxes": void(int32_t)
DELETE FROM TicketBoxRouting WHERE RoutingRuleID = ?;
-- kDeletes[] "RoutingRules.DeleteMatchTo": void(int32_t)
DELETE FROM MatchToAddresses WHERE RoutingRuleID = ?;
-- kDeletes[] "RoutingRules.DeleteMatchFrom": void(int32_t)
DELETE FROM MatchFromAddresses WHERE RoutingRuleID = ?;
-- kDeletes[] "RoutingRules.DeleteForwardTo": void(int32_t)
DELETE FROM ForwardToAddresses WHERE RoutingRuleID = ?;
-- kDeletes[] "RoutingRules.DeleteForwardCc": void(int32_t)
DELETE FROM ForwardCCAddresses WHERE RoutingRuleID = ?;
-- kDeletes[] "RoutingRules.DeleteTexts": void(int32_t)
DELETE FROM MatchText WHERE RoutingRuleID = ?;

-- kDeleteRule "RoutingRules.Delete": void(int32_t)
DELETE FROM RoutingRules WHERE RoutingRuleID=?;

-- kList "RoutingRules.List": ListRow()
-- fill sort: OrderIndex
-- fill dir: ASC
SELECT RoutingRuleID,HitCount,RuleDescrip,IsEnabled,OrderIndex,DeleteImmediately,
    MessageSourceTypeID,AssignToTicketBox,PriorityID,AssignToTicketCategory,AssignToAgent
    FROM RoutingRules ORDER BY {sort} {dir};
