-- kCount "ContactHistory.Count": int32_t(int32_t)
SELECT COUNT(*) FROM Tickets WHERE IsDeleted=0 AND TicketID IN (SELECT TicketID FROM TicketContacts
    WHERE ContactID=?);

-- row ContactRow(std::string name, std::string email)
-- kContact "ContactHistory.Contact": ContactRow(int32_t)
SELECT Contacts.Name, (SELECT DataValue FROM PersonalData
    WHERE PersonalDataID = Contacts.DefaultEmailAddressID) FROM Contacts WHERE ContactID=?;
