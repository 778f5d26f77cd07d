-- kMarkAutoReplied "TicketBulk.MarkAutoReplied": void(int32_t)
UPDATE Tickets SET AutoReplied=1 WHERE TicketBoxID=?;

-- kMoveToDefault "TicketBulk.MoveToDefault": void(int32_t)
UPDATE Tickets SET TicketBoxID=1 WHERE TicketBoxID=?;

-- kDeleteToDefault "TicketBulk.DeleteToDefault": void(int32_t)
UPDATE Tickets SET IsDeleted=1, TicketBoxID=1 WHERE TicketBoxID=?;

-- kOutOfFolders "TicketBulk.OutOfFolders": void(int32_t, IdSpan)
-- fill ids: ?
UPDATE Tickets SET FolderID = 0 WHERE OwnerID = ? AND FolderID IN ({ids});
