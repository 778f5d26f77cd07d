-- The shared words (agent 0) and the agent's own.
-- kLexicon "SpellCheck.Lexicon": std::optional<std::string>(int32_t)
SELECT Word FROM CustomDictionary WHERE AgentID IN (0,?);

-- The names and e-mail addresses (data type 1) of the ticket's live contacts.
-- row NameAddressRow(std::optional<std::string> name, std::optional<std::string> address)
-- kTicketContacts "SpellCheck.TicketContacts": NameAddressRow(int32_t)
SELECT Contacts.Name, PersonalData.DataValue FROM TicketContacts
    INNER JOIN Contacts ON TicketContacts.ContactID = Contacts.ContactID
    LEFT JOIN PersonalData ON PersonalData.ContactID = Contacts.ContactID AND PersonalData.PersonalDataTypeID = 1
    WHERE TicketContacts.TicketID=? AND Contacts.IsDeleted=0;

-- form kCheckForm: CheckForm(std::string text @form:BODYTEXT, int html = 0 @form:ishtml?,
--     int ticketId = 0 @form:TicketID?)
