-- NULL integers and texts read as 0 and "".
-- row HistoryRow(int32_t msgId = 0, int32_t ticketId = 0, std::string subject,
--     std::optional<TIMESTAMP_STRUCT> date, std::string from, int32_t contactId = 0,
--     int32_t inbound = 0, std::string to)

-- A contact's history: its inbound messages joined to the live contact ({inContact}{inLive}),
-- its outbound messages through their contacts ({outFilter}{outId}{outEnd}).
-- piece kContactJoin: "INNER JOIN Contacts C ON M.ContactID = C.ContactID "
-- piece kContactLive: " AND C.IsDeleted=0"
-- piece kInboundOfContact: " AND M.ContactID="
-- piece kOutboundOfContact
AND M.OutboundMessageID IN (SELECT OutboundMessageID FROM OutboundMessageContacts OC
    INNER JOIN Contacts C on OC.ContactID = C.ContactID WHERE C.IsDeleted=0 AND OC.ContactID=
-- piece kOutboundOfContactEnd: ") "

-- The conditions on the chosen object of the other histories ({inFilter}{inId},
-- {outFilter}{outId}), by agent, ticket box and category; the category's outbound condition is
-- on the ticket ({outJoin}).
-- piece kInboundOfAgent: " AND M.OriginalOwnerID="
-- piece kOutboundOfAgent: " AND M.AgentID = "
-- piece kOfTicketBox: " AND M.OriginalTicketBoxID="
-- piece kInboundOfCategory: " AND M.OriginalTicketCategoryID="
-- piece kOutboundOfCategory: " AND T.TicketCategoryID="
-- piece kTicketJoin: "INNER JOIN Tickets as T ON M.TicketID = T.TicketID "

-- The messages of tickets the agent may read ({readable}, domain/TicketReadRule.h, the agent
-- written as a number) by this column.
-- piece kTicketColumn: "M.TicketID"

-- The inbound and outbound parts, by MSG_FILTER 0: both parts; 1: inbound; 2: outbound.
-- Unused slots are empty.
-- kBoth "ReportHistory.Both": HistoryRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill top: 251
-- fill inContact: INNER JOIN Contacts C ON M.ContactID = C.ContactID
-- fill inLive: AND C.IsDeleted=0
-- fill inFilter: AND M.ContactID=
-- fill inId: 1
-- fill readable: AND (M.TicketID <= 0 OR EXISTS (SELECT 1 FROM Tickets WHERE Tickets.TicketID = M.TicketID AND Tickets.TicketBoxID IN (1,2)))
-- fill outJoin: INNER JOIN Tickets as T ON M.TicketID = T.TicketID
-- fill outFilter: AND M.OutboundMessageID IN (SELECT OutboundMessageID FROM OutboundMessageContacts OC INNER JOIN Contacts C on OC.ContactID = C.ContactID WHERE C.IsDeleted=0 AND OC.ContactID=
-- fill outId: 1
-- fill outEnd: )
SET ROWCOUNT {top}
    SELECT M.InboundMessageID,M.TicketID,M.Subject,M.DateReceived,M.EmailFrom,M.ContactID,1,M.EmailTo
    FROM InboundMessages as M {inContact} WHERE M.IsDeleted=0 {inLive}
    AND M.DateReceived BETWEEN ? AND ? {inFilter}{inId} {readable}
    UNION ALL
    SELECT M.OutboundMessageID,M.TicketID,M.Subject,M.EmailDateTime,M.EmailFrom,0,0,M.EmailTo
    FROM OutboundMessages as M {outJoin} WHERE M.IsDeleted=0 AND M.OutboundMessageStateID > 1
    AND M.EmailDateTime BETWEEN ? AND ? {outFilter}{outId}{outEnd} {readable}
    ORDER BY 4;

-- kParts[] "ReportHistory.Inbound": HistoryRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill top: 251
-- fill inContact: INNER JOIN Contacts C ON M.ContactID = C.ContactID
-- fill inLive: AND C.IsDeleted=0
-- fill inFilter: AND M.ContactID=
-- fill inId: 1
-- fill readable: AND (M.TicketID <= 0 OR EXISTS (SELECT 1 FROM Tickets WHERE Tickets.TicketID = M.TicketID AND Tickets.TicketBoxID IN (1,2)))
SET ROWCOUNT {top}
    SELECT M.InboundMessageID,M.TicketID,M.Subject,M.DateReceived,M.EmailFrom,M.ContactID,1,M.EmailTo
    FROM InboundMessages as M {inContact} WHERE M.IsDeleted=0 {inLive}
    AND M.DateReceived BETWEEN ? AND ? {inFilter}{inId} {readable}
    ORDER BY 4;
-- kParts[] "ReportHistory.Outbound": HistoryRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill top: 251
-- fill outJoin: INNER JOIN Tickets as T ON M.TicketID = T.TicketID
-- fill outFilter: AND M.OutboundMessageID IN (SELECT OutboundMessageID FROM OutboundMessageContacts OC INNER JOIN Contacts C on OC.ContactID = C.ContactID WHERE C.IsDeleted=0 AND OC.ContactID=
-- fill outId: 1
-- fill outEnd: )
-- fill readable: AND (M.TicketID <= 0 OR EXISTS (SELECT 1 FROM Tickets WHERE Tickets.TicketID = M.TicketID AND Tickets.TicketBoxID IN (1,2)))
SET ROWCOUNT {top}
    SELECT M.OutboundMessageID,M.TicketID,M.Subject,M.EmailDateTime,M.EmailFrom,0,0,M.EmailTo
    FROM OutboundMessages as M {outJoin} WHERE M.IsDeleted=0 AND M.OutboundMessageStateID > 1
    AND M.EmailDateTime BETWEEN ? AND ? {outFilter}{outId}{outEnd} {readable}
    ORDER BY 4;

-- form kContactField: ContactField(std::optional<std::string> contact @url:CONTACT?)
-- form kFilterField: FilterField(int filter = 0 @url:MSG_FILTER)
