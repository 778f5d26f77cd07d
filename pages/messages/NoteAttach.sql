-- kContactNotes "NoteAttach.ContactNotes": int32_t(int32_t)
SELECT COUNT(*) FROM ContactNotes WHERE ContactNoteID=?;

-- form kOwnerForm: OwnerForm(int noteId = 0 @url:noteid, int noteType = 0 @url:notetype)
