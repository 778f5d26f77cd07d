-- NULL integers and texts read as 0 and "".
-- row LogRow(int32_t activityLogId = 0, int32_t agentId = 0, int32_t activityId = 0,
--     std::optional<TIMESTAMP_STRUCT> date, int32_t id1 = 0, int32_t id2 = 0, int32_t id3 = 0,
--     std::string data1, std::string data2)

-- Sorted by SORT_BY ({order}): 0 date, 1 agent, 2 activity; then {dir}.
-- piece kByDate: "aal.ActivityDate"
-- piece kByAgent: "ag.Name"
-- piece kByActivity: "aa.Description"
-- piece kAscending: "ASC"
-- piece kDescending: "DESC"

-- The heads of the list conditions, their end, and the condition of an empty list.
-- piece kAgentsIn: "aal.AgentID IN ("
-- piece kActivitiesIn: "aal.ActivityID IN ("
-- piece kListEnd: ") AND "
-- piece kNoRow: "1=0 AND "

-- {agents}{agentList}{agentsEnd} and {actions}{actionList}{actionsEnd}: the list conditions,
-- each followed by " AND ", or empty; a list without ids matches nothing.
-- kLog "AgentAudit.Log": LogRow(IdSpan, IdSpan, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill top: 251
-- fill agents: aal.AgentID IN (
-- fill agentList: ?,?
-- fill agentsEnd: ) AND
-- fill actions: aal.ActivityID IN (
-- fill actionList: ?
-- fill actionsEnd: ) AND
-- fill order: aal.ActivityDate
-- fill dir: ASC
SET ROWCOUNT {top} SELECT aal.AgentActivityID,aal.AgentID,aal.ActivityID,aal.ActivityDate,
    aal.ID1,aal.ID2,aal.ID3,aal.Data1,aal.Data2 FROM AgentActivityLog aal
    INNER JOIN AgentActivities aa ON aal.ActivityID=aa.AgentActivityID
    INNER JOIN Agents ag ON aal.AgentID=ag.AgentID
    WHERE {agents}{agentList}{agentsEnd} {actions}{actionList}{actionsEnd}
    aal.ActivityDate BETWEEN ? AND ? ORDER BY {order} {dir};

-- form kAuditForm: AuditForm(std::string agentIds @url:AgentIDCollection,
--     std::string actionIds @url:ActionIDCollection, int actionSelector = 0 @url:ACTION_FILTER)
-- form kSortForm: SortForm(int sortBy = 0 @url:SORT_BY, int direction = 0 @url:SORT_DIRECTION)
