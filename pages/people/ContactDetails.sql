-- kDefaultEmailId "ContactDetails.DefaultEmailId": int32_t(int32_t)
SELECT DefaultEmailAddressID FROM Contacts WHERE ContactID = ?;

-- kNoteCount "ContactDetails.NoteCount": int32_t(int32_t)
SELECT COUNT(*) FROM ContactNotes WHERE ContactID=?;

-- kDeleteRow "ContactDetails.DeleteRow": void(int32_t)
DELETE FROM PersonalData WHERE PersonalDataID=?;

-- kLinkedTickets "ContactDetails.LinkedTickets": int32_t(int32_t)
SELECT TicketContacts.TicketID FROM TicketContacts
    INNER JOIN Tickets ON TicketContacts.TicketID = Tickets.TicketID
    WHERE Tickets.IsDeleted = 0 AND ContactID = ?;

-- The merge: links move to the destination unless it has them already; the rest go.
-- kMoveTicketLinks "ContactDetails.MoveTicketLinks": void(int32_t, int32_t, int32_t)
UPDATE TicketContacts SET ContactID = ? WHERE ContactID = ? AND TicketID NOT IN (SELECT TicketID
    FROM TicketContacts WHERE ContactID = ?);

-- kDropTicketLinks "ContactDetails.DropTicketLinks": void(int32_t)
DELETE FROM TicketContacts WHERE ContactID = ?;

-- kMoveMessageLinks "ContactDetails.MoveMessageLinks": void(int32_t, int32_t, int32_t)
UPDATE OutboundMessageContacts SET ContactID = ?
    WHERE ContactID = ? AND OutboundMessageID NOT IN (SELECT OutboundMessageID
    FROM OutboundMessageContacts WHERE ContactID = ?);

-- kDropMessageLinks "ContactDetails.DropMessageLinks": void(int32_t)
DELETE FROM OutboundMessageContacts WHERE ContactID = ?;

-- kMoveAddresses "ContactDetails.MoveAddresses": void(int32_t, int32_t, int32_t)
Update PersonalData SET ContactID = ? WHERE ContactID = ? AND PersonalDataTypeID = ?;

-- kRetire "ContactDetails.Retire": void(int32_t, TIMESTAMP_STRUCT, int32_t)
Update Contacts SET IsDeleted=1,DeletedBy=?,DeletedTime=? WHERE ContactID = ?;

-- The contact's fields as the form posts them.
-- form kContactFields: ContactRecord(name @FULLNAME cut 254, title @TITLE cut 19,
--     company @COMPANY cut 49, website @WEBSITE cut 254, street1 @ADDRESS1 cut 74,
--     street2 @ADDRESS2 cut 74, city @CITY cut 34, state @STATE cut 29, zip @ZIP cut 19,
--     country @COUNTRY cut 54, ownerId @OWNERID)

-- form kFormTail: FormTail(std::string defaultEmail @DEFAULTEMAIL cut 254,
--     int maxId = 0 @PERSONALDATAMAXID)

-- form kRowList: RowList(std::vector<int> numbers @PERSONALDATAIDCOLLECTION)

-- One posted row, numbered: "PERSONALDATATYPE3", "PERSONALDATA3".
-- form kPostedRow: PostedRow(int type = 0 @PERSONALDATATYPE,
--     std::string value @PERSONALDATA cut 254)

-- The address a link opens the contact page with.
-- form kAddressForm: AddressForm(std::string email @form:email? atmost 255)

-- kContact "ContactDetails.Contact": ContactRecord(int32_t)
SELECT Name, CompanyName, Title, WebPageAddress, StreetAddress1, StreetAddress2, City, State,
    ZipCode, Country, DateCreated, IsDeleted, OwnerID, DefaultEmailAddressID FROM Contacts WHERE
    ContactID=?;

-- A saved contact is live again.
-- kUpdateContact "ContactDetails.UpdateContact": void(std::string, std::string, std::string, std::string, std::string, std::string, std::string, std::string, std::string, std::string, int32_t, int32_t, int32_t)
UPDATE Contacts SET Name=?, CompanyName=?, Title=?, WebPageAddress=?, StreetAddress1=?,
    StreetAddress2=?, City=?, State=?, ZipCode=?, Country=?, IsDeleted=0, DeletedTime=NULL, DeletedBy=0,
    OwnerID=?, DefaultEmailAddressID=? WHERE ContactID=?;

-- kStoredRows "ContactDetails.StoredRows": PersonalDataItem(int32_t, int32_t)
SELECT PersonalDataID, PersonalDataTypeID, DataValue, Note FROM PersonalData WHERE AgentID = ? AND
    ContactID = ? ORDER BY PersonalDataTypeID;

-- The contact's rows are its own, never an agent's (AgentID 0).
-- kInsertRow "ContactDetails.InsertRow": void(int32_t, int32_t, std::string, std::string)
INSERT INTO PersonalData (ContactID, AgentID, PersonalDataTypeID, DataValue, Note) VALUES (?, 0, ?,
    ?, ?);

-- kUpdateRow "ContactDetails.UpdateRow": void(int32_t, int32_t, std::string, std::string, int32_t)
UPDATE PersonalData SET ContactID=?, AgentID=0, PersonalDataTypeID=?, DataValue=?, Note=? WHERE
    PersonalDataID=?;

-- kInsertContact "ContactDetails.InsertContact": void(std::string, std::string, std::string, std::string, std::string, std::string, std::string, std::string, std::string, std::string, std::optional<TIMESTAMP_STRUCT>, unsigned char, std::optional<TIMESTAMP_STRUCT>, int32_t, int32_t, int32_t)
INSERT INTO Contacts (Name, CompanyName, Title, WebPageAddress, StreetAddress1, StreetAddress2,
    City, State, ZipCode, Country, DateCreated, IsDeleted, DeletedTime, DeletedBy, OwnerID,
    DefaultEmailAddressID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);
