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

-- The tickets an attachment belongs to; a NULL ticket reads as 0.
-- kAttachmentTickets "Download.AttachmentTickets": int32_t(int32_t, int32_t, int32_t)
SELECT InboundMessages.TicketID FROM InboundMessageAttachments
    INNER JOIN InboundMessages ON InboundMessages.InboundMessageID = InboundMessageAttachments.InboundMessageID
    WHERE InboundMessageAttachments.AttachmentID=? UNION ALL SELECT OutboundMessages.TicketID
    FROM OutboundMessageAttachments
    INNER JOIN OutboundMessages ON OutboundMessages.OutboundMessageID = OutboundMessageAttachments.OutboundMessageID
    WHERE OutboundMessageAttachments.AttachmentID=? UNION ALL SELECT TicketNotes.TicketID
    FROM NoteAttachments INNER JOIN TicketNotes ON TicketNotes.TicketNoteID = NoteAttachments.NoteID
    WHERE NoteAttachments.NoteTypeID=1 AND NoteAttachments.AttachmentID=?;

-- What a download link may name: an archived message's file, a message's inline part by its
-- content id, an inbound file by its stored name, or an attachment by its id.
-- form kLinkForm: LinkForm(int archiveId = 0 @url:ARCHIVEID?, std::optional<std::string> contentId @url:CID?,
--     std::optional<int> messageId @url:MSGID?, std::optional<int> inbound @url:INBOUND?,
--     std::optional<std::string> fileName @url:FILENAME?, std::optional<int> attachmentId @url:ID?,
--     std::string type @url:TYPE?)
-- form kContentForm: ContentForm(std::string contentId @url:CID)
-- form kAttachmentForm: AttachmentForm(int attachmentId = 0 @url:ID)

-- form kDownloadSwitch: DownloadSwitch(std::optional<std::string> wanted @url:Download?)
