-- kFolderParent "TicketList.FolderParent": int32_t(int32_t, int32_t)
SELECT ParentID FROM Folders WHERE (FolderID = ?) AND (AgentID = ?);

-- kMyTicketsView "TicketList.MyTicketsView": int32_t(int32_t, int32_t, int32_t)
SELECT TicketBoxViewID FROM TicketBoxViews
    WHERE AgentID=? AND AgentBoxID=? AND TicketBoxViewTypeID=?;

-- kRequireGetOldest "TicketList.RequireGetOldest": unsigned char(int32_t)
SELECT RequireGetOldest FROM TicketBoxes WHERE TicketBoxID = ?;

-- row CustomColumnRow(int32_t id = 0, std::string name)
-- kCustomColumns "TicketList.CustomColumns": CustomColumnRow(int32_t)
SELECT TicketFields.TicketFieldID,TicketFields.Description FROM TicketFields
    INNER JOIN TicketFieldViews ON TicketFields.TicketFieldID=TicketFieldViews.TicketFieldID
    WHERE TicketFieldViews.TicketBoxViewID=? AND TicketFieldViews.ShowField=1;

-- kFolderName "TicketList.FolderName": std::string(int32_t)
SELECT Folders.Name FROM Folders WHERE Folders.FolderID = ?;

-- The ids of a view in its order, the whole view or one window of it; a sort by a count reads
-- the count as well ({count}).
-- row CountedId(int32_t id = 0, int32_t count = 0)
-- row ListRow(int32_t id = 0, std::string subject, std::string contacts, std::optional<TIMESTAMP_STRUCT> listDate, int32_t priority = 0, int32_t state = 0, int32_t owner = 0, int32_t lockedBy = 0, int32_t box = 0, bool useTickler = false, int32_t category = 0, int32_t msgCount = 0, int32_t noteCount = 0, int32_t unreadMode = 0, int32_t unreadMessages = 0, int32_t unreadNotes = 0)
-- The custom fields of the whole page in one statement rather than one per row; by key within
-- a ticket, the order each ticket's own look-up gave.
-- row FieldValueRow(int32_t ticket = 0, int32_t field = 0, std::string value)
