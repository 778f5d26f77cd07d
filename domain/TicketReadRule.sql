-- A ticket of this box and category, as a one-row table the read rule's conditions run on.
-- kMayRead "TicketReadRule.MayRead": int32_t(int32_t, int32_t, SqlValues)
-- fill rule: " AND Tickets.TicketCategoryID IN (SELECT TicketCategoryID FROM AgentTicketCategories WHERE AgentID = ?)"
SELECT COUNT(*) FROM (SELECT CAST(? AS INTEGER) AS TicketBoxID, CAST(? AS INTEGER) AS TicketCategoryID) Tickets
    WHERE 1 = 1{rule};
