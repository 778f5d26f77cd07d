-- The counts per box and owner id, in the order of the names. One pass over an index gives the
-- detail lines, the box totals and the grand total: ids whose names the database holds equal
-- share a rank (boxRank by box name, ownerRank by box and owner name) and are summed into one
-- line. The tickets of a box that is gone count in the grand total only.
-- row BoxOwnerSums(std::optional<int32_t> box, std::optional<std::string> name,
--     std::optional<std::string> owner, int32_t boxRank = 0, int32_t ownerRank = 0,
--     int32_t open = 0, int32_t closed = 0, int32_t total = 0)

-- The head of the listed boxes' condition ({filter}).
-- piece kBoxesIn: " AND t.TicketBoxID IN ("

-- {filter}{list}{close}: the listed boxes, or all three empty; {readable}: the tickets the
-- agent may read.
-- kSums "ReportTicketBoxDetails.Sums": BoxOwnerSums(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, IdSpan)
-- fill filter: AND t.TicketBoxID IN (
-- fill list: ?,?
-- fill close: )
-- fill readable: AND t.TicketBoxID IN (1,2)
SELECT tb.TicketBoxID, tb.Name, a.Name, DENSE_RANK() OVER (ORDER BY tb.Name),
    DENSE_RANK() OVER (ORDER BY tb.Name, a.Name), x.OpenCount, x.ClosedCount, x.AllCount
    FROM (SELECT t.TicketBoxID, t.OwnerID,
        SUM(CASE WHEN t.TicketStateID > 1 THEN 1 ELSE 0 END) AS OpenCount,
        SUM(CASE WHEN t.TicketStateID = 1 THEN 1 ELSE 0 END) AS ClosedCount, COUNT(*) AS AllCount
        FROM Tickets t WHERE t.DateCreated BETWEEN ? AND ? AND t.IsDeleted = 0
        {filter}{list}{close} {readable} GROUP BY t.TicketBoxID, t.OwnerID) x
    LEFT OUTER JOIN TicketBoxes tb ON x.TicketBoxID = tb.TicketBoxID
    LEFT OUTER JOIN Agents a ON x.OwnerID = a.AgentID ORDER BY tb.Name, a.Name;

-- The same sums from the counts the database keeps per box, owner, folder and state
-- (TicketCounts) less the tickets created outside the range, three ranges of the date index: over
-- most of the tickets' dates this reads the few tickets outside, where the statement above groups
-- every ticket inside (all dates at a million tickets: a million rows, seconds on SQLite). The
-- kept counts know no category, so only for a reader of every category ({readable} names boxes
-- alone).
-- kKeptSums "ReportTicketBoxDetails.KeptSums": BoxOwnerSums(IdSpan, IdSpan, TIMESTAMP_STRUCT, IdSpan, TIMESTAMP_STRUCT, IdSpan)
-- fill filter: AND t.TicketBoxID IN (
-- fill list: ?,?
-- fill close: )
-- fill readable: AND t.TicketBoxID IN (1,2)
SELECT tb.TicketBoxID, tb.Name, a.Name, DENSE_RANK() OVER (ORDER BY tb.Name),
    DENSE_RANK() OVER (ORDER BY tb.Name, a.Name), x.OpenCount, x.ClosedCount, x.AllCount
    FROM (SELECT c.TicketBoxID, c.OwnerID,
        SUM(CASE WHEN c.TicketStateID > 1 THEN c.n ELSE 0 END) AS OpenCount,
        SUM(CASE WHEN c.TicketStateID = 1 THEN c.n ELSE 0 END) AS ClosedCount, SUM(c.n) AS AllCount
        FROM (SELECT t.TicketBoxID, t.OwnerID, t.TicketStateID, t.ItemCount AS n
                FROM TicketCounts t WHERE t.ItemCount <> 0 {filter}{list}{close} {readable}
            UNION ALL SELECT t.TicketBoxID, t.OwnerID, t.TicketStateID, -1 FROM Tickets t
                WHERE t.IsDeleted = 0 AND t.DateCreated IS NULL {filter}{list}{close} {readable}
            UNION ALL SELECT t.TicketBoxID, t.OwnerID, t.TicketStateID, -1 FROM Tickets t
                WHERE t.IsDeleted = 0 AND t.DateCreated < ? {filter}{list}{close} {readable}
            UNION ALL SELECT t.TicketBoxID, t.OwnerID, t.TicketStateID, -1 FROM Tickets t
                WHERE t.IsDeleted = 0 AND t.DateCreated > ? {filter}{list}{close} {readable}) c
        GROUP BY c.TicketBoxID, c.OwnerID HAVING SUM(c.n) > 0) x
    LEFT OUTER JOIN TicketBoxes tb ON x.TicketBoxID = tb.TicketBoxID
    LEFT OUTER JOIN Agents a ON x.OwnerID = a.AgentID ORDER BY tb.Name, a.Name;

-- form kBoxIdsField: BoxIdsField(std::vector<int> ids @url:TBIDCollection)
