-- The chosen object's condition, followed by its id ({filter}{id}).
-- piece kBoxIs: "AND O.OriginalTicketBoxID="
-- piece kCategoryIs: "AND O.TicketCategoryID="
-- piece kAgentIs: "AND O.AgentID="
-- Messages of agent 0 are the engine's own automatic responses ({auto}, or empty).
-- piece kNoAutomatic: "AND O.AgentID>0"

-- Each period's count of live outbound messages by their send time, counted per hour first as
-- the inbound messages are (ReportInboundMsgs.sql).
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
SELECT TOP {top} DATEPART(year,H.HourStart), DATEPART(month,H.HourStart)*{month},
    DATEPART(week,H.HourStart)*{week}, DATEPART(day,H.HourStart)*{day},
    DATEPART(hour,H.HourStart)*{hour}, DATEPART(dw,H.HourStart)*{dw}, SUM(H.n)
    FROM (SELECT DATEADD(hour, DATEDIFF(hour, '2000-01-01', O.EmailDateTime), '2000-01-01') AS HourStart, COUNT(*) AS n
        FROM OutboundMessages as O
        WHERE O.IsDeleted=0 AND O.EmailDateTime BETWEEN ? AND ? {filter}{id} {auto}
        GROUP BY DATEDIFF(hour, '2000-01-01', O.EmailDateTime)) H
    GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6;
