-- kInsert "TicketHistory.Insert": void(int32_t, TIMESTAMP_STRUCT, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
INSERT INTO TicketHistory (TicketID,DateTime,AgentID,TicketActionID,ID1,ID2,TicketStateID,
    TicketBoxID,OwnerID,PriorityID,TicketCategoryID) VALUES (?,?,?,?,?,?,?,?,?,?,?);

-- The rows telling that a message went into an archive: the action, then the archive's id,
-- which stands where the agent's would.
-- kDeleteArchived "TicketHistory.DeleteArchived": void(int32_t, int32_t)
DELETE FROM TicketHistory WHERE TicketActionID=? AND AgentID=?;
