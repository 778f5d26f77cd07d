-- The chosen object's condition, followed by its id ({filter}{id}).
-- piece kBoxIs: "AND I.OriginalTicketBoxID="
-- piece kOwnerIs: "AND I.OriginalOwnerID="
-- piece kRuleIs: "AND I.RoutingRuleID="
-- piece kSourceIs: "AND I.MessageSourceID="
-- piece kCategoryIs: "AND I.OriginalTicketCategoryID="

-- Each period's count of live inbound messages by their receipt time. The messages are counted
-- per hour first (H), each hour named by its start: every period is made of whole hours, and a
-- million messages then group by one number, not by six parts of a date each (seconds on SQLite
-- over all dates).
-- kCounts "ReportInboundMsgs.Counts": PeriodRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill top: 251
-- fill month: 1
-- fill week: 0
-- fill day: 1
-- fill hour: 0
-- fill dw: 1
-- fill filter: AND I.RoutingRuleID=
-- fill id: 1
SELECT TOP {top} DATEPART(year,H.HourStart), DATEPART(month,H.HourStart)*{month},
    DATEPART(week,H.HourStart)*{week}, DATEPART(day,H.HourStart)*{day},
    DATEPART(hour,H.HourStart)*{hour}, DATEPART(dw,H.HourStart)*{dw}, SUM(H.n)
    FROM (SELECT DATEADD(hour, DATEDIFF(hour, '2000-01-01', I.DateReceived), '2000-01-01') AS HourStart, COUNT(*) AS n
        FROM InboundMessages as I
        WHERE I.IsDeleted=0 AND I.DateReceived BETWEEN ? AND ? {filter}{id}
        GROUP BY DATEDIFF(hour, '2000-01-01', I.DateReceived)) H
    GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6;
