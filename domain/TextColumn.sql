-- Whether a text index finds at most {limit} rows: {rows} is the index's table and its match.
-- kFirstRows "TextColumn.FirstRows": int32_t(SqlValues)
-- fill limit: 2001
-- fill rows: Tickets WHERE Subject = ?
SELECT TOP {limit} 1 FROM {rows};

-- The same on PostgreSQL, planned as if every row were wanted. Given the limit alone, the planner
-- reads the table from its start and tests each row, as the cheaper road to the first of a word
-- most rows hold: it prices a GIN index's gathering of what it finds in whole before the first
-- one, and that road cost a tenth of the table's. Still only the limit's rows are read.
-- kFirstRowsOfAll "TextColumn.FirstRowsOfAll": int32_t(SqlValues)
-- fill limit: 2001
-- fill rows: Tickets WHERE Subject = ?
WITH Found AS MATERIALIZED (SELECT 1 AS One FROM {rows}) SELECT TOP {limit} One FROM Found;

-- The largest key of a table, which stands for its size (read from the end of the key).
-- kLargestKey "TextColumn.LargestKey": std::optional<int32_t>(SqlValues)
-- fill key: TicketID
-- fill table: Tickets
SELECT MAX({key}) FROM {table};

-- How many of the rows of {table} whose key {key} lies above the value hold a word in {text}: the
-- newest rows, which a search reads first.
-- kNewestHolding "TextColumn.NewestHolding": int32_t(SqlValues)
-- fill text: Subject
-- fill table: Tickets
-- fill key: TicketID
SELECT COUNT(*) FROM {table} WHERE {key} > ? AND orv_fold({text}) LIKE orv_fold(?);
