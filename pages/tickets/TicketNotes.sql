-- kTicketOfMessage "TicketNotes.TicketOfMessage": int32_t(int32_t)
SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID = ?;

-- form kNoteForm: PostedNote(std::string text @NOTE, int voip = 0 @IsVoipNote, std::string start,
--     std::string stop, int contact = 0, int beenRead = 1, std::string selection)

-- form kCallForm: PostedNote(start @timestart?, stop @timestop?)

-- form kReadForm: PostedNote(beenRead @beenread?)

-- form kDeleteForm: PostedNote(selection @selectId)

-- form kTicketForm: TicketForm(std::optional<int> urlTicketId @url:TICKETID?,
--     std::optional<int> urlTicket @url:TICKET?, std::optional<std::string> formTicketId @TICKETID?)

-- form kPageForm: PageForm(std::optional<std::string> formSelected @SELECTID?,
--     std::optional<std::string> urlSelected @url:SELECTID?, std::optional<std::string> action @action?,
--     std::optional<std::string> formType @type?, std::string urlType @url:type?)

-- form kContactForm: ContactForm(std::optional<int> formContact @ContactID?,
--     std::optional<int> urlContact @url:ContactID?)

-- form kViewForm: ViewForm(int edit = 0 @url:EDIT?)

-- form kMessageForm: MessageForm(std::optional<int> urlMessage @url:OMSG?,
--     std::optional<int> formMessage @OMSG?)

-- kNote "TicketNotes.Note": CTicketNotes::Note_t(int32_t)
SELECT (SELECT COUNT(*) FROM NoteAttachments WHERE
    NoteAttachments.NoteID=TicketNotes.TicketNoteID AND
    NoteAttachments.NoteTypeID=1),TicketID,AgentID,DateCreated,IsVoipNote,StartTime,StopTime,ElapsedTime,ContactID,Note
    FROM TicketNotes WHERE TicketNoteID=?;

-- kNotesOf "TicketNotes.NotesOf": CTicketNotes::ListedNote_t(int32_t)
SELECT TicketNoteID, (SELECT COUNT(1) FROM NoteAttachments WHERE NoteID=TicketNoteID AND
    NoteTypeID=1), DateCreated, AgentID, IsVoipNote, Note FROM TicketNotes WHERE TicketID = ? ORDER
    BY DateCreated DESC;
