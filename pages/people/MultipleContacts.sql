-- kMessageContacts "MultipleContacts.OfMessage": ContactWithAddress(int32_t)
SELECT DISTINCT OutboundMessageContacts.ContactID, Contacts.Name, DataValue FROM
    OutboundMessageContacts INNER JOIN Contacts ON OutboundMessageContacts.ContactID =
    Contacts.ContactID INNER JOIN PersonalData ON Contacts.DefaultEmailAddressID =
    PersonalData.PersonalDataID WHERE OutboundMessageContacts.OutboundMessageID = ? AND
    Contacts.IsDeleted=0 ORDER BY 1,2;

-- form kViewField: ViewField(std::optional<int> view @url:TicketBoxView?)

-- The ticket whose contacts are listed, else the outgoing message; each the first of a list.
-- form kListsForm: ListsForm(std::optional<std::string> tickets @url:TicketID?,
--     std::optional<std::string> messages @url:OutboundMsgID?)
