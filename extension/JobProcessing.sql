-- The agent's My Tickets view, the start page after login.
-- kMyTicketsView "JobProcessing.MyTicketsView": int32_t(int32_t, int32_t)
SELECT TicketBoxViewID FROM TicketBoxViews WHERE AgentID=? AND AgentBoxID=? AND
    TicketBoxViewTypeID=1;

-- kMarkLoggedIn "JobProcessing.MarkLoggedIn": void(int32_t)
UPDATE Agents SET HasLoggedIn=1 WHERE AgentID=?;
