-- kOrdered "ProcessingRules.Ordered": int32_t()
SELECT ProcessingRuleID FROM ProcessingRules ORDER BY OrderIndex;

-- kSetOrder "ProcessingRules.SetOrder": void(int32_t, int32_t)
UPDATE ProcessingRules SET OrderIndex=? WHERE ProcessingRuleID=?;

-- row ListRow(int32_t id = 0, int32_t hits = 0, std::string description, bool enabled = false, int32_t order = 0, bool prePost = false)
-- kResetHits "ProcessingRules.ResetHits": void(int32_t)
UPDATE ProcessingRules Set HitCount=0 WHERE ProcessingRuleID=?;

-- kMaxOrder "ProcessingRules.MaxOrder": int32_t()
SELECT MAX(OrderIndex) FROM ProcessingRules;

-- kInsert "ProcessingRules.Insert": void(std::string, bool, bool, int32_t, int32_t, int32_t, int32_t)
INSERT INTO ProcessingRules (RuleDescrip,IsEnabled,PrePost,ActionType,ActionID,OrderIndex,HitCount)
    VALUES (?,?,?,?,?,?,?);

-- kUpdate "ProcessingRules.Update": void(std::string, bool, bool, int32_t, int32_t, int32_t)
UPDATE ProcessingRules SET RuleDescrip=?,IsEnabled=?,PrePost=?,ActionType=?,ActionID=?
    WHERE ProcessingRuleID=?;

-- The rule's match texts go with it.
-- kDeleteTexts[] "ProcessingRules.DeleteTexts": void(int32_t)
DELETE FROM MatchTextP WHERE ProcessingRuleID = ?;

-- kDelete "ProcessingRules.Delete": void(int32_t)
DELETE FROM ProcessingRules WHERE ProcessingRuleID=?;
