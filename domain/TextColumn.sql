-- Whether a text index finds at most {limit} rows: {rows} is the index's table and its match.
-- kFirstRows "TextColumn.FirstRows": int32_t(SqlValues)
-- fill limit: 2001
-- fill rows: Tickets WHERE Subject = ?
SELECT TOP {limit} 1 FROM {rows};
