-- row IdCount(int32_t id = 0, int32_t count = 0)
-- kByCategory "ReportStdResp.ByCategory": IdCount()
SELECT StdResponseCatID, (SELECT COUNT(*) FROM StandardResponses
    WHERE StdResponseCatID=StdResponseCategories.StdResponseCatID AND IsApproved=1 AND IsDeleted=0)FROM StdResponseCategories
    ORDER BY CategoryName;

-- kUncategorized "ReportStdResp.Uncategorized": IdCount()
SELECT 0, COUNT(*) FROM StandardResponses WHERE StdResponseCatID=0 AND IsApproved=1 AND IsDeleted=0;

-- row AuthorCount(std::optional<int32_t> id, int32_t count = 0)
-- kByAuthor "ReportStdResp.ByAuthor": AuthorCount()
SELECT AgentID, COUNT(*) FROM StandardResponses GROUP BY AgentID;

-- kUnknownAuthor "ReportStdResp.UnknownAuthor": IdCount()
SELECT 0,COUNT(*) FROM StandardResponses WHERE AgentID NOT IN (SELECT AgentID FROM Agents);

-- The options form was sent when it gives a graph type; the check boxes count when given at all.
-- form kSentForm: SentForm(std::optional<std::string> graph @url:graph_type?,
--     std::optional<std::string> zero @url:include_zero?,
--     std::optional<std::string> unassigned @url:uncategorized?)
