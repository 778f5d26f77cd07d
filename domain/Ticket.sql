-- What the rights of a ticket hang on, and whether it is there to work on.
-- row BoxOwnerRow(int32_t box = 0, int32_t owner = 0, int32_t category = 0, int32_t deleted = 0, int32_t state = 0)
-- kBoxAndOwner "Ticket.BoxAndOwner": BoxOwnerRow(int32_t)
SELECT TicketBoxID, OwnerID, TicketCategoryID, IsDeleted, TicketStateID FROM Tickets
    WHERE TicketID = ?;

-- A ticket to work on, claimed by an update that changes nothing and holds its row till the
-- commit: a live ticket, or the agent's own new ticket.
-- kClaimWorkable "Ticket.ClaimWorkable": void(int32_t, int32_t)
UPDATE Tickets SET LockedTime=LockedTime WHERE TicketID=? AND (IsDeleted=0 OR (IsDeleted=3 AND OwnerID=?));

-- kLogActivity "Ticket.LogActivity": void(int32_t, int32_t, int32_t, int32_t, int32_t, std::string, std::string)
INSERT INTO AgentActivityLog (AgentID,ActivityID,ID1,ID2,ID3,Data1,Data2) VALUES (?,?,?,?,?,?,?);

-- kSubject "Ticket.Subject": std::string(int32_t)
SELECT Subject FROM Tickets WHERE TicketID = ?;

-- kMessageCount "Ticket.MessageCount": int32_t(int32_t)
SELECT (SELECT COUNT(*) FROM InboundMessages
    WHERE IsDeleted=0 AND TicketID = Tickets.TicketID) + (SELECT COUNT(*) FROM OutboundMessages
    WHERE IsDeleted=0 AND TicketID = Tickets.TicketID) FROM Tickets WHERE TicketID=? AND IsDeleted=0;

-- kNoteCount "Ticket.NoteCount": int32_t(int32_t)
SELECT COUNT(*) FROM TicketNotes WHERE TicketID = ?;
