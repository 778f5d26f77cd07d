-- Permanent deletion, one batch of ids at a time: the caller fills {ids} with one placeholder
-- per id of the batch.

-- Inbound messages.
-- kInboundLinks "Purge.InboundLinks": int32_t(IdSpan)
-- fill ids: ?
SELECT AttachmentID FROM InboundMessageAttachments WHERE InboundMessageID IN ({ids});

-- kInboundUnlink "Purge.InboundUnlink": void(IdSpan)
-- fill ids: ?
DELETE FROM InboundMessageAttachments WHERE InboundMessageID IN ({ids});

-- kInboundRest[] "Purge.InboundRead": void(IdSpan)
-- fill ids: ?
DELETE FROM InboundMessageRead WHERE InboundMessageID IN ({ids});
-- kInboundRest[] "Purge.InboundKeywords": void(IdSpan)
-- fill ids: ?
DELETE FROM SRKeywordResults WHERE InboundMessageID IN ({ids});
-- kInboundRest[] "Purge.Inbound": void(IdSpan)
-- fill ids: ?
DELETE FROM InboundMessages WHERE InboundMessageID IN ({ids});

-- Outbound messages.
-- kOutboundFirst[] "Purge.OutboundQueue": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessageQueue WHERE OutboundMessageID IN ({ids});
-- kOutboundFirst[] "Purge.OutboundContacts": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessageContacts WHERE OutboundMessageID IN ({ids});

-- kOutboundLinks "Purge.OutboundLinks": int32_t(IdSpan)
-- fill ids: ?
SELECT AttachmentID FROM OutboundMessageAttachments WHERE OutboundMessageID IN ({ids});

-- kOutboundUnlink "Purge.OutboundUnlink": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessageAttachments WHERE OutboundMessageID IN ({ids});

-- kOutboundLast[] "Purge.Outbound": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessages WHERE OutboundMessageID IN ({ids});

-- Standard responses.
-- kResponseFirst[] "Purge.ResponseUsage": void(IdSpan)
-- fill ids: ?
DELETE FROM StandardResponseUsage WHERE StandardResponseID IN ({ids});
-- kResponseFirst[] "Purge.ResponseFavorites": void(IdSpan)
-- fill ids: ?
DELETE FROM StdResponseFavorites WHERE StandardResponseID IN ({ids});

-- kResponseLinks "Purge.ResponseLinks": int32_t(IdSpan)
-- fill ids: ?
SELECT AttachmentID FROM StdResponseAttachments WHERE StandardResponseID IN ({ids});

-- kResponseUnlink "Purge.ResponseUnlink": void(IdSpan)
-- fill ids: ?
DELETE FROM StdResponseAttachments WHERE StandardResponseID IN ({ids});

-- kResponseLast[] "Purge.Response": void(IdSpan)
-- fill ids: ?
DELETE FROM StandardResponses WHERE StandardResponseID IN ({ids});

-- Contacts, each batch in one transaction.
-- kContact[] "Purge.ContactMessages": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessageContacts WHERE ContactID IN ({ids});
-- kContact[] "Purge.ContactTickets": void(IdSpan)
-- fill ids: ?
DELETE FROM TicketContacts WHERE ContactID IN ({ids});
-- kContact[] "Purge.ContactNotes": void(IdSpan)
-- fill ids: ?
DELETE FROM ContactNotes WHERE ContactID IN ({ids});
-- kContact[] "Purge.ContactData": void(IdSpan)
-- fill ids: ?
DELETE FROM PersonalData WHERE ContactID IN ({ids});
-- kContact[] "Purge.Contact": void(IdSpan)
-- fill ids: ?
DELETE FROM Contacts WHERE ContactID IN ({ids});

-- Tickets: the attachments of their messages and notes first, then what depends on them.
-- kTicketInboundLinks "Purge.TicketInboundLinks": int32_t(IdSpan)
-- fill ids: ?
SELECT AttachmentID FROM InboundMessageAttachments
    WHERE InboundMessageID IN (SELECT InboundMessageID FROM InboundMessages WHERE TicketID IN ({ids}));

