-- An id and a text as selected; rows without an id are skipped.
-- row IdTextColumns(std::optional<int32_t> id, std::optional<std::string> text)
-- row AgentColumns(int32_t id = 0, bool deleted = false, std::string name)
-- kAgents "CachedLists.AgentNames": AgentColumns()
SELECT AgentID, IsDeleted, Name FROM Agents ORDER BY Name;
