-- Attachments linked to a message, by the content id its body's images name.
-- kOutboundCid "AttachmentLinks.OutboundCid": int32_t(int32_t, std::string)
SELECT TOP 1 Attachments.AttachmentID FROM Attachments
    INNER JOIN OutboundMessageAttachments ON Attachments.AttachmentID = OutboundMessageAttachments.AttachmentID
    WHERE OutboundMessageID=? AND ContentID=?;

-- kInboundCid "AttachmentLinks.InboundCid": int32_t(int32_t, std::string)
SELECT TOP 1 Attachments.AttachmentID FROM Attachments
    INNER JOIN InboundMessageAttachments ON Attachments.AttachmentID = InboundMessageAttachments.AttachmentID
    WHERE InboundMessageID=? AND ContentID=?;

-- kLinkToOutbound "AttachmentLinks.LinkToOutbound": void(int32_t, int32_t)
INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (?,?);

-- kUnlinkFromOutbound "AttachmentLinks.UnlinkFromOutbound": void(int32_t, int32_t)
DELETE FROM OutboundMessageAttachments WHERE OutboundMessageID=? AND AttachmentID=?;

-- kLinkToNote "AttachmentLinks.LinkToNote": void(int32_t, int32_t, int32_t)
INSERT INTO NoteAttachments (AttachmentID,NoteID,NoteTypeID) VALUES (?,?,?);

-- kUnlinkFromNote "AttachmentLinks.UnlinkFromNote": void(int32_t, int32_t, int32_t)
DELETE FROM NoteAttachments WHERE NoteID=? AND NoteTypeID=? AND AttachmentID=?;

-- kNoteAttachments "AttachmentLinks.NoteAttachments": int32_t(int32_t, int32_t)
SELECT AttachmentID FROM NoteAttachments WHERE NoteID=? AND NoteTypeID=?;

-- kUnlinkNote "AttachmentLinks.UnlinkNote": void(int32_t, int32_t)
DELETE FROM NoteAttachments WHERE NoteID=? AND NoteTypeID=?;

-- row Composition(int32_t ticketID = 0, int32_t replyToID = 0, bool replyToInbound = false)
-- kComposition "AttachmentLinks.Composition": Composition(int32_t)
SELECT TicketID, ReplyToMsgID, ReplyToIDIsInbound FROM OutboundMessages WHERE OutboundMessageID=?;

-- An attachment with the content id that the composition's author may see: one of a message of
-- the same ticket, of the message answered, or an upload that no message, note or standard
-- response owns yet (the inline images of signatures). -1 stands for "none" in each id.
-- kVisibleCid "AttachmentLinks.VisibleCid": int32_t(std::string, int32_t, int32_t, int32_t, int32_t)
SELECT TOP 1 Attachments.AttachmentID FROM Attachments WHERE ContentID=? AND (
    Attachments.AttachmentID IN (SELECT InboundMessageAttachments.AttachmentID FROM InboundMessageAttachments
        INNER JOIN InboundMessages ON InboundMessageAttachments.InboundMessageID = InboundMessages.InboundMessageID
        WHERE InboundMessages.TicketID=?)
    OR Attachments.AttachmentID IN (SELECT OutboundMessageAttachments.AttachmentID FROM OutboundMessageAttachments
        INNER JOIN OutboundMessages ON OutboundMessageAttachments.OutboundMessageID = OutboundMessages.OutboundMessageID
        WHERE OutboundMessages.TicketID=?)
    OR Attachments.AttachmentID IN (SELECT AttachmentID FROM InboundMessageAttachments WHERE InboundMessageID=?)
    OR Attachments.AttachmentID IN (SELECT AttachmentID FROM OutboundMessageAttachments WHERE OutboundMessageID=?)
    OR (NOT EXISTS (SELECT 1 FROM InboundMessageAttachments WHERE InboundMessageAttachments.AttachmentID = Attachments.AttachmentID)
        AND NOT EXISTS (SELECT 1 FROM OutboundMessageAttachments WHERE OutboundMessageAttachments.AttachmentID = Attachments.AttachmentID)
        AND NOT EXISTS (SELECT 1 FROM NoteAttachments WHERE NoteAttachments.AttachmentID = Attachments.AttachmentID)
        AND NOT EXISTS (SELECT 1 FROM StdResponseAttachments WHERE StdResponseAttachments.AttachmentID = Attachments.AttachmentID)))
    ORDER BY Attachments.AttachmentID;

-- kRefCount "AttachmentLinks.RefCount": int32_t(int32_t, int32_t, int32_t, int32_t)
SELECT((SELECT COUNT(*) FROM InboundMessageAttachments WHERE AttachmentID=?)
    + (SELECT COUNT(*) FROM OutboundMessageAttachments WHERE AttachmentID=?)
    + (SELECT COUNT(*) FROM NoteAttachments WHERE AttachmentID=?)
    + (SELECT COUNT(*) FROM StdResponseAttachments WHERE AttachmentID=?));
