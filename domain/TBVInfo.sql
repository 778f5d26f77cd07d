-- The view's row, read with what the list needs next: whether the view's box hands out its
-- oldest tickets first, and the viewer's default columns (his view of type 9, in the order of
-- CTBVInfo::kShowNames; the id is 0 when he has none) when the view uses them. A list page
-- starts with one round trip rather than three.
-- row ViewRow(int32_t agent = 0, int32_t box = 0, int32_t agentBox = 0, int32_t sortField = 0,
--     int32_t type = 0, bool ascending = false, bool owned = false, bool closed = false,
--     bool state = false, bool priority = false, bool notes = false, bool ticketId = false,
--     bool messages = false, bool subject = false, bool contact = false, bool date = false,
--     bool category = false, bool owner = false, bool ticketBox = false,
--     bool useDefault = false, bool requireGetOldest = false, int32_t defaults = 0,
--     bool defaultState = false, bool defaultPriority = false, bool defaultNotes = false,
--     bool defaultTicketId = false, bool defaultMessages = false, bool defaultSubject = false,
--     bool defaultContact = false, bool defaultDate = false, bool defaultCategory = false,
--     bool defaultOwner = false, bool defaultTicketBox = false)
-- kView "TBVInfo.View": ViewRow(int32_t, int32_t)
SELECT V.AgentID, V.TicketBoxID, V.AgentBoxID, V.SortField, V.TicketBoxViewTypeID,
    V.SortAscending, V.ShowOwnedItems, V.ShowClosedItems, V.ShowState, V.ShowPriority,
    V.ShowNumNotes, V.ShowTicketID, V.ShowNumMsgs, V.ShowSubject, V.ShowContact, V.ShowDate,
    V.ShowCategory, V.ShowOwner, V.ShowTicketBox, V.UseDefault,
    COALESCE(B.RequireGetOldest, 0), COALESCE(D.TicketBoxViewID, 0),
    COALESCE(D.ShowState, 0), COALESCE(D.ShowPriority, 0), COALESCE(D.ShowNumNotes, 0),
    COALESCE(D.ShowTicketID, 0), COALESCE(D.ShowNumMsgs, 0), COALESCE(D.ShowSubject, 0),
    COALESCE(D.ShowContact, 0), COALESCE(D.ShowDate, 0), COALESCE(D.ShowCategory, 0),
    COALESCE(D.ShowOwner, 0), COALESCE(D.ShowTicketBox, 0)
    FROM TicketBoxViews V
    LEFT JOIN TicketBoxes B ON B.TicketBoxID = V.TicketBoxID
    LEFT JOIN TicketBoxViews D ON V.UseDefault <> 0 AND D.AgentID = ?
        AND D.TicketBoxViewTypeID = 9
    WHERE V.TicketBoxViewID = ?;
