-- row NoteOwner(int32_t ticketId = 0, int32_t agentId = 0)
-- kOwner "TicketNote.Owner": NoteOwner(int32_t)
SELECT TicketID, AgentID FROM TicketNotes WHERE TicketNoteID=?;

-- kAddTimed "TicketNote.AddTimed": void(int32_t, int32_t, std::string, std::optional<TIMESTAMP_STRUCT>, bool, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, std::string, int32_t)
INSERT INTO TicketNotes (TicketID,AgentID,Note,DateCreated,IsVoipNote,StartTime,StopTime,ElapsedTime,ContactID)
    VALUES (?,?,?,?,?,?,?,?,?);

-- kAdd "TicketNote.Add": void(int32_t, int32_t, std::string, std::optional<TIMESTAMP_STRUCT>, bool, std::string, int32_t)
INSERT INTO TicketNotes (TicketID,AgentID,Note,DateCreated,IsVoipNote,ElapsedTime,ContactID)
    VALUES (?,?,?,?,?,?,?);

-- kChangeTimed "TicketNote.ChangeTimed": void(int32_t, std::string, bool, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, std::string, int32_t)
UPDATE TicketNotes SET AgentID=?,Note=?,IsVoipNote=?,StartTime=?,StopTime=?,ElapsedTime=?
    WHERE TicketNoteID=?;

-- kChange "TicketNote.Change": void(int32_t, std::string, bool, int32_t)
UPDATE TicketNotes SET AgentID=?,Note=?,IsVoipNote=? WHERE TicketNoteID=?;

-- kDeleteMarks "TicketNote.DeleteMarks": void(int32_t)
DELETE FROM TicketNotesRead WHERE TicketNoteID = ?;

-- kDelete "TicketNote.Delete": void(int32_t)
DELETE FROM TicketNotes WHERE TicketNoteID=?;
