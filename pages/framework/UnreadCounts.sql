-- The counts of each ticket of a page, in one statement: {counts} holds both counts.
-- row PageCounts(int32_t ticket = 0, int32_t messages = 0, int32_t notes = 0)

-- The two kinds of item that can be unread: where they are, since when they count (the
-- cut-off) and whose read marks count (the agent's own, unless the box shares them). The boxes
-- that share them are an uncorrelated list, read once per statement rather than once per item.
-- piece kUnreadMessages
SELECT 1 FROM InboundMessages UIM WHERE UIM.TicketID=Tickets.TicketID AND UIM.IsDeleted=0
-- piece kMessagesSince: " AND UIM.DateReceived > ?"
-- piece kMessageMarks: " AND NOT EXISTS (SELECT 1 FROM InboundMessageRead UIR WHERE UIR.InboundMessageID=UIM.InboundMessageID"
-- piece kOwnMessageMarks: " AND UIR.AgentID=?"
-- piece kOwnMessageMarksByBox: " AND (UIR.AgentID=? OR Tickets.TicketBoxID IN (SELECT UB.TicketBoxID FROM TicketBoxes UB WHERE UB.UnreadMode<>0))"
-- piece kMessagesEnd: ")) UM)"
-- piece kUnreadNotes
SELECT 1 FROM TicketNotes UTN WHERE UTN.TicketID=Tickets.TicketID
-- piece kNotesSince: " AND UTN.DateCreated > ?"
-- piece kNoteMarks: " AND NOT EXISTS (SELECT 1 FROM TicketNotesRead UNR WHERE UNR.TicketNoteID=UTN.TicketNoteID"
-- piece kOwnNoteMarks: " AND UNR.AgentID=?"
-- piece kOwnNoteMarksByBox: " AND (UNR.AgentID=? OR Tickets.TicketBoxID IN (SELECT UB.TicketBoxID FROM TicketBoxes UB WHERE UB.UnreadMode<>0))"
-- piece kNotesEnd: ")) UN)"
-- piece kFirstCount: "(SELECT COUNT(*) FROM ("
-- piece kNextCount: ", (SELECT COUNT(*) FROM ("
-- piece kFirstExists: "(EXISTS ("
-- piece kNextExists: " OR EXISTS ("
-- piece kExistsEnd: "))"
-- piece kConditionEnd: ")"

-- The unread counts of tickets ({counts}: both counts under one rule).
-- kPageCounts "UnreadCounts.Page": PageCounts(SqlValues, IdSpan)
-- fill counts: (SELECT COUNT(*) FROM (SELECT 1 FROM TicketNotes UTN WHERE UTN.TicketID=Tickets.TicketID) UM), (SELECT COUNT(*) FROM (SELECT 1 FROM TicketNotes UTN WHERE UTN.TicketID=Tickets.TicketID AND UTN.DateCreated > ?) UN)
-- fill ids: ?, ?
SELECT Tickets.TicketID, {counts} FROM Tickets WHERE TicketID IN ({ids});
