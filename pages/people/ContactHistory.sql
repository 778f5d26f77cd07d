-- row ContactRow(std::string name, std::string email)
-- kContact "ContactHistory.Contact": ContactRow(int32_t)
SELECT Contacts.Name, (SELECT DataValue FROM PersonalData
    WHERE PersonalDataID = Contacts.DefaultEmailAddressID) FROM Contacts WHERE ContactID=?;
