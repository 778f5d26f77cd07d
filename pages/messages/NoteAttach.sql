-- kContactNotes "NoteAttach.ContactNotes": int32_t(int32_t)
SELECT COUNT(*) FROM ContactNotes WHERE ContactNoteID=?;
