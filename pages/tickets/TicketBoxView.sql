-- The agent's own approvals (10) and notes (11) views, made when missing.
-- kAddApprovalsView "TicketBoxView.AddApprovalsView": void(int32_t, int32_t)
INSERT INTO TicketBoxViews (AgentID,AgentBoxID,TicketBoxViewTypeID,SortField,SortAscending)
    VALUES (?,?,10,2,1);

-- kAddNotesView "TicketBoxView.AddNotesView": void(int32_t, int32_t)
INSERT INTO TicketBoxViews (AgentID,AgentBoxID,TicketBoxViewTypeID,SortField,SortAscending)
    VALUES (?,?,11,2,1);

-- The agent's views of agent boxes, box by box.
-- kAgentViews "TicketBoxView.AgentViews": CTicketBoxView::AgentViewRow(int32_t)
SELECT TicketBoxViewID, AgentBoxID, TicketBoxViewTypeID, ShowClosedItems FROM TicketBoxViews
    INNER JOIN Agents ON TicketBoxViews.AgentBoxID = Agents.AgentID
    WHERE TicketBoxViews.AgentID = ?
    ORDER BY Agents.Name, Agents.AgentID, TicketBoxViews.TicketBoxViewTypeID;

-- An agent's alerts and those of them not viewed; {readable} leaves out alerts about tickets
-- the reader may not read (ReadableAlerts).
-- row AlertCount(int32_t count = 0, int32_t unviewed = 0)
-- kAlertCounts "TicketBoxView.AlertCounts": AlertCount(int32_t, SqlValues)
-- fill readable: AND AlertMsgs.TicketID <= 0
SELECT COUNT(*), CAST(COALESCE(SUM(CASE WHEN Viewed=0 THEN 1 ELSE 0 END), 0) AS INT)
    FROM AlertMsgs WHERE AgentID=? {readable};

-- row FolderRow(int32_t id = 0, std::string name, int32_t type = 0, int32_t agentBox = 0, bool showClosed = false)
-- kFolders "TicketBoxView.Folders": FolderRow(int32_t)
SELECT Folders.FolderID, Folders.Name, TicketBoxViews.TicketBoxViewTypeID,
    TicketBoxViews.AgentBoxID, TicketBoxViews.ShowClosedItems FROM Folders
    INNER JOIN TicketBoxViews ON Folders.ParentID = TicketBoxViews.TicketBoxViewID
    WHERE (Folders.AgentID = ?);

-- The tickets of each box the agent may read ({readable}, domain/TicketReadRule.h).
-- row PublicRow(int32_t viewId = 0, int32_t boxId = 0, unsigned char watermark = 0, bool showOwned = false, bool showClosed = false, int32_t unreadMode = 0, int32_t count = 0)
-- kPublicViews "TicketBoxView.PublicViews": PublicRow(SqlValues, int32_t)
-- fill readable:
SELECT TicketBoxViewID, TBV.TicketBoxID, WaterMarkStatus, ShowOwnedItems, ShowClosedItems,
    UnreadMode, (SELECT COUNT(*) FROM Tickets WHERE Tickets.TicketBoxID=TBV.TicketBoxID
        AND IsDeleted=0 AND TicketStateID>(1-ShowClosedItems)
        AND (ShowOwnedItems=1 OR OwnerID=0){readable})
    FROM TicketBoxViews TBV INNER JOIN TicketBoxes TB ON TBV.TicketBoxID = TB.TicketBoxID
    WHERE TBV.AgentID=? ORDER BY TB.Name;

-- The unread tickets of a folder and of a box that the agent may read; {unread} is
-- UnreadTicketCondition, {open} 0 with closed tickets and 1 without, {owned} kUnownedOnly or
-- nothing.
-- kFolderUnread "TicketBoxView.FolderUnread": int32_t(int32_t, int32_t, SqlValues, SqlValues)
-- fill open: 1
-- fill readable:
-- fill unread: Tickets.TicketID > 0
SELECT COUNT(*) FROM Tickets WHERE OwnerID=? AND FolderID=? AND IsDeleted=0
    AND TicketStateID > {open}{readable} AND {unread};

-- kBoxUnread "TicketBoxView.BoxUnread": int32_t(int32_t, SqlValues, SqlValues)
-- fill open: 1
-- fill owned:
-- fill readable:
-- fill unread: Tickets.TicketID > 0
SELECT COUNT(*) FROM Tickets WHERE Tickets.TicketBoxID=? AND Tickets.IsDeleted=0
    AND Tickets.TicketStateID > {open}{owned}{readable} AND {unread};

-- piece kUnownedOnly: " AND Tickets.OwnerID=0"
