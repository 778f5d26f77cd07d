-- row AgentColumns(int32_t id = 0, bool deleted = false, std::string name)
-- kAgents "CachedLists.AgentNames": AgentColumns()
SELECT AgentID, IsDeleted, Name FROM Agents ORDER BY Name;

-- kBoxAddresses "CachedLists.TicketBoxAddrs": IdTextColumns()
SELECT TicketBoxID, DefaultEmailAddress FROM TicketBoxes;

-- kFurtherBoxAddresses "CachedLists.FurtherTicketBoxAddrs": IdTextColumns()
SELECT AgentID, DataValue FROM PersonalData WHERE AgentID < 0 ORDER BY PersonalDataID;

-- kStdResponseCategories "CachedLists.StdResponseCategories": IdTextColumns()
SELECT StdResponseCatID, CategoryName FROM StdResponseCategories ORDER BY CategoryName;
