-- The notes the agent has read (a note marked twice is still one) and all notes of the ticket.
-- row NoteCountsRow(int32_t read = 0, int32_t all = 0)
-- kNoteCounts "TicketHistory.NoteCounts": NoteCountsRow(int32_t, int32_t, int32_t)
SELECT (SELECT COUNT(*) FROM TicketNotes WHERE (TicketID = ?) AND EXISTS (SELECT 1
        FROM TicketNotesRead WHERE TicketNotesRead.TicketNoteID = TicketNotes.TicketNoteID
        AND TicketNotesRead.AgentID = ?)),
    (SELECT COUNT(*) FROM TicketNotes WHERE (TicketID = ?));

-- Only notes after the read cut-off count.
-- kNoteCountsAfter "TicketHistory.NoteCountsAfter": NoteCountsRow(int32_t, TIMESTAMP_STRUCT, int32_t, int32_t, TIMESTAMP_STRUCT)
SELECT (SELECT COUNT(*) FROM TicketNotes WHERE (TicketID = ?) AND (DateCreated > ?)
        AND EXISTS (SELECT 1 FROM TicketNotesRead
        WHERE TicketNotesRead.TicketNoteID = TicketNotes.TicketNoteID
        AND TicketNotesRead.AgentID = ?)),
    (SELECT COUNT(*) FROM TicketNotes WHERE (TicketID = ?) AND (TicketNotes.DateCreated > ?));
