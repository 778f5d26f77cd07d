-- The chosen object's condition, followed by its id ({filter}{id}).
-- piece kBoxIs: "AND I.OriginalTicketBoxID="
-- piece kCategoryIs: "AND I.OriginalTicketCategoryID="
-- piece kAgentIs: "AND O.AgentID="
-- Replies of agent 0 are the engine's own automatic responses ({auto}, or empty).
-- piece kNoAutomatic: "AND O.AgentID!=0"

-- Each period's integer average of the seconds between an inbound message's receipt and each
-- live reply sent after it.
-- kAverages "ReportRespTime.Averages": PeriodRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill month: 1
-- fill week: 0
-- fill day: 1
-- fill hour: 0
-- fill dw: 1
-- fill filter: AND I.OriginalTicketBoxID=
-- fill id: 1
-- fill auto: AND O.AgentID!=0
SELECT DATEPART(year,I.DateReceived), DATEPART(month,I.DateReceived)*{month},
    DATEPART(week,I.DateReceived)*{week}, DATEPART(day,I.DateReceived)*{day},
    DATEPART(hour,I.DateReceived)*{hour}, DATEPART(dw,I.DateReceived)*{dw},
    AVG(DATEDIFF(second,I.DateReceived, O.EmailDateTime))
    FROM InboundMessages as I INNER JOIN OutboundMessages as O ON I.InboundMessageID = O.ReplyToMsgID
    WHERE I.IsDeleted=0 AND O.IsDeleted=0 AND O.ReplyToIDIsInbound=1
    AND I.DateReceived BETWEEN ? AND ? {filter}{id} {auto}
    AND OutboundMessageStateID!=1 AND OutboundMessageTypeID=3 AND O.EmailDateTime>I.DateReceived
    GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6;
