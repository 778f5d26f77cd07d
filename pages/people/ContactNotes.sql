-- kUnlinkAttachments "ContactNotes.UnlinkAttachments": void(int32_t, int32_t)
DELETE FROM NoteAttachments WHERE NoteID=? AND NoteTypeID=?;

-- kDeleteAttachment "ContactNotes.DeleteAttachment": void(int32_t)
DELETE FROM Attachments WHERE AttachmentID=?;

-- kDelete "ContactNotes.Delete": void(int32_t)
DELETE FROM ContactNotes WHERE ContactNoteID=?;

-- kViewAgentBox "ContactNotes.ViewAgentBox": int32_t(int32_t)
SELECT AgentBoxID FROM TicketBoxViews WHERE TicketBoxViewID = ?;
