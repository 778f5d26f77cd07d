-- kAddView "PreferenceTicketboxes.AddView": void(int32_t, int32_t, int32_t, int32_t)
INSERT INTO TicketBoxViews (AgentID,TicketBoxID,TicketBoxViewTypeID,SortField,SortAscending)
    VALUES (?,?,?,?,1);

-- kDeleteViews "PreferenceTicketboxes.DeleteViews": void(int32_t, int32_t)
DELETE FROM TicketBoxViews WHERE AgentID=? AND TicketBoxID=?;

-- kBoxes "PreferenceTicketboxes.Boxes": CPrefTicketBoxRow(int32_t)
SELECT TicketBoxID, Name, Description,(SELECT COUNT(*) FROM Ticketboxviews WHERE TicketBoxID =
    TicketBoxes.TicketBoxID AND AgentID=?),(SELECT COUNT(*) FROM Tickets WHERE IsDeleted=0 AND
    TicketStateID > 1 AND OwnerID=0 AND TicketBoxID = TicketBoxes.TicketBoxID) FROM TicketBoxes
    ORDER BY Name;

-- kWatchedBoxes "PreferenceTicketboxes.Watched": CSubscriptionPage::WatchedBox(int32_t)
SELECT DISTINCT TicketBoxViews.TicketBoxID, TicketBoxes.Name FROM TicketBoxViews INNER JOIN
    TicketBoxes ON TicketBoxViews.TicketBoxID = TicketBoxes.TicketBoxID WHERE TicketBoxViews.AgentID
    = ? AND TicketBoxViews.TicketBoxID <> 0 ORDER BY TicketBoxes.Name;
