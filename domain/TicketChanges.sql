-- kAssignAlerts "Ticket.AssignAlerts": int32_t(int32_t)
SELECT AlertID FROM Alerts WHERE AgentID=? AND AlertEventID=14;

-- kSetTickler "Ticket.SetTickler": void(bool, std::optional<TIMESTAMP_STRUCT>, int32_t)
UPDATE Tickets SET UseTickler = ?, TicklerDateToReopen = ? WHERE TicketID=?;

-- kClearTickler "Ticket.ClearTickler": void(int32_t)
UPDATE Tickets SET UseTickler = 0, TicklerDateToReopen = NULL WHERE TicketID=?;

-- kSetFolder "Ticket.SetFolder": void(int32_t, int32_t)
UPDATE Tickets SET FolderID = ? WHERE TicketID=?;

-- row StateBoxRow(int32_t state = 0, int32_t box = 0)
-- kStateBox "Ticket.StateBox": StateBoxRow(int32_t)
SELECT TicketStateID, TicketBoxID FROM Tickets WHERE TicketID = ?;

-- kSetState "Ticket.SetState": void(int32_t, int32_t)
UPDATE Tickets SET TicketStateID = ? WHERE TicketID = ?;

-- kSetStateOpened "Ticket.SetStateOpened": void(int32_t, TIMESTAMP_STRUCT, int32_t)
UPDATE Tickets SET TicketStateID = ?, OpenTimestamp = ? WHERE TicketID = ?;

-- row PeriodRow(int32_t state = 0, int32_t minutes = 0, std::optional<TIMESTAMP_STRUCT> opened, int32_t box = 0)
-- kPeriod "Ticket.Period": PeriodRow(int32_t)
SELECT TicketStateID, OpenMins, OpenTimestamp, TicketBoxID FROM Tickets WHERE TicketID = ?;

-- kForgetAgeAlerts "Ticket.ForgetAgeAlerts": void(int32_t)
DELETE FROM AgeAlertsSent WHERE TicketID = ?;

-- kClose "Ticket.Close": void(int32_t, int32_t, int32_t)
UPDATE Tickets SET AgeAlerted=0, TicketStateID = ?, OpenMins = ? WHERE TicketID = ?;

-- kHold "Ticket.Hold": void(int32_t, int32_t, int32_t)
UPDATE Tickets SET TicketStateID = ?, OpenMins = ? WHERE TicketID = ?;

-- row EscalationRow(int32_t state = 0, int32_t owner = 0, int32_t box = 0)
-- kEscalationRead "Ticket.EscalationRead": EscalationRow(int32_t)
SELECT TicketStateID, OwnerID, TicketBoxID FROM Tickets WHERE TicketID = ?;

-- row GroupMemberRow(int32_t agent = 0, std::string groupName, int32_t assignBox = 0, std::optional<bool> useBox)
-- kGroupMembers "Ticket.EscalationGroup": GroupMemberRow(int32_t)
SELECT AgentGroupings.AgentID,Groups.GroupName,Groups.AssignToTicketBoxID,Groups.UseEscTicketBox
    FROM AgentGroupings INNER JOIN Groups ON AgentGroupings.GroupID = Groups.GroupID
    WHERE AgentGroupings.GroupID=?;

-- kEscalate "Ticket.Escalate": void(int32_t, int32_t, int32_t, int32_t, int32_t)
UPDATE TICKETS
    SET TicketStateID=?, OWNERID=?, TicketBoxID=?, FolderID=CASE WHEN OwnerID=? THEN FolderID ELSE 0 END
    WHERE TicketID = ?;

-- kEscalationNotice "Ticket.EscalationNotice": void(int32_t, int32_t, std::string, std::string, int32_t)
INSERT INTO AlertMsgs (AlertEventID, AgentID, Subject, Body, TicketID) VALUES (?, ?, ?, ?, ?);

-- kSetPriority "Ticket.SetPriority": void(int32_t, int32_t)
UPDATE Tickets SET PriorityID=? WHERE TicketID=?;

-- kSetCategory "Ticket.SetCategory": void(int32_t, int32_t)
UPDATE Tickets SET TicketCategoryID=? WHERE TicketID=?;

-- kSetBox "Ticket.SetBox": void(int32_t, int32_t)
UPDATE Tickets SET TicketBoxID=? WHERE TicketID=?;

-- The folder is the previous owner's own; the new owner would not find the ticket in it.
-- kSetOwner "Ticket.SetOwner": void(int32_t, int32_t)
UPDATE Tickets SET OwnerID=?,FolderID=0 WHERE TicketID=?;

-- The ticket's subject, then (when asked) its messages'. Deleted messages take the subject
-- too: they come back with it when restored.
-- kSetSubject[] "Ticket.SetSubject": void(std::string, int32_t)
UPDATE Tickets SET Subject = ? WHERE TicketID = ?;
-- kSetSubject[] "Ticket.SetInboundSubject": void(std::string, int32_t)
UPDATE InboundMessages SET Subject = ? WHERE TicketID = ?;
-- kSetSubject[] "Ticket.SetOutboundSubject": void(std::string, int32_t)
UPDATE OutboundMessages SET Subject = ? WHERE TicketID = ?;
