-- The chosen object's condition, followed by its id ({filter}{id}).
-- piece kBoxIs: "AND I.OriginalTicketBoxID="
-- piece kOwnerIs: "AND I.OriginalOwnerID="
-- piece kRuleIs: "AND I.RoutingRuleID="
-- piece kSourceIs: "AND I.MessageSourceID="
-- piece kCategoryIs: "AND I.OriginalTicketCategoryID="

-- Each period's count of live inbound messages by their receipt time.
-- kCounts "ReportInboundMsgs.Counts": PeriodRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill top: 251
-- fill month: 1
-- fill week: 0
-- fill day: 1
-- fill hour: 0
-- fill dw: 1
-- fill filter: AND I.RoutingRuleID=
-- fill id: 1
SELECT TOP {top} DATEPART(year,I.DateReceived), DATEPART(month,I.DateReceived)*{month},
    DATEPART(week,I.DateReceived)*{week}, DATEPART(day,I.DateReceived)*{day},
    DATEPART(hour,I.DateReceived)*{hour}, DATEPART(dw,I.DateReceived)*{dw}, COUNT(*)
    FROM InboundMessages as I
    WHERE I.IsDeleted=0 AND I.DateReceived BETWEEN ? AND ? {filter}{id}
    GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6;
