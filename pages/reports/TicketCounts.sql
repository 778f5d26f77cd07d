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

-- The same sums from the counts the database keeps ({kept}) less the tickets created outside the
-- range, three ranges of the date index: over most of the tickets' dates this reads the few
-- tickets outside, where the statement above groups every ticket inside (all dates at a million
-- tickets: a million rows, a second and more on SQLite). The counted rows are named "t" at every
-- level, so that the shape's ids, filter and grouping serve both statements; a group whose
-- tickets all lie outside the range sums to nothing and is left out, as the statement above never
-- finds it. For a reader of
-- every ticket only: the kept counts cannot tell the tickets of the read rule.
-- kKeptCounts "TicketCounts.KeptSums": Sums(IdSpan, IdSpan, TIMESTAMP_STRUCT, IdSpan, TIMESTAMP_STRUCT, IdSpan)
-- fill top: TOP
-- fill topCount: 251
-- fill columns: tb.Name, a.Name,
-- fill ids: t.TicketBoxID, t.OwnerID,
-- fill kept: TicketCounts
-- fill filter: AND t.TicketBoxID IN (
-- fill list: ?,?
-- fill close: )
-- fill groupBy: GROUP BY t.TicketBoxID, t.OwnerID
-- fill joins: INNER JOIN TicketBoxes tb ON x.TicketBoxID = tb.TicketBoxID LEFT OUTER JOIN Agents a ON x.OwnerID = a.AgentID
-- fill rest: GROUP BY tb.Name, a.Name ORDER BY tb.Name, a.Name
SELECT {top} {topCount} {columns} SUM(x.OpenCount), SUM(x.ClosedCount), SUM(x.AllCount)
    FROM (SELECT {ids} SUM(CASE WHEN t.TicketStateID > 1 THEN t.n ELSE 0 END) AS OpenCount,
        SUM(CASE WHEN t.TicketStateID = 1 THEN t.n ELSE 0 END) AS ClosedCount, SUM(t.n) AS AllCount
        FROM (SELECT {ids} t.TicketStateID, t.ItemCount AS n FROM {kept} t
                WHERE t.ItemCount <> 0 {filter}{list}{close}
            UNION ALL SELECT {ids} t.TicketStateID, -1 FROM Tickets t
                WHERE t.IsDeleted = 0 AND t.DateCreated IS NULL {filter}{list}{close}
            UNION ALL SELECT {ids} t.TicketStateID, -1 FROM Tickets t
                WHERE t.IsDeleted = 0 AND t.DateCreated < ? {filter}{list}{close}
            UNION ALL SELECT {ids} t.TicketStateID, -1 FROM Tickets t
                WHERE t.IsDeleted = 0 AND t.DateCreated > ? {filter}{list}{close}) t
        {groupBy}) x {joins} WHERE x.AllCount > 0 {rest};

-- The dates the live tickets were created over, each end from the date index.
-- row DateSpan(std::optional<TIMESTAMP_STRUCT> first, std::optional<TIMESTAMP_STRUCT> last)
-- kDateSpan "TicketCounts.DateSpan": DateSpan()
SELECT (SELECT MIN(DateCreated) FROM Tickets WHERE IsDeleted = 0 AND DateCreated IS NOT NULL),
    (SELECT MAX(DateCreated) FROM Tickets WHERE IsDeleted = 0);
