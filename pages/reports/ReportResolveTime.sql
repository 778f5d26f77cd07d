-- The chosen object's condition, followed by its id ({filter}{id}).
-- piece kBoxIs: "AND T.TicketBoxID="
-- piece kCategoryIs: "AND T.TicketCategoryID="
-- piece kOwnerIs: "AND T.OwnerID="

-- Each period's integer average of the minutes its closed tickets were open: the minutes and the
-- tickets are summed per hour first, as the inbound messages are counted
-- (ReportInboundMsgs.sql), and their quotient truncated as AVG's is.
-- kAverages "ReportResolveTime.Averages": PeriodRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill month: 1
-- fill week: 0
-- fill day: 1
-- fill hour: 0
-- fill dw: 1
-- fill filter: AND T.TicketBoxID=
-- fill id: 1
SELECT DATEPART(year,H.HourStart), DATEPART(month,H.HourStart)*{month},
    DATEPART(week,H.HourStart)*{week}, DATEPART(day,H.HourStart)*{day},
    DATEPART(hour,H.HourStart)*{hour}, DATEPART(dw,H.HourStart)*{dw}, CAST(SUM(H.total) AS bigint) / CAST(SUM(H.n) AS bigint)
    FROM (SELECT DATEADD(hour, DATEDIFF(hour, '2000-01-01', T.DateCreated), '2000-01-01') AS HourStart,
        SUM(OpenMins) AS total, COUNT(*) AS n
        FROM Tickets as T WHERE T.IsDeleted=0 AND TicketStateID=1
        AND T.DateCreated BETWEEN ? AND ? {filter}{id}
        AND EXISTS (SELECT InboundMessageID FROM InboundMessages as I
            WHERE IsDeleted=0 AND I.TicketID = T.TicketID)
        GROUP BY DATEDIFF(hour, '2000-01-01', T.DateCreated)) H
    GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6;
