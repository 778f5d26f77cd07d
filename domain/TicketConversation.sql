-- row NoteCountsRow(int32_t read = 0, int32_t all = 0)
-- kNoteCounts "TicketHistory.NoteCounts": NoteCountsRow(int32_t, int32_t, int32_t)
SELECT (SELECT COUNT(*) FROM TicketNotesRead
        INNER JOIN TicketNotes ON TicketNotesRead.TicketNoteID = TicketNotes.TicketNoteID
        INNER JOIN Tickets ON TicketNotes.TicketID = Tickets.TicketID
        WHERE (TicketNotesRead.AgentID = ?) AND (Tickets.TicketID = ?)),
    (SELECT COUNT(*) FROM TicketNotes WHERE (TicketID = ?));

-- Only notes after the read cut-off count.
-- kNoteCountsAfter "TicketHistory.NoteCountsAfter": NoteCountsRow(int32_t, int32_t, TIMESTAMP_STRUCT, int32_t, TIMESTAMP_STRUCT)
SELECT (SELECT COUNT(*) FROM TicketNotesRead
        INNER JOIN TicketNotes ON TicketNotesRead.TicketNoteID = TicketNotes.TicketNoteID
        INNER JOIN Tickets ON TicketNotes.TicketID = Tickets.TicketID
        WHERE (TicketNotesRead.AgentID = ?) AND (Tickets.TicketID = ?)
        AND (TicketNotes.DateCreated > ?)),
    (SELECT COUNT(*) FROM TicketNotes WHERE (TicketID = ?) AND (TicketNotes.DateCreated > ?));
