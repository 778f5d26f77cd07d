-- kAgentIDs "CachedLists.AgentIDs": std::optional<int32_t>()
SELECT AgentID FROM Agents WHERE IsDeleted = 0 ORDER BY Name;

-- kEnabledAgentIDs "CachedLists.EnabledAgentIDs": std::optional<int32_t>()
SELECT AgentID FROM Agents WHERE IsDeleted = 0 AND IsEnabled = 1 ORDER BY Name;

-- kTicketBoxIDs "CachedLists.TicketBoxIDs": std::optional<int32_t>()
SELECT TicketBoxID FROM TicketBoxes ORDER BY Name;

-- kTicketCategoryIDs "CachedLists.TicketCategoryIDs": std::optional<int32_t>()
SELECT TicketCategoryID FROM TicketCategories ORDER BY Description;
