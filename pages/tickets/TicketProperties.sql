-- A typed subject or value of a ticket field that its column cannot hold is refused.
-- limit kSubjectLimit: Tickets.Subject "Subject"
-- limit kFieldValueLimit: TicketFieldsTicket.DataValue "Ticket field"

-- kAlertViewed "TicketProperties.AlertViewed": void(int32_t, int32_t)
UPDATE AlertMsgs SET Viewed=1 WHERE AlertMsgID=? AND AgentID=?;

-- kDropAlerts "TicketProperties.DropAlerts": void(int32_t, int32_t)
DELETE FROM AlertMsgs WHERE TicketID=? AND AgentID=?;

-- kFieldIds "TicketProperties.FieldIds": int32_t()
SELECT TicketFieldID FROM TicketFields;

-- The ticket's subject, then (when asked) its messages'. Deleted messages take the subject
-- too: they come back with it when restored.
-- kSetSubject[] "TicketProperties.SetSubject": void(std::string, int32_t)
UPDATE Tickets SET Subject = ? WHERE TicketID = ?;
-- kSetSubject[] "TicketProperties.SetInboundSubject": void(std::string, int32_t)
UPDATE InboundMessages SET Subject = ? WHERE TicketID = ?;
-- kSetSubject[] "TicketProperties.SetOutboundSubject": void(std::string, int32_t)
UPDATE OutboundMessages SET Subject = ? WHERE TicketID = ?;

-- row NamedRow(int32_t id = 0, std::string description)
-- kFolders "TicketProperties.Folders": NamedRow(int32_t)
SELECT FolderID, Name FROM Folders WHERE AgentID = ? ORDER BY FolderID;

-- row FieldRow(int32_t id = 0, std::string value, std::string name)
-- kTicketFields "TicketProperties.TicketFields": FieldRow(int32_t)
SELECT v.TicketFieldID, v.DataValue, f.Description FROM TicketFieldsTicket v
    INNER JOIN TicketFields f ON f.TicketFieldID = v.TicketFieldID WHERE v.TicketID = ?
    ORDER BY v.TicketFieldID;
