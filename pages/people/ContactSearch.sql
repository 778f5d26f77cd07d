-- row ResultRow(int32_t id = 0, std::string name, std::string email, int32_t noteCount = 0)
-- kContactName "ContactSearch.ContactName": std::string(int32_t)
SELECT Name FROM Contacts WHERE ContactID=?;

-- kDeleteContact "ContactSearch.DeleteContact": void(int32_t, TIMESTAMP_STRUCT, int32_t)
UPDATE Contacts SET IsDeleted=1, DeletedBy=?, DeletedTime=? WHERE ContactID=?;

-- kDeleteAgentContacts "ContactSearch.DeleteAgentContacts": void(int32_t)
DELETE FROM AgentContacts WHERE ContactID=?;

-- kTicketsOf "ContactSearch.TicketsOf": int32_t(int32_t)
SELECT TicketID FROM TicketContacts WHERE ContactID=?;
