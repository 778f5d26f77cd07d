-- The agent's own approvals (10) and notes (11) views, made when missing.
-- kAddApprovalsView "TicketBoxView.AddApprovalsView": void(int32_t, int32_t)
INSERT INTO TicketBoxViews (AgentID,AgentBoxID,TicketBoxViewTypeID,SortField,SortAscending)
    VALUES (?,?,10,2,1);

-- kAddNotesView "TicketBoxView.AddNotesView": void(int32_t, int32_t)
INSERT INTO TicketBoxViews (AgentID,AgentBoxID,TicketBoxViewTypeID,SortField,SortAscending)
    VALUES (?,?,11,2,1);
