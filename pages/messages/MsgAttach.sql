-- kTicketOf[] "UploadFrame.OutboundTicket": std::optional<int32_t>(int32_t)
SELECT Tickets.TicketID FROM Tickets WHERE TicketID = (SELECT TicketID FROM OutboundMessages
    WHERE OutboundMessageID=?);
-- kTicketOf[] "UploadFrame.InboundTicket": std::optional<int32_t>(int32_t)
SELECT Tickets.TicketID FROM Tickets WHERE TicketID = (SELECT TicketID FROM InboundMessages
    WHERE InboundMessageID=?);
-- kTicketOf[] "UploadFrame.NoteTicket": std::optional<int32_t>(int32_t)
SELECT Tickets.TicketID FROM Tickets WHERE TicketID = (SELECT TicketID FROM TicketNotes
    WHERE TicketNoteID=?);
