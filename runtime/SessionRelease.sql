-- The two server parameters that switch the agent activity log on.
-- row ParameterRow(int32_t id = 0, std::string value)
-- kActivityParameters "SessionRelease.ActivityParameters": ParameterRow()
SELECT ServerParameterID,DataValue FROM ServerParameters WHERE
    ServerParameterID=48 OR ServerParameterID=49;

-- The tickets and outbound messages agents created and never saved (IsDeleted 3), of the agents
-- in {ids} only: other front ends on the same database hold sessions this one knows nothing of.
-- kUnsavedTickets[] "SessionRelease.UnsavedNotesRead": void(IdSpan)
-- fill ids: ?
DELETE FROM TicketNotesRead WHERE TicketNoteID IN (SELECT TicketNoteID FROM
    TicketNotes WHERE TicketID IN (SELECT TicketID FROM Tickets WHERE IsDeleted=3
    AND OwnerID IN ({ids})));
-- kUnsavedTickets[] "SessionRelease.UnsavedNotes": void(IdSpan)
-- fill ids: ?
DELETE FROM TicketNotes WHERE TicketID IN (SELECT TicketID FROM Tickets WHERE
    IsDeleted=3 AND OwnerID IN ({ids}));
-- kUnsavedTickets[] "SessionRelease.UnsavedFields": void(IdSpan)
-- fill ids: ?
DELETE FROM TicketFieldsTicket WHERE TicketID IN (SELECT TicketID FROM Tickets
    WHERE IsDeleted=3 AND OwnerID IN ({ids}));
-- kUnsavedTickets[] "SessionRelease.UnsavedTickets": void(IdSpan)
-- fill ids: ?
DELETE FROM Tickets WHERE IsDeleted=3 AND OwnerID IN ({ids});

-- kUnsavedAttachments "SessionRelease.UnsavedAttachments": int32_t(IdSpan)
-- fill ids: ?
SELECT AttachmentID FROM OutboundMessageAttachments WHERE OutboundMessageID IN
    (SELECT OutboundMessageID FROM OutboundMessages WHERE IsDeleted=3 AND AgentID IN ({ids}));

-- kUnlinkUnsaved "SessionRelease.UnlinkUnsaved": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessageAttachments WHERE OutboundMessageID IN (SELECT
    OutboundMessageID FROM OutboundMessages WHERE IsDeleted=3 AND AgentID IN ({ids}));

-- kUnsavedOutbound "SessionRelease.UnsavedOutbound": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessages WHERE IsDeleted=3 AND AgentID IN ({ids});

-- kUnlockTickets "SessionRelease.UnlockTickets": void(IdSpan)
-- fill ids: ?
UPDATE Tickets SET LockedBy=0 WHERE LockedBy IN ({ids});

-- kLogActivity "SessionRelease.LogActivity": void(int32_t, int32_t)
INSERT INTO AgentActivityLog (AgentID,ActivityID) VALUES (?,?);
