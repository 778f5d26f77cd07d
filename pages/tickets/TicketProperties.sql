-- A typed subject or value of a ticket field that its column cannot hold is refused.
-- limit kFieldValueLimit: TicketFieldsTicket.DataValue "Ticket field"

-- kAlertViewed "TicketProperties.AlertViewed": void(int32_t, int32_t)
UPDATE AlertMsgs SET Viewed=1 WHERE AlertMsgID=? AND AgentID=?;

-- kDropAlerts "TicketProperties.DropAlerts": void(int32_t, int32_t)
DELETE FROM AlertMsgs WHERE TicketID=? AND AgentID=?;

-- kFieldIds "TicketProperties.FieldIds": int32_t()
SELECT TicketFieldID FROM TicketFields;

-- row NamedRow(int32_t id = 0, std::string description)
-- kFolders "TicketProperties.Folders": NamedRow(int32_t)
SELECT FolderID, Name FROM Folders WHERE AgentID = ? ORDER BY FolderID;

-- row FieldRow(int32_t id = 0, std::string value, std::string name)
-- kTicketFields "TicketProperties.TicketFields": FieldRow(int32_t)
SELECT v.TicketFieldID, v.DataValue, f.Description FROM TicketFieldsTicket v
    INNER JOIN TicketFields f ON f.TicketFieldID = v.TicketFieldID WHERE v.TicketID = ?
    ORDER BY v.TicketFieldID;

-- form kTicketsForm: TicketsForm(std::string ids @url:TicketID, std::optional<int> alertId @url:alertId?)

-- form kMethodForm: MethodForm(std::string method @url:Method?)

-- form kSaveForm: SaveForm(std::string method @url:Method)

-- What the form leaves out stays as loaded (one ticket) or unchanged (several). The reopen date,
-- state and folder count only for the kinds of save that ask for them.
-- form kPropertiesForm: PropertiesForm(std::string action @Action?,
--     std::optional<int> ticketBoxId @TICKETBOXID?, std::optional<int> priorityId @PRIORITYID?,
--     std::optional<int> categoryId @TICKETCATEGORYID?, std::optional<int> useTickler @chkUseTickler?,
--     std::optional<std::string> subject @txtSubject? fits Tickets.Subject "Subject",
--     int subjectToMessages = 0 @chkSubject?, std::optional<std::string> reopen @REOPEN_DATE?,
--     std::optional<int> stateId @STATEID?, std::optional<int> ownerId @OWNERID?,
--     std::optional<int> folderId @FOLDERID?)

-- form kNoteForm: NoteForm(std::string note @NOTE?)
