-- The lists of ids and texts (TextList).
-- kActiveAgentNames "CachedLists.ActiveAgentNames": IdTextColumns()
SELECT AgentID, Name FROM Agents WHERE AgentID > 1 AND IsDeleted = 0 ORDER BY Name;

-- kTicketBoxNames "CachedLists.TicketBoxNames": IdTextColumns()
SELECT TicketBoxID, Name FROM TicketBoxes ORDER BY Name;

-- kTicketCategoryNames "CachedLists.TicketCategoryNames": IdTextColumns()
SELECT TicketCategoryID, Description FROM TicketCategories ORDER BY Description;

-- kAutoMessageNames "CachedLists.AutoMessageNames": IdTextColumns()
SELECT AutoMessageID, Description FROM AutoMessages ORDER BY Description;

-- kDefaultEmailAddressNames "CachedLists.DefaultEmailAddressNames": IdTextColumns()
SELECT TicketBoxID, DefaultEmailAddressName FROM TicketBoxes
    ORDER BY DefaultEmailAddressName;

-- kGroupNames "CachedLists.GroupNames": IdTextColumns()
SELECT GroupID, GroupName FROM Groups WHERE IsDeleted = 0 ORDER BY GroupName;

-- Group 2 is the administrators group.
-- kNonAdminGroupNames "CachedLists.NonAdminGroupNames": IdTextColumns()
SELECT GroupID, GroupName FROM Groups WHERE IsDeleted = 0 AND GroupID <> 2
    ORDER BY GroupName;

-- kRoutingRules "CachedLists.RoutingRules": IdTextColumns()
SELECT RoutingRuleID, RuleDescrip FROM RoutingRules ORDER BY OrderIndex;

-- kProcessingRules "CachedLists.ProcessingRules": IdTextColumns()
SELECT ProcessingRuleID, RuleDescrip FROM ProcessingRules ORDER BY OrderIndex;

-- kTicketBoxHeaders "CachedLists.TicketBoxHeaders": IdTextColumns()
SELECT HeaderID, Description FROM TicketBoxHeaders WHERE IsDeleted = 0
    ORDER BY Description;

-- kTicketBoxFooters "CachedLists.TicketBoxFooters": IdTextColumns()
SELECT FooterID, Description FROM TicketBoxFooters WHERE IsDeleted = 0
    ORDER BY Description;

-- The id lists (CRefIdList).
-- kAgentIDs "CachedLists.AgentIDs": std::optional<int32_t>()
SELECT AgentID FROM Agents WHERE IsDeleted = 0 ORDER BY Name;

-- kEnabledAgentIDs "CachedLists.EnabledAgentIDs": std::optional<int32_t>()
SELECT AgentID FROM Agents WHERE IsDeleted = 0 AND IsEnabled = 1 ORDER BY Name;

-- kTicketBoxIDs "CachedLists.TicketBoxIDs": std::optional<int32_t>()
SELECT TicketBoxID FROM TicketBoxes ORDER BY Name;

-- kTicketCategoryIDs "CachedLists.TicketCategoryIDs": std::optional<int32_t>()
SELECT TicketCategoryID FROM TicketCategories ORDER BY Description;
