-- kInsert "TicketHistory.Insert": void(int32_t, TIMESTAMP_STRUCT, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
INSERT INTO TicketHistory (TicketID,DateTime,AgentID,TicketActionID,ID1,ID2,TicketStateID,
    TicketBoxID,OwnerID,PriorityID,TicketCategoryID) VALUES (?,?,?,?,?,?,?,?,?,?,?);
