-- row Folder(int32_t id = 0, std::string name)
-- kFolders "CustomTicketBoxViews.Folders": Folder(int32_t)
SELECT FolderID, Name FROM Folders WHERE AgentID = ?;

-- New folders hang under the agent's own "my tickets" view.
-- kMyTicketsView "CustomTicketBoxViews.MyTicketsView": int32_t(int32_t, int32_t)
SELECT TicketBoxViewID FROM TicketBoxViews
    WHERE (AgentID = ?) AND (TicketBoxID = 0) AND (AgentBoxID = ?) AND (TicketBoxViewTypeID = 1);

-- kNamed "CustomTicketBoxViews.Named": int32_t(int32_t, std::string)
SELECT FolderID FROM Folders WHERE AgentID = ? AND Name = ?;

-- kAdd "CustomTicketBoxViews.Add": void(std::string, int32_t, int32_t)
INSERT INTO Folders (Name, AgentID, ParentID) VALUES(?, ?, ?);

-- form kAddForm: FolderForm(std::string name @txtFolder fits Folders.Name "New folder", std::string selection)

-- form kDeleteForm: FolderForm(selection @selectID)

-- kDelete "CustomTicketBoxViews.Delete": void(int32_t, IdSpan)
-- fill ids: ?
DELETE FROM Folders WHERE AgentID = ? AND FolderID IN ({ids});
