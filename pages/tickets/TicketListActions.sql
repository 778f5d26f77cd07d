-- kSetSort "TicketListActions.SetSort": void(int32_t, bool, int32_t)
UPDATE TicketBoxViews SET SortField = ?, SortAscending = ? WHERE TicketBoxViewID = ?;

-- kMessageTicket "TicketListActions.MessageTicket": int32_t(int32_t)
SELECT TicketID FROM InboundMessages WHERE (InboundMessageID = ?);

-- The oldest waiting tickets of a box that the agent may read ({readable}).
-- kOldest "TicketListActions.Oldest": int32_t(int32_t, SqlValues)
-- fill top: 1
-- fill readable:
SELECT TOP {top} TicketID FROM Tickets WHERE TicketBoxID=? AND IsDeleted=0 AND TicketStateID > 1
    AND OwnerID=0 AND LockedBy=0{readable} ORDER BY OpenTimeStamp;

-- Read marks of inbound messages and of notes: the ticket's items, those after a cut-off, one
-- agent's mark of an item, and setting or clearing it.
-- kMessages "TicketListActions.Messages": int32_t(int32_t)
SELECT InboundMessages.InboundMessageID FROM InboundMessages
    INNER JOIN Tickets ON InboundMessages.TicketID = Tickets.TicketID
    WHERE (InboundMessages.IsDeleted = 0) AND (Tickets.TicketID = ?);

-- kMessagesSince "TicketListActions.MessagesSince": int32_t(int32_t, TIMESTAMP_STRUCT)
SELECT InboundMessages.InboundMessageID FROM InboundMessages
    INNER JOIN Tickets ON InboundMessages.TicketID = Tickets.TicketID
    WHERE (InboundMessages.IsDeleted = 0) AND (Tickets.TicketID = ?)
    AND (InboundMessages.DateReceived > ?);

-- kNotes "TicketListActions.Notes": int32_t(int32_t)
SELECT TicketNotes.TicketNoteID FROM TicketNotes
    INNER JOIN Tickets ON TicketNotes.TicketID = Tickets.TicketID WHERE (Tickets.TicketID = ?);

-- kNotesSince "TicketListActions.NotesSince": int32_t(int32_t, TIMESTAMP_STRUCT)
SELECT TicketNotes.TicketNoteID FROM TicketNotes
    INNER JOIN Tickets ON TicketNotes.TicketID = Tickets.TicketID
    WHERE (Tickets.TicketID = ?) AND (TicketNotes.DateCreated > ?);


-- form kSortForm: SortForm(std::string sortBy @url:SortBy, bool ascending = false @url:SortAscending)

-- form kOldestForm: OldestForm(int wanted = 0 @SelectID)

-- The posted form's values win over the URL's.
-- form kReadMarkForm: ReadMarkForm(int ticketId = 0 @ticketID|url:ticketID?,
--     int read = 0 @action|url:action?)
