-- row ExtensionRow(int32_t id = 0 @ID, std::string description @Description, int32_t serverId = 0 @ServerID, bool isDefault = false @IsDefault, int32_t extension = 0 @Extension, std::string pin, bool isEnabled = false)
-- kExtensions "VoipCall.Extensions": ExtensionRow(int32_t)
SELECT VoipExtensionID,Description,VoipServerID,IsDefault,Extension,Pin,IsEnabled
    FROM VoipExtensions WHERE AgentID=? ORDER BY IsDefault DESC,Description;

-- row ServerRow(int32_t id = 0 @VSID, std::string description @Description)
-- kServers "VoipCall.Servers": ServerRow()
SELECT VoipServerID,Description FROM VoipServers ORDER BY IsDefault DESC,Description;

-- row DialingCodeRow(int32_t id = 0 @ID, int32_t serverId = 0 @VSID, std::string description @Description, std::string code @DialingCode, bool isDefault = false @IsDefault)
-- kDialingCodes "VoipCall.DialingCodes": DialingCodeRow()
SELECT VoipDialingCodeID,VoipServerID,Description,DialingCode,IsDefault FROM VoipDialingCodes
    WHERE IsEnabled=1 ORDER BY VoipServerID,Description;

-- What a call needs of the extension, its server and the dialing code.
-- row CallExtension(int32_t serverId = 0, int32_t agentId = 0, int32_t extension = 0, std::string pin)
-- kCallExtension "VoipCall.CallExtension": CallExtension(int32_t)
SELECT VoipServerID,AgentID,Extension,Pin FROM VoipExtensions WHERE VoipExtensionID=?;

-- row CallServer(std::string url, int32_t port = 0)
-- kCallServer "VoipCall.CallServer": CallServer(int32_t)
SELECT Url,Port FROM VoipServers WHERE VoipServerID=?;

-- kCallPrefix "VoipCall.CallPrefix": std::string(int32_t)
SELECT DialingCode FROM VoipDialingCodes WHERE VoipDialingCodeID=?;

-- form kDialForm: VoipDialRequest(extensionId @Extension, numberId @Number,
--     dialingCodeId @DialingCode, contactId @Contact, numToDial @numToDial? fits PersonalData.DataValue "Number to dial")

-- kContact "VoipCall.Contact": ContactWithAddress(int32_t)
SELECT DISTINCT Contacts.ContactID, Contacts.Name, PersonalData.DataValue FROM Contacts INNER JOIN
    PersonalData ON Contacts.DefaultEmailAddressID = PersonalData.PersonalDataID WHERE
    Contacts.ContactID = ? AND Contacts.IsDeleted=0;

-- A ticket's call, else a contact's.
-- form kTargetForm: TargetForm(std::optional<int> ticketId @url:ticket?,
--     std::optional<int> contactId @url:contact?)
-- form kActionForm: ActionForm(std::string action = "list" @form:Action|Action?)
