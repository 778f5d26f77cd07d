-- The counting statement's pieces of each grouping (TicketCountShape), by ticket box, ticket
-- category and owner, for the lines per group and for the grand total.
-- piece kBoxColumns: " tb.Name, '',"
-- piece kBoxIds: "t.TicketBoxID, "
-- piece kBoxGroupBy: " GROUP BY t.TicketBoxID"
-- piece kBoxFilter: " AND t.TicketBoxID IN ("
-- piece kBoxJoins: "INNER JOIN TicketBoxes tb ON x.TicketBoxID=tb.TicketBoxID"
-- piece kBoxRest: "GROUP BY tb.Name ORDER BY tb.Name"

-- piece kCategoryColumns: " tc.Description, '',"
-- piece kCategoryIds: "t.TicketCategoryID, "
-- piece kCategoryGroupBy: " GROUP BY t.TicketCategoryID"
-- piece kCategoryFilter: " AND t.TicketCategoryID IN ("
-- piece kCategoryJoins: "INNER JOIN TicketCategories tc ON x.TicketCategoryID=tc.TicketCategoryID"
-- piece kCategoryRest: "GROUP BY tc.Description ORDER BY tc.Description"

-- piece kOwnerColumns: " a.Name, '',"
-- piece kOwnerIds: "t.OwnerID, "
-- piece kOwnerGroupBy: " GROUP BY t.OwnerID"
-- piece kOwnerFilter: " AND t.OwnerID IN ("
-- piece kOwnerJoins: "LEFT OUTER JOIN Agents a ON x.OwnerID=a.AgentID"
-- piece kOwnerRest: "GROUP BY a.Name ORDER BY a.Name"

-- The counts the database keeps of each grouping ({kept}): per box, owner, folder and state, and
-- per category and state.
-- piece kKeptByBoxAndOwner: "TicketCounts"
-- piece kKeptByCategory: "TicketCategoryCounts"

-- piece kGrandTotalColumns: " 'Grand Total', ' ',"

-- form kIdsField: IdsField(std::vector<int> ids @url:IDCollection)
