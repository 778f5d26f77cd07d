-- kMessageRead "TicketHistory.MessageRead": int32_t(int32_t, int32_t)
SELECT InboundMessageReadID FROM InboundMessageRead WHERE (InboundMessageID = ?) AND (AgentID = ?);

-- form kHistoryForm: HistoryForm(int showTicketDetails = 0 @url:ShowTicketDetails?,
--     int threaded = 0 @url:Threaded?, int showBodies = 0 @url:ShowBodies?,
--     int isDeleted = 0 @url:IsDeleted?, int maxMsgThreads = 0 @url:MaxMsgThreads?,
--     int maxNoteThreads = 0 @url:MaxNoteThreads?)

-- Every message of the ticket, inbound and outbound, in the order of their dates, {inboundDate}
-- the date of an inbound one. The ticket's deleted messages are shown apart ({deleted} 1).
-- kMessages "TicketHistory.Messages": CTicketHistory::MsgRow(int32_t, int32_t)
-- fill inboundDate: DateReceived
-- fill deleted: 0
SELECT InboundMessageID,1,Subject,EmailFrom,PriorityID,0,ReplyToMsgID,ReplyToIDIsInbound,
    ContactID,0,0,{inboundDate} as Date,
    (SELECT COUNT(*) InboundMessageID FROM InboundMessageAttachments
        WHERE InboundMessageID = I.InboundMessageID)
    FROM InboundMessages as I WHERE TicketID=? AND IsDeleted={deleted}
UNION SELECT OutboundMessageID,0,Subject,EmailFrom,PriorityID,AgentID,ReplyToMsgID,
    ReplyToIDIsInbound,0,OutboundMessageTypeID,OutboundMessageStateID,EmailDateTime as Date,
    (SELECT COUNT(*) OutboundMessageID FROM OutboundMessageAttachments
        WHERE OutboundMessageID = O.OutboundMessageID)
    FROM OutboundMessages as O WHERE TicketID=? AND IsDeleted={deleted} ORDER BY Date;

-- row NoteCounts(int32_t read = 0, int32_t all = 0)
-- kNoteCounts "TicketHistory.NoteCounts": NoteCounts(int32_t, int32_t, int32_t)
SELECT (SELECT COUNT(*) FROM TicketNotesRead
        INNER JOIN TicketNotes ON TicketNotesRead.TicketNoteID = TicketNotes.TicketNoteID
        INNER JOIN Tickets ON TicketNotes.TicketID = Tickets.TicketID
        WHERE (TicketNotesRead.AgentID = ?) AND (Tickets.TicketID = ?)),
    (SELECT COUNT(*) FROM TicketNotes WHERE (TicketID = ?));

-- Only notes after the read cut-off count.
-- kNoteCountsAfter "TicketHistory.NoteCountsAfter": NoteCounts(int32_t, int32_t, TIMESTAMP_STRUCT, int32_t, TIMESTAMP_STRUCT)
SELECT (SELECT COUNT(*) FROM TicketNotesRead
        INNER JOIN TicketNotes ON TicketNotesRead.TicketNoteID = TicketNotes.TicketNoteID
        INNER JOIN Tickets ON TicketNotes.TicketID = Tickets.TicketID
        WHERE (TicketNotesRead.AgentID = ?) AND (Tickets.TicketID = ?)
        AND (TicketNotes.DateCreated > ?)),
    (SELECT COUNT(*) FROM TicketNotes WHERE (TicketID = ?) AND (TicketNotes.DateCreated > ?));
