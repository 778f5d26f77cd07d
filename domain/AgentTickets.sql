-- The tickets and outbound messages agents created and never saved (IsDeleted 3), of the agents
-- in {ids} only.
-- kUnsavedTickets[] "AgentTickets.UnsavedNotesRead": void(IdSpan)
-- fill ids: ?
DELETE FROM TicketNotesRead WHERE TicketNoteID IN (SELECT TicketNoteID FROM
    TicketNotes WHERE TicketID IN (SELECT TicketID FROM Tickets WHERE IsDeleted=3
    AND OwnerID IN ({ids})));
-- kUnsavedTickets[] "AgentTickets.UnsavedNotes": void(IdSpan)
-- fill ids: ?
DELETE FROM TicketNotes WHERE TicketID IN (SELECT TicketID FROM Tickets WHERE
    IsDeleted=3 AND OwnerID IN ({ids}));
-- kUnsavedTickets[] "AgentTickets.UnsavedFields": void(IdSpan)
-- fill ids: ?
DELETE FROM TicketFieldsTicket WHERE TicketID IN (SELECT TicketID FROM Tickets
    WHERE IsDeleted=3 AND OwnerID IN ({ids}));
-- kUnsavedTickets[] "AgentTickets.UnsavedTickets": void(IdSpan)
-- fill ids: ?
DELETE FROM Tickets WHERE IsDeleted=3 AND OwnerID IN ({ids});

-- kUnsavedAttachments "AgentTickets.UnsavedAttachments": int32_t(IdSpan)
-- fill ids: ?
SELECT AttachmentID FROM OutboundMessageAttachments WHERE OutboundMessageID IN
    (SELECT OutboundMessageID FROM OutboundMessages WHERE IsDeleted=3 AND AgentID IN ({ids}));

-- kUnlinkUnsaved "AgentTickets.UnlinkUnsaved": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessageAttachments WHERE OutboundMessageID IN (SELECT
    OutboundMessageID FROM OutboundMessages WHERE IsDeleted=3 AND AgentID IN ({ids}));

-- kUnsavedOutbound "AgentTickets.UnsavedOutbound": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessages WHERE IsDeleted=3 AND AgentID IN ({ids});

-- kUnlockTickets "AgentTickets.UnlockTickets": void(IdSpan)
-- fill ids: ?
UPDATE Tickets SET LockedBy=0 WHERE LockedBy IN ({ids});

-- A deleted agent's tickets and contacts.
-- kDetach[] "AgentTickets.DetachFolderTickets": void(int32_t)
UPDATE Tickets SET FolderID=0 WHERE OwnerID=?;
-- kDetach[] "AgentTickets.DetachOwnedTickets": void(int32_t)
UPDATE Tickets SET OwnerID=0 WHERE OwnerID=?;
-- kDetach[] "AgentTickets.DetachLocks": void(int32_t)
UPDATE Tickets SET LockedBy=0 WHERE LockedBy=?;
-- kDetach[] "AgentTickets.DetachOwnedContacts": void(int32_t)
UPDATE Contacts SET OwnerID=0 WHERE OwnerID=?;
-- kDetach[] "AgentTickets.DropContactList": void(int32_t)
DELETE FROM AgentContacts WHERE AgentID=?;
