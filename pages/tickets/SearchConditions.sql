-- The pieces the ticket search's conditions (its {where} slot) are put together from.

-- How big the help desk is, by the largest key of the tickets and of the contacts.
-- row SizesRow(int32_t tickets = 0, int32_t contacts = 0)
-- kSizes "SearchConditions.Sizes": SizesRow()
SELECT (SELECT MAX(TicketID) FROM Tickets), (SELECT MAX(ContactID) FROM Contacts);

-- Joining conditions and lists.
-- piece kAnd: " AND "
-- piece kOr: " OR "
-- piece kUnionAll: " UNION ALL "
-- piece kWhere: " WHERE "
-- piece kNone: "1=0"
-- piece kTicketIn: "T.TicketID IN ("
-- A list of few tickets on PostgreSQL: an array made once, whose tickets are read by their key.
-- The planner would weigh an IN list against reading the tickets newest first and, the criteria
-- on the ticket hidden from its statistics by "+", read every ticket instead.
-- piece kTicketInArray: "T.TicketID = ANY (ARRAY("
-- piece kOrTicketIn: " OR T.TicketID IN ("
-- piece kOrExists: " OR EXISTS ("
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
-- piece kSubjectTickets: "SELECT TicketID FROM Tickets WHERE "
-- Contacts: by name and address, and their tickets.
-- piece kContactNameIs: "Contacts.Name = ?"
-- piece kAddressOfContact
EXISTS (SELECT 1 FROM PersonalData WHERE PersonalData.ContactID = Contacts.ContactID AND
    PersonalDataTypeID=1 AND DataValue LIKE ?

-- piece kContactOfAddresses: "Contacts.ContactID IN (SELECT ContactID FROM PersonalData WHERE PersonalDataTypeID=1 AND "
-- piece kAddressIs: "DataValue = ?"
-- piece kContactTickets: "SELECT TicketContacts.TicketID FROM TicketContacts INNER JOIN Contacts ON Contacts.ContactID = TicketContacts.ContactID WHERE "
-- On PostgreSQL the contacts are found first and their links by the contact's index: a join would
-- be hashed over every link once the contacts found number a few hundred.
-- piece kContactTicketsArray: "SELECT TicketID FROM TicketContacts WHERE ContactID = ANY (ARRAY(SELECT Contacts.ContactID FROM Contacts WHERE "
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

-- What a count of the tickets found reads first: the tickets, or lists of the tickets of rows a
-- text index holds, each ticket then read by its key as the list goes, so that the count stops
-- with the rows it needs. SQLite keeps the order of a CROSS JOIN; PostgreSQL would rather hash a
-- whole list first, which LATERAL with OFFSET 0 (a look-up per row) keeps it from.
-- piece kTicketsFound: "Tickets as T"
-- piece kSelect: "SELECT "
-- piece kFrom: " FROM "
-- piece kTicketOfTicket: "Tickets.TicketID"
-- piece kTicketOfLink: "TicketContacts.TicketID"
-- piece kTicketsOfSubject: "SELECT TicketID FROM Tickets WHERE Subject = ?"
-- piece kFoundFirst: ") Found CROSS JOIN Tickets as T ON T.TicketID = Found.TicketID"
-- piece kLinksOfContactFirst: "CROSS JOIN TicketContacts ON TicketContacts.ContactID = Contacts.ContactID"
-- piece kLinksOfAddressFirst: "CROSS JOIN TicketContacts ON TicketContacts.ContactID = PersonalData.ContactID"
-- piece kFoundEach
) Found CROSS JOIN LATERAL (SELECT * FROM Tickets WHERE Tickets.TicketID = Found.TicketID
    OFFSET 0) T

-- piece kLinksOfContactEach
CROSS JOIN LATERAL (SELECT TicketID FROM TicketContacts WHERE TicketContacts.ContactID =
    Contacts.ContactID OFFSET 0) TicketContacts

-- piece kLinksOfAddressEach
CROSS JOIN LATERAL (SELECT TicketID FROM TicketContacts WHERE TicketContacts.ContactID =
    PersonalData.ContactID OFFSET 0) TicketContacts
