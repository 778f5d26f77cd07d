-- kParameter "TicketNotes.Parameter": std::string(int32_t)
SELECT DataValue FROM ServerParameters WHERE ServerParameterID=?;

-- A call's times are stored only when both are known; otherwise the row keeps none (new) or
-- those it had (changed).
-- kAddTimed "TicketNotes.AddTimed": void(int32_t, int32_t, std::string, std::optional<TIMESTAMP_STRUCT>, bool, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, std::string, int32_t)
INSERT INTO TicketNotes (TicketID,AgentID,Note,DateCreated,IsVoipNote,StartTime,StopTime,ElapsedTime,ContactID)
    VALUES (?,?,?,?,?,?,?,?,?);

-- kAdd "TicketNotes.Add": void(int32_t, int32_t, std::string, std::optional<TIMESTAMP_STRUCT>, bool, std::string, int32_t)
INSERT INTO TicketNotes (TicketID,AgentID,Note,DateCreated,IsVoipNote,ElapsedTime,ContactID)
    VALUES (?,?,?,?,?,?,?);

-- kChangeTimed "TicketNotes.ChangeTimed": void(int32_t, int32_t, std::string, bool, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, std::string, int32_t)
UPDATE TicketNotes SET TicketID=?,AgentID=?,Note=?,IsVoipNote=?,StartTime=?,StopTime=?,ElapsedTime=?
    WHERE TicketNoteID=?;

-- kChange "TicketNotes.Change": void(int32_t, int32_t, std::string, bool, int32_t)
UPDATE TicketNotes SET TicketID=?,AgentID=?,Note=?,IsVoipNote=? WHERE TicketNoteID=?;

-- kDeleteMarks "TicketNotes.DeleteMarks": void(int32_t)
DELETE FROM TicketNotesRead WHERE TicketNoteID = ?;

-- kDelete "TicketNotes.Delete": void(int32_t)
DELETE FROM TicketNotes WHERE TicketNoteID=?;

-- kTicketOf "TicketNotes.TicketOf": int32_t(int32_t)
SELECT TicketID FROM TicketNotes WHERE (TicketNoteID = ?);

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
