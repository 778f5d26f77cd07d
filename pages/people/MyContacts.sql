-- kContactOfAddress "MyContacts.ContactOfAddress": int32_t(std::string)
SELECT PersonalData.ContactID FROM Contacts,PersonalData
    WHERE PersonalData.DataValue=? AND PersonalData.PersonalDataTypeID=1 AND Contacts.IsDeleted=0 AND PersonalDataID=Contacts.DefaultEmailAddressID;

-- row AgentContactRow(int32_t entry = 0, std::string name, int32_t contact = 0, std::string email)
-- kList "MyContacts.List": AgentContactRow(int32_t)
SELECT AgentContacts.AgentContactID,Contacts.Name,Contacts.ContactID,(SELECT DataValue
    FROM PersonalData
    WHERE PersonalData.PersonalDataID = Contacts.DefaultEmailAddressID ) as DataValue
    FROM AgentContacts INNER JOIN Contacts ON AgentContacts.ContactID = Contacts.ContactID
    WHERE AgentContacts.AgentID=? AND Contacts.IsDeleted=0 Order By DataValue;

-- form kAddForm: AddForm(std::string email @txtEmail fits PersonalData.DataValue "E-mail address")

-- form kRemoveForm: RemoveForm(std::vector<int> entries @selectID)