-- kTicketOutboundLinks "Purge.TicketOutboundLinks": int32_t(IdSpan)
-- fill ids: ?
SELECT AttachmentID FROM OutboundMessageAttachments
    WHERE OutboundMessageID IN (SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID IN ({ids}));

-- kTicketNoteLinks "Purge.TicketNoteLinks": int32_t(IdSpan)
-- fill ids: ?
SELECT AttachmentID FROM NoteAttachments
    WHERE NoteTypeID=1 AND NoteID IN (SELECT TicketNoteID FROM TicketNotes WHERE TicketID IN ({ids}));

-- kTicketUnlink[] "Purge.TicketOutboundUnlink": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessageAttachments
    WHERE OutboundMessageID IN (SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID IN ({ids}));
-- kTicketUnlink[] "Purge.TicketInboundUnlink": void(IdSpan)
-- fill ids: ?
DELETE FROM InboundMessageAttachments
    WHERE InboundMessageID IN (SELECT InboundMessageID FROM InboundMessages WHERE TicketID IN ({ids}));
-- kTicketUnlink[] "Purge.TicketNoteUnlink": void(IdSpan)
-- fill ids: ?
DELETE FROM NoteAttachments WHERE NoteTypeID=1
    AND NoteID IN (SELECT TicketNoteID FROM TicketNotes WHERE TicketID IN ({ids}));

-- kTicketRest[] "Purge.TicketInboundRead": void(IdSpan)
-- fill ids: ?
DELETE FROM InboundMessageRead
    WHERE InboundMessageID IN (SELECT InboundMessageID FROM InboundMessages WHERE TicketID IN ({ids}));
-- kTicketRest[] "Purge.TicketInboundKeywords": void(IdSpan)
-- fill ids: ?
DELETE FROM SRKeywordResults
    WHERE InboundMessageID IN (SELECT InboundMessageID FROM InboundMessages WHERE TicketID IN ({ids}));
-- kTicketRest[] "Purge.TicketNotesRead": void(IdSpan)
-- fill ids: ?
DELETE FROM TicketNotesRead WHERE TicketNoteID IN (SELECT TicketNoteID FROM TicketNotes WHERE TicketID IN ({ids}));
-- kTicketRest[] "Purge.TicketInbound": void(IdSpan)
-- fill ids: ?
DELETE FROM InboundMessages WHERE TicketID IN ({ids});
-- kTicketRest[] "Purge.TicketOutboundContacts": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessageContacts
    WHERE OutboundMessageID IN (SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID IN ({ids}));
-- kTicketRest[] "Purge.TicketOutboundQueue": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessageQueue
    WHERE OutboundMessageID IN (SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID IN ({ids}));
-- kTicketRest[] "Purge.TicketOutbound": void(IdSpan)
-- fill ids: ?
DELETE FROM OutboundMessages WHERE TicketID IN ({ids});
-- kTicketRest[] "Purge.TicketNotes": void(IdSpan)
-- fill ids: ?
DELETE FROM TicketNotes WHERE TicketID IN ({ids});
-- kTicketRest[] "Purge.TicketFields": void(IdSpan)
-- fill ids: ?
DELETE FROM TicketFieldsTicket WHERE TicketID IN ({ids});
-- kTicketRest[] "Purge.TicketContacts": void(IdSpan)
-- fill ids: ?
DELETE FROM TicketContacts WHERE TicketID IN ({ids});
-- kTicketRest[] "Purge.TicketHistory": void(IdSpan)
-- fill ids: ?
DELETE FROM TicketHistory WHERE TicketID IN ({ids});
-- kTicketRest[] "Purge.Ticket": void(IdSpan)
-- fill ids: ?
DELETE FROM Tickets WHERE TicketID IN ({ids});
