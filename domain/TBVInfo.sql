-- row ViewRow(int32_t agent = 0, int32_t box = 0, int32_t agentBox = 0, int32_t sortField = 0,
--     int32_t type = 0, bool ascending = false, bool owned = false, bool closed = false,
--     bool state = false, bool priority = false, bool notes = false, bool ticketId = false,
--     bool messages = false, bool subject = false, bool contact = false, bool date = false,
--     bool category = false, bool owner = false, bool ticketBox = false,
--     bool useDefault = false)
-- kView "TBVInfo.View": ViewRow(int32_t)
SELECT AgentID, TicketBoxID, AgentBoxID, SortField, TicketBoxViewTypeID, SortAscending,
    ShowOwnedItems, ShowClosedItems, ShowState,ShowPriority,ShowNumNotes,ShowTicketID,
    ShowNumMsgs, ShowSubject,ShowContact,ShowDate,ShowCategory,ShowOwner,ShowTicketBox,
    UseDefault FROM TicketBoxViews WHERE TicketBoxViewID = ?;

-- The agent's default columns: the view of type 9, in the order of CTBVInfo::kShowNames.
-- row ShownRow(bool state = false, bool priority = false, bool notes = false,
--     bool ticketId = false, bool messages = false, bool subject = false, bool contact = false,
--     bool date = false, bool category = false, bool owner = false, bool ticketBox = false)
-- kDefaultColumns "TBVInfo.DefaultColumns": ShownRow(int32_t)
SELECT ShowState,ShowPriority,ShowNumNotes,ShowTicketID,ShowNumMsgs, ShowSubject,
    ShowContact,ShowDate,ShowCategory,ShowOwner,ShowTicketBox FROM TicketBoxViews
    WHERE AgentID=? AND TicketBoxViewTypeID=9;

-- kAddDefaultColumns "TBVInfo.AddDefaultColumns": void(int32_t)
INSERT INTO TicketBoxViews (AgentID,TicketBoxViewTypeID,ShowState,ShowPriority,
    ShowNumNotes,ShowTicketID,ShowNumMsgs,ShowSubject,ShowContact, ShowDate,ShowCategory,
    ShowOwner,ShowTicketBox) VALUES (?,9,1,1,1,1,1,1,1,1,1,1,1);
