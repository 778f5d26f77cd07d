-- Sums over no rows (the grand total of an empty range) are NULL: 0.
-- row Sums(std::optional<std::string> name, std::optional<std::string> owner, int32_t open = 0,
--     int32_t closed = 0, int32_t total = 0)

-- The cut at the line limit ({top}{topCount}): "TOP " and the count.
-- piece kTop: "TOP "
-- The end of the listed ids' condition ({close}).
-- piece kClose: ")"
-- The columns the read rule looks at.
-- piece kBoxColumn: "t.TicketBoxID"
-- piece kCategoryColumn: "t.TicketCategoryID"

-- {top}{topCount}: "TOP " and the count, or both empty; {filter}{list}{close}: the listed ids'
-- condition, or all three empty; {readable}: the tickets the agent may read. The rest are the
-- shape's texts (TicketCountShape).
-- kCounts "TicketCounts.Sums": Sums(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, IdSpan)
-- fill top: TOP
-- fill topCount: 251
-- fill columns: tb.Name, a.Name,
-- fill ids: t.TicketBoxID, t.OwnerID,
-- fill filter: AND t.TicketBoxID IN (
-- fill list: ?,?
-- fill close: )
-- fill readable: AND t.TicketBoxID IN (1,2)
-- fill groupBy: GROUP BY t.TicketBoxID, t.OwnerID
-- fill joins: INNER JOIN TicketBoxes tb ON x.TicketBoxID = tb.TicketBoxID LEFT OUTER JOIN Agents a ON x.OwnerID = a.AgentID
-- fill rest: GROUP BY tb.Name, a.Name ORDER BY tb.Name, a.Name
SELECT {top} {topCount} {columns} SUM(x.OpenCount), SUM(x.ClosedCount), SUM(x.AllCount)
    FROM (SELECT {ids} SUM(CASE WHEN t.TicketStateID > 1 THEN 1 ELSE 0 END) AS OpenCount,
        SUM(CASE WHEN t.TicketStateID = 1 THEN 1 ELSE 0 END) AS ClosedCount, COUNT(*) AS AllCount
        FROM Tickets t WHERE t.DateCreated BETWEEN ? AND ? AND t.IsDeleted = 0
        {filter}{list}{close} {readable} {groupBy}) x {joins} {rest};
