-- kAddView "PreferenceTicketboxes.AddView": void(int32_t, int32_t, int32_t, int32_t)
INSERT INTO TicketBoxViews (AgentID,TicketBoxID,TicketBoxViewTypeID,SortField,SortAscending)
    VALUES (?,?,?,?,1);

-- kDeleteViews "PreferenceTicketboxes.DeleteViews": void(int32_t, int32_t)
DELETE FROM TicketBoxViews WHERE AgentID=? AND TicketBoxID=?;
