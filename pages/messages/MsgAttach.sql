-- kTicketOf[] "UploadFrame.OutboundTicket": std::optional<int32_t>(int32_t)
SELECT Tickets.TicketID FROM Tickets WHERE TicketID = (SELECT TicketID FROM OutboundMessages
    WHERE OutboundMessageID=?);
-- kTicketOf[] "UploadFrame.InboundTicket": std::optional<int32_t>(int32_t)
SELECT Tickets.TicketID FROM Tickets WHERE TicketID = (SELECT TicketID FROM InboundMessages
    WHERE InboundMessageID=?);
-- kTicketOf[] "UploadFrame.NoteTicket": std::optional<int32_t>(int32_t)
SELECT Tickets.TicketID FROM Tickets WHERE TicketID = (SELECT TicketID FROM TicketNotes
    WHERE TicketNoteID=?);

-- form kActionForm: ActionForm(std::string action @form:ACTION?)

-- form kDeleteForm: DeleteForm(int attachmentId = 0 @form:SelectID)

-- form kOwnerForm: OwnerForm(std::optional<int> messageId @url:message?,
--     std::optional<int> inbound @url:isinbound?, std::optional<int> noteId @url:noteid?,
--     std::optional<int> noteType @url:notetype?)
