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

-- Every message of the ticket, oldest first. Its slots pick the inbound date and live or deleted
-- messages, both from fixed texts.
-- kMessages "TicketHistory.Messages": domain::CTicketConversation::Message(int32_t, int32_t)
-- fill inboundDate: DateReceived
-- fill deleted: IsDeleted=0
SELECT InboundMessageID,1,Subject,EmailFrom,PriorityID,0,ReplyToMsgID,ReplyToIDIsInbound,ContactID,0,0,
    {inboundDate} as Date,(SELECT COUNT(*) InboundMessageID FROM InboundMessageAttachments
    WHERE InboundMessageID = I.InboundMessageID) FROM InboundMessages as I
    WHERE TicketID=? AND {deleted}
UNION SELECT OutboundMessageID,0,Subject,EmailFrom,PriorityID,AgentID,ReplyToMsgID,ReplyToIDIsInbound,0,
    OutboundMessageTypeID,OutboundMessageStateID,EmailDateTime as Date,(SELECT COUNT(*) OutboundMessageID
    FROM OutboundMessageAttachments WHERE OutboundMessageID = O.OutboundMessageID)
    FROM OutboundMessages as O WHERE TicketID=? AND {deleted} ORDER BY Date;
