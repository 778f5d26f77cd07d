-- limit kSubjectLimit: ContactNotes.Subject "Subject"

-- kViewAgentBox "ContactNotes.ViewAgentBox": int32_t(int32_t)
SELECT AgentBoxID FROM TicketBoxViews WHERE TicketBoxViewID = ?;

-- The list of notes, the attributes of a "ContactNote" in their order; the page adds the date.
-- row ListRow(int32_t id = 0 @ContactNoteID, int32_t attachments = 0 @NumAttach, bool phone = false @IsPhone, std::string subject @Subject, int32_t author = 0 @ContactAgentID, std::optional<TIMESTAMP_STRUCT> created)
-- kOfContact "ContactNotes.OfContact": ListRow(int32_t)
SELECT ContactNoteID, (SELECT COUNT(1) FROM NoteAttachments WHERE NoteID=ContactNoteID AND NoteTypeID=2),
    IsVoipNote, Subject, AgentID, DateCreated FROM ContactNotes WHERE ContactID = ? ORDER BY DateCreated;

-- Notes without a contact: those of the view's agent box, or the agent's own.
-- kOfAgent "ContactNotes.OfAgent": ListRow(int32_t)
SELECT ContactNoteID, (SELECT COUNT(1) FROM NoteAttachments WHERE NoteID=ContactNoteID AND NoteTypeID=2),
    IsVoipNote, Subject, AgentID, DateCreated FROM ContactNotes WHERE ContactID = 0 AND AgentID = ?
    ORDER BY DateCreated;

-- kNote "ContactNotes.Note": ContactNote(int32_t)
SELECT (SELECT COUNT(*) FROM NoteAttachments WHERE NoteAttachments.NoteID=ContactNotes.ContactNoteID
    AND NoteAttachments.NoteTypeID=2), ContactID, AgentID, DateCreated, IsVoipNote, StartTime, StopTime,
    ElapsedTime, Subject, Note FROM ContactNotes WHERE ContactNoteID=?;

-- One attachment of a note, as the attachment lists show it.
-- row NoteAttachment(int32_t id = 0, std::string location, std::string fileName, int32_t size = 0, int32_t state = 0, std::string virusName)
-- kAttachments "ContactNotes.Attachments": NoteAttachment(int32_t, int32_t)
SELECT A.AttachmentID,AttachmentLocation,FileName,FileSize,VirusScanStateID,VirusName
    FROM Attachments as A INNER JOIN NoteAttachments as N on A.AttachmentID = N.AttachmentID
    WHERE NoteID=? AND NoteTypeID=? ORDER BY FileName;

-- The page's target: a box view, else a contact (the URL's, the XML form's or the plain form's,
-- which must then name it); the agent's box; the action, the plain form's first.
-- form kTargetForm: TargetForm(std::optional<int> view @url:TICKETBOXVIEW?,
--     std::optional<int> urlContact @url:CONTACTID?, std::optional<int> xmlContact @CONTACTID?,
--     std::optional<int> agentBox @form:AGENTBOXID?, std::optional<std::string> formAction @form:action?,
--     std::optional<std::string> xmlAction @action?, std::optional<std::string> urlAction @url:action?)
-- form kPostedContactField: PostedContactField(int id = 0 @form:CONTACTID)

-- form kSelectionForm: SelectionForm(std::optional<std::string> url @url:selectId?,
--     std::optional<std::string> xml @selectId?, std::optional<std::string> form @form:selectId?)

-- A phone note: the URL's or the plain form's switch, else the XML form's, which must give it.
-- form kPhoneForm: PhoneForm(std::optional<int> url @url:IsPhone?, std::optional<int> form @form:IsPhone?)
-- form kXmlPhoneField: XmlPhoneField(int isPhone = 0 @IsPhone)
-- form kCallTimes: CallTimes(std::string start @TIMESTART?, std::string stop @TIMESTOP?)

-- The page's own save: the subject from the URL, the XML form or else the plain form; the text
-- from the URL or else the plain form. Other saves post both in an XML form.
-- form kUpdateGiven: UpdateGiven(std::optional<std::string> urlSubject @url:subject?,
--     std::optional<std::string> xmlSubject @subject?, std::optional<std::string> urlNote @url:NOTE?)
-- form kPostedSubjectField: PostedSubjectField(std::string subject @form:subject)
-- form kPostedNoteField: PostedNoteField(std::string note @form:NOTE)
-- form kXmlNoteForm: XmlNoteForm(std::string subject @subject, std::string note @NOTE)
