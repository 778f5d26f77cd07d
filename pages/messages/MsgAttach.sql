-- kTicketOf[] "UploadFrame.OutboundTicket": std::optional<int32_t>(int32_t)
SELECT Tickets.TicketID FROM Tickets WHERE TicketID = (SELECT TicketID FROM OutboundMessages
    WHERE OutboundMessageID=?);
-- kTicketOf[] "UploadFrame.InboundTicket": std::optional<int32_t>(int32_t)
SELECT Tickets.TicketID FROM Tickets WHERE TicketID = (SELECT TicketID FROM InboundMessages
    WHERE InboundMessageID=?);
-- kTicketOf[] "UploadFrame.NoteTicket": std::optional<int32_t>(int32_t)
SELECT Tickets.TicketID FROM Tickets WHERE TicketID = (SELECT TicketID FROM TicketNotes
    WHERE TicketNoteID=?);

-- kLinkToMessage "MsgAttach.Link": void(int32_t, int32_t)
INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (?,?);

-- kUnlinkFromMessage "MsgAttach.Unlink": void(int32_t, int32_t)
DELETE FROM OutboundMessageAttachments WHERE OutboundMessageID=? AND AttachmentID=?;
