-- The live contact whose e-mail address is the one given.
-- kByAddress "ContactFns.ByAddress": int32_t(std::string)
SELECT PersonalData.ContactID FROM PersonalData INNER JOIN Contacts ON
    PersonalData.ContactID = Contacts.ContactID WHERE PersonalData.PersonalDataTypeID=1
    AND Contacts.IsDeleted = 0 AND PersonalData.DataValue = ?;

-- A new contact is not live (IsDeleted 2) until its default address is set.
-- kInsertContact "ContactFns.InsertContact": void(std::string, TIMESTAMP_STRUCT)
INSERT INTO Contacts (Name, DateCreated, IsDeleted) VALUES (?, ?, 2);

-- kInsertAddress "ContactFns.InsertAddress": void(int32_t, std::string)
INSERT INTO PersonalData (ContactID, PersonalDataTypeID, DataValue) VALUES (?, 1, ?);

-- Held to the end of the transaction: a second front end adding the same address waits here.
-- kLockAddress "ContactFns.LockAddress": std::optional<std::string>(std::string)
SELECT pg_advisory_xact_lock(hashtext(lower(?)));

-- kSetDefaultAddress "ContactFns.SetDefaultAddress": void(int32_t, int32_t)
UPDATE Contacts SET DefaultEmailAddressID = ?, IsDeleted = 0 WHERE ContactID = ?;

-- kMessageContact "ContactFns.MessageContact": int32_t(int32_t, int32_t)
SELECT OutboundMessageContactID from OutboundMessageContacts
    WHERE OutboundMessageID=? AND ContactID=?;

-- kAddMessageContact "ContactFns.AddMessageContact": void(int32_t, int32_t)
INSERT INTO OutboundMessageContacts (OutboundMessageID,ContactID) VALUES (?,?);

-- kAgentContact "ContactFns.AgentContact": int32_t(int32_t, int32_t)
SELECT ContactID from AgentContacts WHERE AgentID=? AND ContactID=?;

-- kAddAgentContact "ContactFns.AddAgentContact": void(int32_t, int32_t)
INSERT INTO AgentContacts (AgentID,ContactID) VALUES (?,?);

-- kRemoveAgentContacts "ContactFns.RemoveAgentContacts": void(int32_t, IdSpan)
-- fill ids: ?
DELETE FROM AgentContacts WHERE AgentID = ? AND AgentContactID IN ({ids});

-- kTicketContact "ContactFns.TicketContact": int32_t(int32_t, int32_t)
SELECT TicketContactID from TicketContacts WHERE TicketID=? AND ContactID=?;

-- kAddTicketContact "ContactFns.AddTicketContact": void(int32_t, int32_t)
INSERT INTO TicketContacts (TicketID,ContactID) VALUES (?,?);

-- kRemoveTicketContact "ContactFns.RemoveTicketContact": void(int32_t, int32_t)
DELETE FROM TicketContacts WHERE TicketID=? AND ContactID=?;

-- kTicketContacts "ContactFns.TicketContacts": int32_t(int32_t)
SELECT ContactID FROM TicketContacts WHERE TicketID=?;

-- The contacts of a ticket's messages that are not deleted; both parameters are the ticket.
-- kMessageContacts "ContactFns.MessageContacts": int32_t(int32_t, int32_t)
SELECT DISTINCT ContactID FROM InboundMessages WHERE TicketID=? AND IsDeleted=0 UNION
    SELECT DISTINCT OutboundMessageContacts.ContactID FROM OutboundMessages INNER JOIN
    OutboundMessageContacts ON OutboundMessages.OutboundMessageID =
    OutboundMessageContacts.OutboundMessageID WHERE OutboundMessages.TicketID=? AND
    IsDeleted=0;

-- row ContactNameRow(std::optional<std::string> name, std::optional<std::string> address)
-- kContactNames "ContactFns.ContactNames": ContactNameRow(int32_t)
SELECT Contacts.Name, (SELECT DataValue FROM PersonalData WHERE PersonalDataID =
    Contacts.DefaultEmailAddressID ) FROM TicketContacts INNER JOIN Contacts ON
    TicketContacts.ContactID = Contacts.ContactID WHERE TicketID=? AND Contacts.IsDeleted=0
    ORDER BY TicketContactID;

-- kSetContactText "ContactFns.SetContactText": void(std::string, int32_t)
UPDATE Tickets SET Contacts=? WHERE TicketID=?;
