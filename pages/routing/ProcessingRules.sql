
-- kOrdered "ProcessingRules.Ordered": int32_t()
SELECT ProcessingRuleID FROM ProcessingRules ORDER BY OrderIndex;

-- kSetOrder "ProcessingRules.SetOrder": void(int32_t, int32_t)
UPDATE ProcessingRules SET OrderIndex=? WHERE ProcessingRuleID=?;

-- A listed rule; the list counts the order from 1.
-- row ListRow(int32_t id = 0 @ID, int32_t hits = 0 @HitCount, std::string description @RuleDescrip, int32_t shownOrder = 0 @OrderIndex, bool enabled = false @IsEnabled, bool prePost = false @PrePost)

-- One stored rule, its attributes in the order the editor writes them.
-- row Rule(std::string description @RuleDescrip, bool isEnabled = true @IsEnabled, bool prePost = false @PrePost, int32_t actionType = 0 @ActionType, int32_t actionId = 0 @ActionID, int32_t hitCount = 0 @HitCount, int32_t orderIndex = 0 @OrderIndex)
-- kRule "ProcessingRules.Rule": Rule(int32_t)
SELECT RuleDescrip,IsEnabled,PrePost,ActionType,ActionID,HitCount,OrderIndex FROM ProcessingRules
    WHERE ProcessingRuleID=?;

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

-- Read first: an empty description is refused before any other field is looked at.
-- form kDescriptionField: DescriptionField(std::string text @RuleDescrip
--     fits ProcessingRules.RuleDescrip "Description")
-- form kRuleForm: RuleForm(unsigned char enabled = 0 @RuleEnabled,
--     unsigned char prePost = 0 @PrePost, int actionType = 0 @ActionType,
--     int actionId = 0 @ActionID, int dbMatchTextMaxId = 0 @DBMatchTextMaxID,
--     int matchTextMaxId = 0 @MatchTextMaxID)

-- kList "ProcessingRules.List": ListRow()
-- fill sort: OrderIndex
-- fill dir: ASC
SELECT ProcessingRuleID,HitCount,RuleDescrip,OrderIndex+1,IsEnabled,PrePost FROM ProcessingRules
    ORDER BY {sort} {dir};
