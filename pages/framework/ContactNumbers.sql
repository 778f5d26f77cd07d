-- row NumberRow(int32_t contactId = 0, std::string type, std::string number, int32_t id = 0)
-- Data types 2, 3 and 4 are the phone numbers.
-- kNumbers "ContactNumbers.Numbers": NumberRow(int32_t)
SELECT pd.contactid,pdt.typename,pd.datavalue,pd.personaldataid FROM personaldatatypes pdt
    INNER JOIN personaldata pd ON pdt.personaldatatypeid=pd.personaldatatypeid
    WHERE pd.personaldatatypeid in (2,3,4) AND pd.contactid=?;

-- kTicketContacts "ContactNumbers.OfTicket": ContactWithAddress(int32_t)
SELECT DISTINCT TicketContacts.ContactID, Contacts.Name, DataValue FROM TicketContacts INNER JOIN
    Contacts ON TicketContacts.ContactID = Contacts.ContactID INNER JOIN PersonalData ON
    Contacts.DefaultEmailAddressID = PersonalData.PersonalDataID WHERE TicketContacts.TicketID = ? AND
    Contacts.IsDeleted=0 ORDER BY 1, 2 ;
