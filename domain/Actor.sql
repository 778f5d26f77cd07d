-- kCategoriesNotOwn "Actor.CategoriesNotOwn": int32_t(int32_t)
SELECT COUNT(*) FROM TicketCategories WHERE TicketCategoryID NOT IN
    (SELECT TicketCategoryID FROM AgentTicketCategories WHERE AgentID = ?);

-- kBoxIds "Actor.BoxIds": int32_t()
SELECT TicketBoxID FROM TicketBoxes;

-- kAgentName "Actor.AgentName": std::string(int32_t)
SELECT Name FROM Agents WHERE AgentID = ?;

-- kGroupName "Actor.GroupName": std::string(int32_t)
SELECT GroupName FROM Groups WHERE GroupID = ?;

-- kServerParameter "Actor.ServerParameter": std::string(int32_t)
SELECT DataValue FROM ServerParameters WHERE ServerParameterID = ?;
