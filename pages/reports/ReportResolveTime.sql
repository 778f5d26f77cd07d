-- The chosen object's condition, followed by its id ({filter}{id}).
-- piece kBoxIs: "AND T.TicketBoxID="
-- piece kCategoryIs: "AND T.TicketCategoryID="
-- piece kOwnerIs: "AND T.OwnerID="

-- Each period's integer average of the minutes its closed tickets were open.
-- kAverages "ReportResolveTime.Averages": PeriodRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill month: 1
-- fill week: 0
-- fill day: 1
-- fill hour: 0
-- fill dw: 1
-- fill filter: AND T.TicketBoxID=
-- fill id: 1
SELECT DATEPART(year,T.DateCreated), DATEPART(month,T.DateCreated)*{month},
    DATEPART(week,T.DateCreated)*{week}, DATEPART(day,T.DateCreated)*{day},
    DATEPART(hour,T.DateCreated)*{hour}, DATEPART(dw,T.DateCreated)*{dw}, AVG(OpenMins)
    FROM Tickets as T WHERE T.IsDeleted=0 AND TicketStateID=1
    AND T.DateCreated BETWEEN ? AND ? {filter}{id}
    AND EXISTS (SELECT InboundMessageID FROM InboundMessages as I
        WHERE IsDeleted=0 AND I.TicketID = T.TicketID)
    GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6;
