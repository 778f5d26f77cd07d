-- row SearchRow(int32_t id = 0, int32_t box = 0, int32_t owner = 0, int32_t lockedBy = 0, int32_t priority = 0, int32_t state = 0, std::string subject, std::string contacts, std::optional<TIMESTAMP_STRUCT> listDate, std::optional<TIMESTAMP_STRUCT> created, bool isDeleted = false, bool useTickler = false, int32_t category = 0, int32_t msgCount = 0, int32_t noteCount = 0)
-- Messages still being written (unsaved, 3) stay out of sight.
-- kRestore[] "TicketSearch.RestoreTicket": void(int32_t)
UPDATE Tickets SET IsDeleted=0,LockedBy=0 WHERE TicketID=? AND IsDeleted=1;
-- kRestore[] "TicketSearch.RestoreInbound": void(int32_t)
UPDATE InboundMessages SET IsDeleted=0 WHERE TicketID=? AND IsDeleted=1;
-- kRestore[] "TicketSearch.RestoreOutbound": void(int32_t)
UPDATE OutboundMessages SET IsDeleted=0 WHERE TicketID=? AND IsDeleted=1;

-- The default address of the message's contact (the first contact of an outbound message).
-- kInboundContactEmail "TicketSearch.InboundContactEmail": std::optional<std::string>(int32_t)
SELECT (SELECT DataValue FROM PersonalData WHERE PersonalDataID = Contacts.DefaultEmailAddressID)
    FROM InboundMessages INNER JOIN Contacts on Contacts.ContactID = InboundMessages.ContactID
    WHERE InboundMessageID=?;

-- kOutboundContactEmail "TicketSearch.OutboundContactEmail": std::optional<std::string>(int32_t)
SELECT TOP 1 (SELECT DataValue FROM PersonalData
    WHERE PersonalDataID = Contacts.DefaultEmailAddressID) FROM OutboundMessageContacts
    INNER JOIN Contacts on Contacts.ContactID = OutboundMessageContacts.ContactID
    WHERE OutboundMessageID=?;

-- The search: criteria from the URL become the conditions of {where}, put together from the
-- pieces below, with every value bound; {date} is one of the listed dates, {live} leaves out
-- deleted messages, {sort} and {dir} the order.
-- kSearch "TicketSearch.Search": SearchRow(SqlValues)
-- fill top: 26
-- fill date: T.OpenTimeStamp
-- fill live:
-- fill where: WHERE T.IsDeleted = 0 AND T.OwnerID = ?
-- fill sort: T.DateCreated
-- fill dir:
SELECT TOP {top} T.TicketID, T.TicketBoxID, T.OwnerID, T.LockedBy, T.PriorityID,
    T.TicketStateID, T.Subject, T.Contacts, {date}, T.DateCreated, T.IsDeleted, T.UseTickler,
    T.TicketCategoryID, (SELECT COUNT(*) FROM InboundMessages WHERE TicketID=T.TicketID{live})+
    (SELECT COUNT(*) FROM OutboundMessages WHERE TicketID=T.TicketID{live}),
    (SELECT COUNT(*) FROM TicketNotes WHERE TicketID=T.TicketID)
    FROM Tickets as T INNER JOIN TicketBoxes ON T.TicketBoxID = TicketBoxes.TicketBoxID
    INNER JOIN TicketCategories ON T.TicketCategoryID = TicketCategories.TicketCategoryID
    INNER JOIN Objects ON TicketBoxes.ObjectID = Objects.ObjectID {where} Order By {sort}{dir};

-- The date a ticket is listed with (server parameter 67): opened, last reopened or received.
-- piece kOpenedDate: "T.OpenTimeStamp"
-- piece kReopenedDate
CASE WHEN (SELECT TOP 1 DateTime FROM TicketHistory WHERE TicketID=T.TicketID AND
    (TicketActionID=5 OR (TicketActionID=10 AND ID1=0)) ORDER BY DateTime DESC) > T.OpenTimeStamp
    THEN (SELECT TOP 1 DateTime FROM TicketHistory WHERE TicketID=T.TicketID AND (TicketActionID=5
    OR (TicketActionID=10 AND ID1=0)) ORDER BY DateTime DESC) ELSE T.OpenTimeStamp END AS
    OpenTimeStamp

-- piece kReceivedDate
CASE WHEN (SELECT COUNT(*) FROM InboundMessages WHERE TicketID=T.TicketID) = 1 THEN (SELECT TOP
    1 EmailDateTime FROM InboundMessages WHERE TicketID=T.TicketID) ELSE T.OpenTimeStamp END AS
    OpenTimeStamp

