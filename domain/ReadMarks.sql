-- kMessageMark "ReadMarks.Message": int32_t(int32_t, int32_t)
SELECT InboundMessageReadID FROM InboundMessageRead WHERE InboundMessageID = ? AND AgentID = ?;

-- kAddMessageMark "ReadMarks.AddMessage": void(int32_t, int32_t)
INSERT INTO InboundMessageRead (InboundMessageID, AgentID) VALUES (?, ?);

-- kRemoveMessageMark "ReadMarks.RemoveMessage": void(int32_t, int32_t)
DELETE FROM InboundMessageRead WHERE InboundMessageID = ? AND AgentID = ?;

-- kNoteMark "ReadMarks.Note": int32_t(int32_t, int32_t)
SELECT TicketNotesReadID FROM TicketNotesRead WHERE TicketNoteID = ? AND AgentID = ?;

-- kAddNoteMark "ReadMarks.AddNote": void(int32_t, int32_t)
INSERT INTO TicketNotesRead (TicketNoteID, AgentID) VALUES (?, ?);

-- kRemoveNoteMark "ReadMarks.RemoveNote": void(int32_t, int32_t)
DELETE FROM TicketNotesRead WHERE TicketNoteID = ? AND AgentID = ?;
