-- The chosen object's condition, followed by its id ({filter}{id}).
-- piece kBoxIs: "AND I.OriginalTicketBoxID="
-- piece kCategoryIs: "AND I.OriginalTicketCategoryID="
-- piece kAgentIs: "AND O.AgentID="
-- Replies of agent 0 are the engine's own automatic responses ({auto}, or empty).
-- piece kNoAutomatic: "AND O.AgentID!=0"

-- Each period's integer average of the seconds between an inbound message's receipt and each
-- live reply sent after it: the seconds and the replies are summed per hour first, as the inbound
-- messages are counted (ReportInboundMsgs.sql), and their quotient truncated as AVG's is.
-- kAverages "ReportRespTime.Averages": PeriodRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill month: 1
-- fill week: 0
-- fill day: 1
-- fill hour: 0
-- fill dw: 1
-- fill filter: AND I.OriginalTicketBoxID=
-- fill id: 1
-- fill auto: AND O.AgentID!=0
SELECT DATEPART(year,H.HourStart), DATEPART(month,H.HourStart)*{month},
    DATEPART(week,H.HourStart)*{week}, DATEPART(day,H.HourStart)*{day},
    DATEPART(hour,H.HourStart)*{hour}, DATEPART(dw,H.HourStart)*{dw}, CAST(SUM(H.total) AS bigint) / CAST(SUM(H.n) AS bigint)
    FROM (SELECT DATEADD(hour, DATEDIFF(hour, '2000-01-01', I.DateReceived), '2000-01-01') AS HourStart,
        SUM(DATEDIFF(second,I.DateReceived, O.EmailDateTime)) AS total, COUNT(*) AS n
        FROM InboundMessages as I INNER JOIN OutboundMessages as O ON I.InboundMessageID = O.ReplyToMsgID
        WHERE I.IsDeleted=0 AND O.IsDeleted=0 AND O.ReplyToIDIsInbound=1
        AND I.DateReceived BETWEEN ? AND ? {filter}{id} {auto}
        AND OutboundMessageStateID!=1 AND OutboundMessageTypeID=3 AND O.EmailDateTime>I.DateReceived
        GROUP BY DATEDIFF(hour, '2000-01-01', I.DateReceived)) H
    GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6;
