-- An attachment by the Content-ID of an inline image: [0] of an inbound, [1] of an outbound
-- message, then any.
-- kContentIdOf[] "Download.InboundContentId": int32_t(int32_t, std::string)
SELECT TOP 1 Attachments.AttachmentID FROM Attachments
    INNER JOIN InboundMessageAttachments ON Attachments.AttachmentID = InboundMessageAttachments.AttachmentID
    WHERE InboundMessageID=? AND ContentID=?;
-- kContentIdOf[] "Download.OutboundContentId": int32_t(int32_t, std::string)
SELECT TOP 1 Attachments.AttachmentID FROM Attachments
    INNER JOIN OutboundMessageAttachments ON Attachments.AttachmentID = OutboundMessageAttachments.AttachmentID
    WHERE OutboundMessageID=? AND ContentID=?;

-- kContentId "Download.ContentId": int32_t(std::string)
SELECT TOP 1 Attachments.AttachmentID FROM Attachments WHERE ContentID=?;

-- kInboundLocation "Download.InboundLocation": int32_t(std::string)
SELECT TOP 1 AttachmentID FROM Attachments WHERE AttachmentLocation=? AND IsInbound=1;

-- kSharedUses "Download.SharedUses": int32_t(int32_t, int32_t)
SELECT (SELECT COUNT(*) FROM NoteAttachments
    WHERE AttachmentID=? AND NoteTypeID<>1) + (SELECT COUNT(*) FROM StdResponseAttachments
    WHERE AttachmentID=?);

-- The tickets an attachment or an archive belongs to; a NULL ticket reads as 0.
-- kAttachmentTickets "Download.AttachmentTickets": int32_t(int32_t, int32_t, int32_t)
SELECT InboundMessages.TicketID FROM InboundMessageAttachments
    INNER JOIN InboundMessages ON InboundMessages.InboundMessageID = InboundMessageAttachments.InboundMessageID
    WHERE InboundMessageAttachments.AttachmentID=? UNION ALL SELECT OutboundMessages.TicketID
    FROM OutboundMessageAttachments
    INNER JOIN OutboundMessages ON OutboundMessages.OutboundMessageID = OutboundMessageAttachments.OutboundMessageID
    WHERE OutboundMessageAttachments.AttachmentID=? UNION ALL SELECT TicketNotes.TicketID
    FROM NoteAttachments INNER JOIN TicketNotes ON TicketNotes.TicketNoteID = NoteAttachments.NoteID
    WHERE NoteAttachments.NoteTypeID=1 AND NoteAttachments.AttachmentID=?;

-- kArchiveTickets "Download.ArchiveTickets": int32_t(int32_t, int32_t)
SELECT TicketID FROM InboundMessages WHERE ArchiveID=? UNION ALL SELECT TicketID
    FROM OutboundMessages WHERE ArchiveID=?;
