-- row ContactNoteOwner(int32_t contactId = 0, int32_t agentId = 0)
-- kOwner "ContactNote.Owner": ContactNoteOwner(int32_t)
SELECT ContactID, AgentID FROM ContactNotes WHERE ContactNoteID=?;

-- kInsert "ContactNote.Insert": void(int32_t, int32_t, std::optional<TIMESTAMP_STRUCT>, std::string, bool, std::optional<TIMESTAMP_STRUCT>, std::optional<TIMESTAMP_STRUCT>, std::string, std::string)
INSERT INTO ContactNotes (ContactID, AgentID, DateCreated, Note, IsVoipNote, StartTime, StopTime,
    ElapsedTime, Subject) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);

-- A save stamps its time and its duration too.
-- kUpdate "ContactNote.Update": void(int32_t, int32_t, std::string, bool, std::optional<TIMESTAMP_STRUCT>, std::optional<TIMESTAMP_STRUCT>, std::string, std::string, std::optional<TIMESTAMP_STRUCT>, int32_t)
UPDATE ContactNotes SET ContactID=?, AgentID=?, Note=?, IsVoipNote=?, StartTime=?, StopTime=?,
    ElapsedTime=?, Subject=?, DateCreated=? WHERE ContactNoteID=?;

-- kDelete "ContactNote.Delete": void(int32_t)
DELETE FROM ContactNotes WHERE ContactNoteID=?;
