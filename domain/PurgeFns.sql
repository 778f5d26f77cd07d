-- Permanent deletion, one batch of ids at a time: the caller fills {ids} with one placeholder
-- per id of the batch.

-- Inbound messages.
-- kInboundLinks "Purge.InboundLinks": int32_t(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
SELECT AttachmentID FROM InboundMessageAttachments WHERE InboundMessageID IN ({ids});

-- kInboundUnlink "Purge.InboundUnlink": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM InboundMessageAttachments WHERE InboundMessageID IN ({ids});

-- kInboundRest[] "Purge.InboundRead": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM InboundMessageRead WHERE InboundMessageID IN ({ids});
-- kInboundRest[] "Purge.InboundKeywords": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM SRKeywordResults WHERE InboundMessageID IN ({ids});
-- kInboundRest[] "Purge.Inbound": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM InboundMessages WHERE InboundMessageID IN ({ids});

-- Outbound messages.
-- kOutboundFirst[] "Purge.OutboundQueue": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM OutboundMessageQueue WHERE OutboundMessageID IN ({ids});
-- kOutboundFirst[] "Purge.OutboundContacts": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM OutboundMessageContacts WHERE OutboundMessageID IN ({ids});

-- kOutboundLinks "Purge.OutboundLinks": int32_t(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
SELECT AttachmentID FROM OutboundMessageAttachments WHERE OutboundMessageID IN ({ids});

-- kOutboundUnlink "Purge.OutboundUnlink": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM OutboundMessageAttachments WHERE OutboundMessageID IN ({ids});

-- kOutboundLast[] "Purge.Outbound": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM OutboundMessages WHERE OutboundMessageID IN ({ids});

-- Standard responses.
-- kResponseFirst[] "Purge.ResponseUsage": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM StandardResponseUsage WHERE StandardResponseID IN ({ids});
-- kResponseFirst[] "Purge.ResponseFavorites": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM StdResponseFavorites WHERE StandardResponseID IN ({ids});

-- kResponseLinks "Purge.ResponseLinks": int32_t(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
SELECT AttachmentID FROM StdResponseAttachments WHERE StandardResponseID IN ({ids});

-- kResponseUnlink "Purge.ResponseUnlink": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM StdResponseAttachments WHERE StandardResponseID IN ({ids});

-- kResponseLast[] "Purge.Response": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM StandardResponses WHERE StandardResponseID IN ({ids});

-- Contacts, each batch in one transaction.
-- kContact[] "Purge.ContactMessages": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM OutboundMessageContacts WHERE ContactID IN ({ids});
-- kContact[] "Purge.ContactTickets": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM TicketContacts WHERE ContactID IN ({ids});
-- kContact[] "Purge.ContactNotes": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM ContactNotes WHERE ContactID IN ({ids});
-- kContact[] "Purge.ContactData": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM PersonalData WHERE ContactID IN ({ids});
-- kContact[] "Purge.Contact": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM Contacts WHERE ContactID IN ({ids});

-- Tickets: the attachments of their messages and notes first, then what depends on them.
-- kTicketInboundLinks "Purge.TicketInboundLinks": int32_t(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
SELECT AttachmentID FROM InboundMessageAttachments
    WHERE InboundMessageID IN (SELECT InboundMessageID FROM InboundMessages WHERE TicketID IN ({ids}));

-- kTicketOutboundLinks "Purge.TicketOutboundLinks": int32_t(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
SELECT AttachmentID FROM OutboundMessageAttachments
    WHERE OutboundMessageID IN (SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID IN ({ids}));

-- kTicketNoteLinks "Purge.TicketNoteLinks": int32_t(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
SELECT AttachmentID FROM NoteAttachments
    WHERE NoteTypeID=1 AND NoteID IN (SELECT TicketNoteID FROM TicketNotes WHERE TicketID IN ({ids}));

-- kTicketUnlink[] "Purge.TicketOutboundUnlink": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM OutboundMessageAttachments
    WHERE OutboundMessageID IN (SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID IN ({ids}));
-- kTicketUnlink[] "Purge.TicketInboundUnlink": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM InboundMessageAttachments
    WHERE InboundMessageID IN (SELECT InboundMessageID FROM InboundMessages WHERE TicketID IN ({ids}));
-- kTicketUnlink[] "Purge.TicketNoteUnlink": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM NoteAttachments WHERE NoteTypeID=1
    AND NoteID IN (SELECT TicketNoteID FROM TicketNotes WHERE TicketID IN ({ids}));

-- kTicketRest[] "Purge.TicketInboundRead": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM InboundMessageRead
    WHERE InboundMessageID IN (SELECT InboundMessageID FROM InboundMessages WHERE TicketID IN ({ids}));
-- kTicketRest[] "Purge.TicketInboundKeywords": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM SRKeywordResults
    WHERE InboundMessageID IN (SELECT InboundMessageID FROM InboundMessages WHERE TicketID IN ({ids}));
-- kTicketRest[] "Purge.TicketNotesRead": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM TicketNotesRead WHERE TicketNoteID IN (SELECT TicketNoteID FROM TicketNotes WHERE TicketID IN ({ids}));
-- kTicketRest[] "Purge.TicketInbound": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM InboundMessages WHERE TicketID IN ({ids});
-- kTicketRest[] "Purge.TicketOutboundContacts": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM OutboundMessageContacts
    WHERE OutboundMessageID IN (SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID IN ({ids}));
-- kTicketRest[] "Purge.TicketOutboundQueue": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM OutboundMessageQueue
    WHERE OutboundMessageID IN (SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID IN ({ids}));
-- kTicketRest[] "Purge.TicketOutbound": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM OutboundMessages WHERE TicketID IN ({ids});
-- kTicketRest[] "Purge.TicketNotes": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM TicketNotes WHERE TicketID IN ({ids});
-- kTicketRest[] "Purge.TicketFields": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM TicketFieldsTicket WHERE TicketID IN ({ids});
-- kTicketRest[] "Purge.TicketContacts": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM TicketContacts WHERE TicketID IN ({ids});
-- kTicketRest[] "Purge.TicketHistory": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM TicketHistory WHERE TicketID IN ({ids});
-- kTicketRest[] "Purge.Ticket": void(IdSpan) built with CSqlBuilder().Placeholders("ids", 1)
DELETE FROM Tickets WHERE TicketID IN ({ids});
