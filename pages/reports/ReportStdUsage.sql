-- row Usage(std::string subject, int32_t categoryId = 0, int32_t uses = 0)

-- {cat}{catId}: the category condition and its id, or two empty fills for every category.
-- piece kCategoryIs: "AND S.StdResponseCatID="
-- piece kWhereCategoryIs: "WHERE S.StdResponseCatID="
-- {auto}: the condition that leaves out automatic replies (agent 0), or empty.
-- piece kNoAutomatic: "AND U.AgentID != 0"

-- kTotal "ReportStdUsage.Total": int32_t(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill cat: AND S.StdResponseCatID=
-- fill catId: 1
-- fill auto: AND U.AgentID != 0
SELECT COUNT(*) FROM StandardResponseUsage as U
    INNER JOIN StandardResponses as S on S.StandardResponseID = U.StandardResponseID
    WHERE U.DateUsed BETWEEN ? AND ? {cat}{catId} {auto};

-- Every response of the category, used or not; {where}{catId} picks the category.
-- kAllResponses "ReportStdUsage.AllResponses": Usage(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill auto: AND U.AgentID != 0
-- fill where: WHERE S.StdResponseCatID=
-- fill catId: 1
SELECT Subject,StdResponseCatID, (SELECT Count(*) FROM StandardResponseUsage as U
        WHERE StandardResponseID = S.StandardResponseID AND DateUsed BETWEEN ? AND ? {auto})
    FROM StandardResponses as S {where}{catId} ORDER BY 3 DESC, S.StandardResponseID;

-- kUsed "ReportStdUsage.Used": Usage(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill cat: AND S.StdResponseCatID=
-- fill catId: 1
-- fill auto: AND U.AgentID != 0
SELECT S.Subject, StdResponseCatID, COUNT(*) FROM StandardResponseUsage as U
    INNER JOIN StandardResponses as S on S.StandardResponseID = U.StandardResponseID
    WHERE U.DateUsed BETWEEN ? AND ? {cat}{catId} {auto}
    GROUP BY U.StandardResponseID, S.Subject, StdResponseCatID
    ORDER BY COUNT(*) DESC, U.StandardResponseID;

-- form kCategoryField: CategoryField(std::optional<int> category @url:STDCAT?)

-- The check boxes: each counts when it is given at all.
-- form kIncludeForm: IncludeForm(std::optional<std::string> zero @url:include_zero?,
--     std::optional<std::string> automatic @url:include_auto?)
