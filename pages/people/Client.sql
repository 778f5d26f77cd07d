-- The alert statements take {readable}, which leaves out alerts about tickets the agent may not
-- read (ReadableAlerts).
-- kDeleteAll "Client.DeleteAllAlerts": void(int32_t, SqlValues)
-- fill readable: AND AlertMsgs.TicketID <= 0
DELETE FROM AlertMsgs WHERE AgentID=? {readable};

-- The alerts above an id, those of them not viewed, and the newest id of all.
-- row AlertCounts(int32_t total = 0, int32_t unread = 0, int32_t newest = 0)
-- kAlertCounts "Client.AlertCounts": AlertCounts(int32_t, int32_t, int32_t, SqlValues)
-- fill readable: AND AlertMsgs.TicketID <= 0
SELECT CAST(COALESCE(SUM(CASE WHEN AlertMsgID>? THEN 1 ELSE 0 END), 0) AS INT),
    CAST(COALESCE(SUM(CASE WHEN AlertMsgID>? AND Viewed=0 THEN 1 ELSE 0 END), 0) AS INT),
    MAX(AlertMsgID) FROM AlertMsgs WHERE AgentID=? {readable};

-- row AlertRow(int32_t id = 0, int32_t eventId = 0, int32_t ticketId = 0, std::optional<TIMESTAMP_STRUCT> created, unsigned char viewed = 0, std::string subject, std::string event)
-- kContactOfPhone "Client.ContactOfPhone": std::optional<int32_t>(std::string)
SELECT MIN(PersonalData.ContactID) FROM PersonalData
    INNER JOIN PersonalDataTypes ON PersonalData.PersonalDataTypeID = PersonalDataTypes.PersonalDataTypeID
    WHERE REVERSE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(PersonalData.DataValue,'-',''),'.',''),' ',''),'(',''),')','')) LIKE ? AND PersonalDataTypes.TypeName LIKE '%phone%';

-- row ContactCardRow(std::string title @Title, std::string name @Name, std::string company @Company, std::string street1 @StreetAddress1, std::string street2 @StreetAddress2, std::string city @City, std::string state @State, std::string zip @Zip, std::string country @Country, std::string website @Website, int32_t defaultAddressId = 0)
-- kContact "Client.Contact": ContactCardRow(int32_t)
SELECT Title,Name,CompanyName,StreetAddress1,StreetAddress2,City,State,ZipCode,Country,WebPageAddress,DefaultEmailAddressID
    FROM Contacts WHERE ContactID=?;

-- kContactAddress "Client.ContactAddress": std::string(int32_t, int32_t)
SELECT DataValue FROM PersonalData WHERE AgentID = 0 AND ContactID = ? AND PersonalDataID = ?;

-- kDeleteSome "Client.DeleteAlerts": void(int32_t, IdSpan, SqlValues)
-- fill ids: ?
-- fill readable: AND AlertMsgs.TicketID <= 0
DELETE FROM AlertMsgs WHERE AgentID=? AND AlertMsgID IN ({ids}) {readable};

-- kAlerts "Client.Alerts": AlertRow(int32_t, int32_t, SqlValues)
-- fill top: 1
-- fill readable: AND AlertMsgs.TicketID <= 0
SELECT TOP {top} AlertMsgs.AlertMsgID, AlertMsgs.AlertEventID, AlertMsgs.TicketID,
    AlertMsgs.DateCreated, AlertMsgs.Viewed, AlertMsgs.Subject, AlertEvents.Description
    FROM AlertMsgs INNER JOIN AlertEvents ON AlertMsgs.AlertEventID=AlertEvents.AlertEventID
    WHERE AgentID=? AND AlertMsgID>? {readable} ORDER BY DateCreated DESC;

-- form kActionField: ActionField(std::string action @url:Action?)
-- The posted form's list, else the XML form's, which must then give it.
-- form kSelectForm: SelectForm(std::string list @form:selectId|selectId)
-- form kMaxIdField: MaxIdField(int maxId = 0 @url:maxid?)
-- form kPhoneField: PhoneField(std::string phone @url:phone?)
-- form kContactField: ContactField(int contactId = 0 @url:contact?)
-- form kTicketField: TicketField(int ticketId = 0 @url:ticketid)