-- Joining conditions and lists.
-- piece kAnd: " AND "
-- piece kOr: " OR "
-- piece kUnionAll: " UNION ALL "
-- piece kWhere: " WHERE "
-- piece kNone: "1=0"
-- piece kTicketIn: "T.TicketID IN ("
-- piece kOrTicketIn: " OR T.TicketID IN ("
-- piece kOrExists: " OR EXISTS ("
-- piece kDescending: " DESC"
-- piece kWhereClause: "WHERE "
-- piece kWhereAll: "WHERE 1 = 1"
-- PostgreSQL would answer a sub-select per ticket by hashing every row it could find, a whole
-- table for a common word; OFFSET 0 keeps it a look-up per ticket.
-- piece kEachTicket: " OFFSET 0"
-- Messages: the tickets of those found, or a test of each ticket's own.
-- piece kMessageExists: "EXISTS (SELECT 1 FROM "
-- piece kTicketsFrom: "SELECT TicketID FROM "
-- piece kWhereOfTicket: " WHERE TicketID=T.TicketID AND "
-- piece kMessageSubjectIs: "Subject=?"
-- piece kMessageBodyIs: "Body=?"
-- piece kAndLive: " AND IsDeleted=0"
-- piece kWhereLive: " WHERE IsDeleted=0 AND "
-- piece kWhereLiveOfTicket: " WHERE TicketID=T.TicketID AND IsDeleted=0 AND "
-- The search box: a ticket number, and the tickets whose subject holds the word.
-- piece kTicketNumber: "SELECT TicketID FROM Tickets WHERE TicketID = ?"
-- piece kSubjectTickets: "T.TicketID IN (SELECT TicketID FROM Tickets WHERE "
-- Contacts: by name and address, and their tickets.
-- piece kContactNameIs: "Contacts.Name = ?"
-- piece kAddressOfContact
EXISTS (SELECT 1 FROM PersonalData WHERE PersonalData.ContactID = Contacts.ContactID AND
    PersonalDataTypeID=1 AND DataValue LIKE ?

-- piece kContactOfAddresses: "Contacts.ContactID IN (SELECT ContactID FROM PersonalData WHERE PersonalDataTypeID=1 AND "
-- piece kAddressIs: "DataValue = ?"
-- piece kContactTickets: "SELECT TicketContacts.TicketID FROM TicketContacts INNER JOIN Contacts ON Contacts.ContactID = TicketContacts.ContactID WHERE "
-- piece kTicketContactExists
EXISTS (SELECT 1 FROM TicketContacts INNER JOIN Contacts ON Contacts.ContactID =
    TicketContacts.ContactID WHERE TicketContacts.TicketID = T.TicketID AND (

-- The criteria on the ticket. The "+" keeps the planner from reading the tickets through that
-- column's index when the other criteria find few, or a subject many tickets have.
-- piece kTrashedFew: "+T.IsDeleted = 1"
-- piece kTrashed: "T.IsDeleted = 1"
-- piece kLiveFew: "+T.IsDeleted = 0"
-- piece kLive: "T.IsDeleted = 0"
-- piece kSavedOrOwn: "(T.IsDeleted <> ? OR T.OwnerID = ?)"
-- piece kIdBelow: "T.TicketID < ?"
-- piece kIdAbove: "T.TicketID > ?"
-- piece kSubjectIs: "T.Subject = ?"
-- piece kSubjectIsWalked: "+T.Subject = ?"
-- piece kOwnerIs: "T.OwnerID = ?"
-- piece kCategoryIs: "T.TicketCategoryID = ?"
-- piece kLocked: "T.LockedBy>0"
-- piece kUnlocked: "T.LockedBy=0"
-- piece kPriorityIs: "T.PriorityID = ?"
-- piece kBoxIs: "T.TicketBoxID = ?"
-- piece kOpenState: "T.TicketStateID>1"
-- piece kStateIs: "T.TicketStateID = ?"
-- piece kCreatedBetween: "T.DateCreated BETWEEN ? AND ?"
-- piece kOpenedBetween: "T.OpenTimestamp BETWEEN ? AND ?"
-- piece kEmailedBetween
T.TicketID IN (SELECT TicketID FROM InboundMessages WHERE TicketID=T.TicketID AND EmailDateTime
    BETWEEN ? AND ?)

-- piece kNoteHolds: "T.TicketID IN (SELECT TicketID FROM TicketNotes WHERE Note LIKE ? )"
-- NOT IN keeps every ticket when the message is gone, where != would keep none.
-- piece kNotOfInbound
T.TicketID NOT IN (SELECT TicketID FROM InboundMessages WHERE InboundMessageID=?)

-- piece kNotOfOutbound
T.TicketID NOT IN (SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?)

-- piece kOfInbound: "T.TicketID IN (SELECT TicketID FROM InboundMessages WHERE InboundMessageID=?)"
-- piece kOfOutbound: "T.TicketID IN (SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?)"
