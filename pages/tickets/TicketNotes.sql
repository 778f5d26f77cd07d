-- kTicketOfMessage "TicketNotes.TicketOfMessage": int32_t(int32_t)
SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID = ?;

-- form kNoteForm: PostedNote(std::string text @NOTE, int voip = 0 @IsVoipNote, std::string start,
--     std::string stop, int contact = 0, int beenRead = 1, std::string selection)

-- form kCallForm: PostedNote(start @timestart?, stop @timestop?)

-- form kReadForm: PostedNote(beenRead @beenread?)

-- form kDeleteForm: PostedNote(selection @selectId)

-- A value the page is given in several places is the URL's, else the posted XML form's (the
-- note form posts the note's id in both).
-- The ticket: its id, else the first of the posted list.
-- form kTicketForm: TicketForm(std::string ticket @url:TICKETID|url:TICKET|TICKETID?)

-- form kPageForm: PageForm(std::optional<std::string> selected @url:SELECTID|SELECTID?,
--     std::optional<std::string> action @action?, std::string type @url:type|type?)

-- form kContactForm: ContactForm(int contact = 0 @url:ContactID|ContactID?)
-- The contact a shown note names, if the URL picks another.
-- form kShownContactForm: ShownContactForm(std::optional<int> contact @url:ContactID?)

-- form kViewForm: ViewForm(int edit = 0 @url:EDIT?)

-- form kMessageForm: MessageForm(int message = 0 @url:OMSG|OMSG?)

-- kNote "TicketNotes.Note": CTicketNotes::Note_t(int32_t)
SELECT (SELECT COUNT(*) FROM NoteAttachments WHERE
    NoteAttachments.NoteID=TicketNotes.TicketNoteID AND
    NoteAttachments.NoteTypeID=1),TicketID,AgentID,DateCreated,IsVoipNote,StartTime,StopTime,ElapsedTime,ContactID,Note
    FROM TicketNotes WHERE TicketNoteID=?;

-- kNotesOf "TicketNotes.NotesOf": CTicketNotes::ListedNote_t(int32_t)
SELECT TicketNoteID, (SELECT COUNT(1) FROM NoteAttachments WHERE NoteID=TicketNoteID AND
    NoteTypeID=1), DateCreated, AgentID, IsVoipNote, Note FROM TicketNotes WHERE TicketID = ? ORDER
    BY DateCreated DESC;
