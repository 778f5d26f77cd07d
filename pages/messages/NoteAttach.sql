-- kContactNotes "NoteAttach.ContactNotes": int32_t(int32_t)
SELECT COUNT(*) FROM ContactNotes WHERE ContactNoteID=?;

-- kLinkToNote "NoteAttach.Link": void(int32_t, int32_t, int32_t)
INSERT INTO NoteAttachments (AttachmentID,NoteID,NoteTypeID) VALUES (?,?,?);

-- kUnlinkFromNote "NoteAttach.Unlink": void(int32_t, int32_t, int32_t)
DELETE FROM NoteAttachments WHERE NoteID=? AND NoteTypeID=? AND AttachmentID=?;

-- form kOwnerForm: OwnerForm(int noteId = 0 @url:noteid, int noteType = 0 @url:notetype)
