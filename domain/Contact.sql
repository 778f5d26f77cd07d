-- kDefaultEmailId "Contact.DefaultEmailId": int32_t(int32_t)
SELECT DefaultEmailAddressID FROM Contacts WHERE ContactID = ?;

-- kNoteCount "Contact.NoteCount": int32_t(int32_t)
SELECT COUNT(*) FROM ContactNotes WHERE ContactID=?;

-- The contact's rows are its own, never an agent's (AgentID 0).
-- kStoredData "Contact.StoredData": PersonalDataRow by column(int32_t)
SELECT PersonalDataID, ContactID, AgentID, PersonalDataTypeID, DataValue, Note FROM PersonalData
    WHERE AgentID = 0 AND ContactID = ? ORDER BY PersonalDataTypeID;

-- A saved contact is live again.
-- kUpdate "Contact.Update": void(ContactsRow by column)
UPDATE Contacts SET Name=?, CompanyName=?, Title=?, WebPageAddress=?, StreetAddress1=?,
    StreetAddress2=?, City=?, State=?, ZipCode=?, Country=?, IsDeleted=0, DeletedTime=NULL,
    DeletedBy=0, OwnerID=?, DefaultEmailAddressID=? WHERE ContactID=?;

-- kLiveTickets "Contact.LiveTickets": int32_t(int32_t)
SELECT TicketContacts.TicketID FROM TicketContacts
    INNER JOIN Tickets ON TicketContacts.TicketID = Tickets.TicketID
    WHERE Tickets.IsDeleted = 0 AND ContactID = ?;

-- kAllTickets "Contact.AllTickets": int32_t(int32_t)
SELECT TicketID FROM TicketContacts WHERE ContactID=?;

-- The merge: links move to the destination unless it has them already; the rest go.
-- kMoveTicketLinks "Contact.MoveTicketLinks": void(int32_t, int32_t, int32_t)
UPDATE TicketContacts SET ContactID = ? WHERE ContactID = ? AND TicketID NOT IN (SELECT TicketID
    FROM TicketContacts WHERE ContactID = ?);

-- kDropTicketLinks "Contact.DropTicketLinks": void(int32_t)
DELETE FROM TicketContacts WHERE ContactID = ?;

-- kMoveMessageLinks "Contact.MoveMessageLinks": void(int32_t, int32_t, int32_t)
UPDATE OutboundMessageContacts SET ContactID = ?
    WHERE ContactID = ? AND OutboundMessageID NOT IN (SELECT OutboundMessageID
    FROM OutboundMessageContacts WHERE ContactID = ?);

-- kDropMessageLinks "Contact.DropMessageLinks": void(int32_t)
DELETE FROM OutboundMessageContacts WHERE ContactID = ?;

-- kMoveAddresses "Contact.MoveAddresses": void(int32_t, int32_t, int32_t)
Update PersonalData SET ContactID = ? WHERE ContactID = ? AND PersonalDataTypeID = ?;

-- kTrash "Contact.Trash": void(int32_t, TIMESTAMP_STRUCT, int32_t)
UPDATE Contacts SET IsDeleted=1, DeletedBy=?, DeletedTime=? WHERE ContactID=?;

-- Only a trashed contact comes back: a live one is left as it is, one being created stays so.
-- kRestore "Contact.Restore": void(int32_t)
UPDATE Contacts SET IsDeleted=0 WHERE ContactID=? AND IsDeleted=1;

-- kLeaveAgentLists "Contact.LeaveAgentLists": void(int32_t)
DELETE FROM AgentContacts WHERE ContactID=?;

-- A live contact, claimed by an update that changes nothing and holds its row till the commit.
-- kClaimLive "Contact.ClaimLive": void(int32_t)
UPDATE Contacts SET IsDeleted=IsDeleted WHERE ContactID=? AND IsDeleted=0;
