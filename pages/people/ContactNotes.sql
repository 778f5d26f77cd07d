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

-- A value the page is given in several places is the URL's, else the posted XML form's, else the
-- plain form's (its script posts XML and names the note and the contact in the URL).
-- The page's target: a box view, else a contact, which must then be named; the agent's box; the
-- action.
-- form kTargetForm: TargetForm(std::optional<int> view @url:TICKETBOXVIEW?,
--     std::optional<int> agentBox @form:AGENTBOXID?,
--     std::string action @url:action|action|form:action?)
-- form kContactForm: ContactForm(int id = 0 @url:CONTACTID|CONTACTID|form:CONTACTID)

-- form kSelectionForm: SelectionForm(std::string ids @url:selectId|selectId|form:selectId?)

-- A phone note, which must say whether it is one.
-- form kPhoneForm: PhoneForm(int isPhone = 0 @url:IsPhone|IsPhone|form:IsPhone)
-- form kCallTimes: CallTimes(std::string start @TIMESTART?, std::string stop @TIMESTOP?)

-- The page's own save: the subject from the URL, the XML form or else the plain form; the text
-- from the URL or else the plain form. Other saves post both in an XML form.
-- form kUpdateForm: UpdateForm(std::string subject @url:subject|subject|form:subject,
--     std::string note @url:NOTE|form:NOTE)
-- form kXmlNoteForm: XmlNoteForm(std::string subject @subject, std::string note @NOTE)
