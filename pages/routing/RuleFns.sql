-- row MatchRow(int32_t id = 0, unsigned char location = 0, bool isRegEx = false, std::string text)

-- The match texts of a routing rule.
-- kRoutingTexts "RuleFns.RoutingTexts": MatchRow(int32_t)
SELECT MatchID,MatchLocation,IsRegEx,MatchText FROM MatchText WHERE RoutingRuleID=?
    ORDER BY MatchID;

-- kRoutingTextIds "RuleFns.RoutingTextIds": int32_t(int32_t)
SELECT MatchID FROM MatchText WHERE RoutingRuleID=?;

-- kRoutingTextDelete "RuleFns.RoutingTextDelete": void(int32_t)
DELETE FROM MatchText WHERE MatchID=?;

-- kRoutingTextInsert "RuleFns.RoutingTextInsert": void(std::string, unsigned char, int32_t, bool)
INSERT INTO MatchText (MatchText,MatchLocation,RoutingRuleID,IsRegEx) VALUES (?,?,?,?);

-- kRoutingTextUpdate "RuleFns.RoutingTextUpdate": void(std::string, unsigned char, int32_t, bool, int32_t)
UPDATE MatchText SET MatchText=?,MatchLocation=?,RoutingRuleID=?,IsRegEx=? WHERE MatchID=?;

-- The match texts of a processing rule.
-- kProcessingTexts "RuleFns.ProcessingTexts": MatchRow(int32_t)
SELECT MatchID,MatchLocation,IsRegEx,MatchText FROM MatchTextP WHERE ProcessingRuleID=?
    ORDER BY MatchID;

-- kProcessingTextIds "RuleFns.ProcessingTextIds": int32_t(int32_t)
SELECT MatchID FROM MatchTextP WHERE ProcessingRuleID=?;

-- kProcessingTextDelete "RuleFns.ProcessingTextDelete": void(int32_t)
DELETE FROM MatchTextP WHERE MatchID=?;

-- kProcessingTextInsert "RuleFns.ProcessingTextInsert": void(std::string, unsigned char, int32_t, bool)
INSERT INTO MatchTextP (MatchText,MatchLocation,ProcessingRuleID,IsRegEx) VALUES (?,?,?,?);

-- kProcessingTextUpdate "RuleFns.ProcessingTextUpdate": void(std::string, unsigned char, int32_t, bool, int32_t)
UPDATE MatchTextP SET MatchText=?,MatchLocation=?,ProcessingRuleID=?,IsRegEx=? WHERE MatchID=?;

-- The directions of a rule list's sort.
-- piece kAscending: "ASC"
-- piece kDescending: "DESC"

-- The action posted, else the URL's.
-- form kRuleActionForm: RuleActionForm(std::string action = "list" @form:Action|Action|url:Action?)
-- form kSortForm: SortForm(std::optional<int> sortBy @url:SortBy?,
--     std::optional<int> ascending @url:SortAscending?)
-- form kMatchTextsField: MatchTextsField(std::string collection @MatchTextCollection)
