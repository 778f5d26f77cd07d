-- The chosen object's condition, followed by its id ({filter}{id}).
-- piece kBoxIs: "AND O.OriginalTicketBoxID="
-- piece kCategoryIs: "AND O.TicketCategoryID="
-- piece kAgentIs: "AND O.AgentID="
-- Messages of agent 0 are the engine's own automatic responses ({auto}, or empty).
-- piece kNoAutomatic: "AND O.AgentID>0"

-- Each period's count of live outbound messages by their send time.
-- kCounts "ReportOutboundMsgs.Counts": PeriodRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill top: 251
-- fill month: 1
-- fill week: 0
-- fill day: 1
-- fill hour: 0
-- fill dw: 1
-- fill filter: AND O.OriginalTicketBoxID=
-- fill id: 1
-- fill auto: AND O.AgentID>0
SELECT TOP {top} DATEPART(year,O.EmailDateTime), DATEPART(month,O.EmailDateTime)*{month},
    DATEPART(week,O.EmailDateTime)*{week}, DATEPART(day,O.EmailDateTime)*{day},
    DATEPART(hour,O.EmailDateTime)*{hour}, DATEPART(dw,O.EmailDateTime)*{dw}, COUNT(*)
    FROM OutboundMessages as O
    WHERE O.IsDeleted=0 AND O.EmailDateTime BETWEEN ? AND ? {filter}{id} {auto}
    GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6;
