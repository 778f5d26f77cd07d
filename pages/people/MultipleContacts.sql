-- kMessageContacts "MultipleContacts.OfMessage": ContactWithAddress(int32_t)
SELECT DISTINCT OutboundMessageContacts.ContactID, Contacts.Name, DataValue FROM
    OutboundMessageContacts INNER JOIN Contacts ON OutboundMessageContacts.ContactID =
    Contacts.ContactID INNER JOIN PersonalData ON Contacts.DefaultEmailAddressID =
    PersonalData.PersonalDataID WHERE OutboundMessageContacts.OutboundMessageID = ? AND
    Contacts.IsDeleted=0 ORDER BY 1,2;

-- form kViewField: ViewField(std::optional<int> view @url:TicketBoxView?)
-- form kOwnerForm: OwnerForm(std::optional<std::string> ticketIds @url:TicketID?,
--     std::optional<std::string> messageIds @url:OutboundMsgID?)
