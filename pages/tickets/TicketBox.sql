-- The columns of a box that the form and an update write: first those its element shows, in its
-- order, then the rest. The box's object is written by the insert only.
-- row Box(std::string name @Name, std::string description @Description, bool ageAlertingEnabled = false @AgeAlertingEnabled, int32_t ageAlertingThresholdMins = 0 @AgeAlertingThresholdMins, bool requireGetOldest = false @RequireGetOldest, int32_t unreadMode = 0 @UnreadMode, int32_t fromFormat = 0 @FromFormat, int32_t lowWaterMark = 0 @LowWaterMark, int32_t highWaterMark = 0 @HighWaterMark, bool autoReplyEnable = false @AutoReplyEnable, int32_t autoReplyWithStdResponse = 0 @AutoReplyWithStdResponse, int32_t autoReplyThreshHoldMins = 0 @AutoReplyThreshHoldMins, bool autoReplyQuoteMsg = true @AutoReplyQuoteMsg, bool autoReplyCloseTicket = false @AutoReplyCloseTicket, bool autoReplyInTicket = true @AutoReplyInTicket, int32_t headerId = 0 @HeaderID, int32_t footerId = 0 @FooterID, unsigned char footerLocation = 0 @FooterLocation, int32_t ownerId = 0 @OwnerID, std::string defaultEmailAddress @DefaultEmailAddress, std::string defaultEmailAddressName @DefaultEmailAddressName, int32_t messageDestinationId = 0, unsigned char waterMarkStatus = 0, int32_t maxRecordsSize = 0)
-- kBox "TicketBox.Box": Box(int32_t)
SELECT Name,Description,AgeAlertingEnabled,AgeAlertingThresholdMins,RequireGetOldest,UnreadMode,
    FromFormat,LowWaterMark,HighWaterMark,AutoReplyEnable,AutoReplyWithStdResponse,
    AutoReplyThreshHoldMins,AutoReplyQuoteMsg,AutoReplyCloseTicket,AutoReplyInTicket,HeaderID,
    FooterID,FooterLocation,OwnerID,DefaultEmailAddress,DefaultEmailAddressName,
    MessageDestinationID,WaterMarkStatus,MaxRecordsSize FROM TicketBoxes WHERE TicketBoxID=?;

-- kInsertBox "TicketBox.Insert": void(std::string, std::string, bool, int32_t, bool, int32_t, int32_t, int32_t, int32_t, bool, int32_t, int32_t, bool, bool, bool, int32_t, int32_t, unsigned char, int32_t, std::string, std::string, int32_t, unsigned char, int32_t, int32_t)
INSERT INTO TicketBoxes (Name,Description,AgeAlertingEnabled,AgeAlertingThresholdMins,
    RequireGetOldest,UnreadMode,FromFormat,LowWaterMark,HighWaterMark,AutoReplyEnable,
    AutoReplyWithStdResponse,AutoReplyThreshHoldMins,AutoReplyQuoteMsg,AutoReplyCloseTicket,
    AutoReplyInTicket,HeaderID,FooterID,FooterLocation,OwnerID,DefaultEmailAddress,
    DefaultEmailAddressName,MessageDestinationID,WaterMarkStatus,MaxRecordsSize,ObjectID)
    VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);

-- kUpdateBox "TicketBox.Update": void(std::string, std::string, bool, int32_t, bool, int32_t, int32_t, int32_t, int32_t, bool, int32_t, int32_t, bool, bool, bool, int32_t, int32_t, unsigned char, int32_t, std::string, std::string, int32_t, unsigned char, int32_t, int32_t)
UPDATE TicketBoxes SET Name=?,Description=?,AgeAlertingEnabled=?,AgeAlertingThresholdMins=?,
    RequireGetOldest=?,UnreadMode=?,FromFormat=?,LowWaterMark=?,HighWaterMark=?,AutoReplyEnable=?,
    AutoReplyWithStdResponse=?,AutoReplyThreshHoldMins=?,AutoReplyQuoteMsg=?,
    AutoReplyCloseTicket=?,AutoReplyInTicket=?,HeaderID=?,FooterID=?,FooterLocation=?,OwnerID=?,
    DefaultEmailAddress=?,DefaultEmailAddressName=?,MessageDestinationID=?,WaterMarkStatus=?,
    MaxRecordsSize=? WHERE TicketBoxID=?;

-- row ListRow(int32_t id = 0 @ID, std::string name @Name, std::string description @Description, std::optional<int32_t> assigned)
-- kList "TicketBox.List": ListRow()
SELECT DISTINCT TicketBoxID,Name,Description,AssignToTicketBox FROM TicketBoxes LEFT
    OUTER JOIN RoutingRules ON TicketBoxes.TicketBoxID = RoutingRules.AssignToTicketBox
    ORDER BY Name ;

-- row BoxCount(int32_t box = 0, int32_t count = 0)
-- kLiveCounts "TicketBox.LiveCounts": BoxCount()
SELECT TicketBoxID,COUNT(*) FROM Tickets WHERE IsDeleted=0 GROUP BY TicketBoxID;

-- row FieldSetting(int32_t fieldId = 0 @TFID, bool isRequired = false @IsRequired, bool isViewed = false @IsViewed, bool setDefault = false @SetDefault, std::string defaultValue @DefaultValue)
-- kFieldSettings "TicketBox.FieldSettings": FieldSetting(int32_t)
SELECT TicketFieldID,IsRequired,IsViewed,SetDefault,DefaultValue FROM
    TicketFieldsTicketBox WHERE TicketBoxID=? ORDER BY TicketFieldsTicketBoxID;

-- row AutoAction(int32_t id = 0 @ID, int32_t val = 0 @Val, int32_t freq = 0 @Freq, int32_t eventId = 0 @EventID, int32_t typeId = 0 @TypeID, int32_t targetId = 0 @TargetID)
-- kAutoActions "TicketBox.AutoActions": AutoAction(int32_t)
SELECT AutoActionID,AutoActionVal,AutoActionFreq,AutoActionEventID,AutoActionTypeID,
    AutoActionTargetID FROM AutoActions WHERE TicketBoxID=? ORDER BY AutoActionID;

-- A box's personal data is stored under the negative box id as its agent.
-- kPersonalData "TicketBox.PersonalData": PersonalDataRow by column(int32_t)
SELECT PersonalDataID,ContactID,AgentID,PersonalDataTypeID,DataValue,Note FROM PersonalData
    WHERE AgentID = ? ORDER BY PersonalDataID;

-- row IdName(int32_t id = 0, std::string name)
-- kResponseSubject "TicketBox.ResponseSubject": std::string(int32_t)
SELECT Subject FROM StandardResponses WHERE StandardResponseID=?;

-- kTicketFields "TicketBox.TicketFields": IdName()
SELECT TicketFieldID,Description FROM TicketFields ORDER BY Description;

-- kViewers "TicketBox.Viewers": IdName(int32_t)
SELECT DISTINCT Agents.AgentID,Agents.Name FROM Agents
    INNER JOIN TicketBoxViews ON Agents.AgentID = TicketBoxViews.AgentID
    WHERE TicketBoxViews.TicketBoxID=? ORDER BY Agents.Name;

-- kEnabledAgents "TicketBox.EnabledAgents": IdName()
SELECT AgentID,Name FROM Agents WHERE IsDeleted=0 AND IsEnabled=1 ORDER BY Name;

-- kOthers "TicketBox.Others": IdName(int32_t)
SELECT AgentID,Name FROM Agents WHERE IsDeleted=0 AND IsEnabled=1 AND AgentID NOT IN (SELECT AgentID
    FROM TicketBoxViews WHERE TicketBoxID=?) ORDER BY Name;

-- kNamed "TicketBox.Named": int32_t(std::string)
SELECT TicketBoxID FROM TicketBoxes WHERE Name=?;

-- kOtherNamed "TicketBox.OtherNamed": int32_t(std::string, int32_t)
SELECT TicketBoxID FROM TicketBoxes WHERE Name=? AND TicketBoxID <> ?;

-- kClearFieldSettings "TicketBox.ClearFieldSettings": void(int32_t)
DELETE FROM TicketFieldsTicketBox WHERE TicketBoxID = ?;

-- kAddFieldSetting "TicketBox.AddFieldSetting": void(int32_t, int32_t, bool, bool, bool, std::string)
INSERT INTO TicketFieldsTicketBox (TicketBoxID,TicketFieldID,IsRequired,IsViewed,SetDefault,DefaultValue) VALUES(?,?,?,?,?,?);

-- kClearAutoActions "TicketBox.ClearAutoActions": void(int32_t)
DELETE FROM AutoActions WHERE TicketBoxID = ?;

-- kAddAutoAction "TicketBox.AddAutoAction": void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
INSERT INTO AutoActions (TicketBoxID,AutoActionVal,AutoActionFreq,AutoActionEventID,AutoActionTypeID,AutoActionTargetID) VALUES(?,?,?,?,?,?);

-- kViewerIds "TicketBox.ViewerIds": int32_t(int32_t)
SELECT DISTINCT Agents.AgentID FROM Agents
    INNER JOIN TicketBoxViews ON Agents.AgentID = TicketBoxViews.AgentID
    WHERE TicketBoxViews.TicketBoxID=?;

-- kAddView "TicketBox.AddView": void(int32_t, int32_t, int32_t, int32_t)
INSERT INTO TicketBoxViews (AgentID,TicketBoxID,TicketBoxViewTypeID,SortField,SortAscending)
    VALUES (?,?,?,?,1);

-- kDeleteView "TicketBox.DeleteView": void(int32_t, int32_t)
DELETE FROM TicketBoxViews WHERE AgentID=? AND TicketBoxID=?;

-- kOwnView "TicketBox.OwnView": int32_t(int32_t, int32_t)
SELECT TicketBoxViewID FROM TicketBoxViews WHERE AgentID=? AND TicketBoxID=?;

-- row FieldDefault(int32_t fieldId = 0, std::string value)
-- kFieldDefaults "TicketBox.FieldDefaults": FieldDefault(int32_t)
SELECT TicketFieldID,DefaultValue FROM TicketFieldsTicketBox WHERE TicketBoxID=? AND SetDefault=1;

-- kTickets "TicketBox.Tickets": int32_t(int32_t)
SELECT TicketID FROM Tickets WHERE TicketBoxID=?;

-- kLiveTickets "TicketBox.LiveTickets": int32_t(int32_t)
SELECT TicketID FROM Tickets WHERE TicketBoxID=? AND IsDeleted=0;

-- kLiveTicketsInState "TicketBox.LiveTicketsInState": int32_t(int32_t, int32_t)
SELECT TicketID FROM Tickets WHERE TicketBoxID=? AND IsDeleted=0 AND TicketStateID=?;

-- kObjectOf "TicketBox.ObjectOf": std::optional<int32_t>(int32_t)
SELECT ObjectID FROM TicketBoxes WHERE TicketBoxID=?;

-- kRoutingRules "TicketBox.RoutingRules": int32_t(int32_t)
SELECT RoutingRuleID FROM RoutingRules WHERE AssignToTicketBox=?;

-- kDeleteBox "TicketBox.Delete": void(int32_t)
DELETE FROM TicketBoxes WHERE TicketBoxID=?;

-- kDeleteHanging[] "TicketBox.DeleteOwners": void(int32_t)
DELETE FROM TicketBoxTicketBoxOwners WHERE TicketBoxID=?;
-- kDeleteHanging[] "TicketBox.DeleteFieldSettings": void(int32_t)
DELETE FROM TicketFieldsTicketBox WHERE TicketBoxID=?;
-- kDeleteHanging[] "TicketBox.DeleteAutoActions": void(int32_t)
DELETE FROM AutoActions WHERE TicketBoxID=?;
-- kDeleteHanging[] "TicketBox.DeleteViews": void(int32_t)
DELETE FROM TicketBoxViews WHERE TicketBoxID=?;
-- kDeleteHanging[] "TicketBox.DeleteAlerts": void(int32_t)
DELETE FROM Alerts WHERE TicketBoxID=?;


-- The form. The default box keeps its name and description, so those have a table of their own.
-- form kNameForm: Box(name @Name fits TicketBoxes.Name "Name", description @Description fits TicketBoxes.Description "Description")

-- form kBoxForm: Box(ageAlertingEnabled @AgeAlertingEnabled,
--     ageAlertingThresholdMins @AgeAlertingThresholdMins?, requireGetOldest @RequireGetOldest,
--     lowWaterMark @LowWaterMark, highWaterMark @HighWaterMark, autoReplyEnable @AutoReplyEnable,
--     autoReplyWithStdResponse @AutoReplyWithStdResponse?,
--     autoReplyThreshHoldMins @AutoReplyThreshHoldMins?, autoReplyQuoteMsg @AutoReplyQuoteMsg,
--     autoReplyCloseTicket @AutoReplyCloseTicket, autoReplyInTicket @AutoReplyInTicket,
--     headerId @HeaderID, footerId @FooterID, footerLocation @FooterLocation, ownerId @OwnerID,
--     defaultEmailAddress @DefaultEmailAddress fits TicketBoxes.DefaultEmailAddress "Default address",
--     defaultEmailAddressName @DefaultEmailAddressName fits TicketBoxes.DefaultEmailAddressName "Name",
--     messageDestinationId @MessageDestinationID, unreadMode @UnreadMode, fromFormat @FromFormat)

-- form kExtraForm: BoxExtra(int assignDefaultValues = 0 @AssignDefaultValues?)

-- form kFieldListForm: IdListForm(std::vector<int> ids @TFCollection?, int maxId = 0)

-- form kActionListForm: IdListForm(maxId @AutoActionMaxID, ids @AACollection?)

-- form kPersonalDataListForm: IdListForm(maxId @PersonalDataMaxID, ids @PersonalDataIDCollection)

-- form kAgentListForm: IdListForm(ids @AgentIDCollection)

-- One row of each numbered group: "IsRequired12" belongs to field 12.
-- form kFieldSettingForm: FieldSetting(isRequired @IsRequired, isViewed @IsViewed,
--     setDefault @SetDefault, defaultValue @DefaultValue fits TicketFieldsTicketBox.DefaultValue "Default")

-- form kAutoActionForm: AutoAction(val @AutoActionVal, freq @AutoActionFreq,
--     eventId @AutoActionEvent, typeId @AutoActionType, targetId @AutoActionTarget)

-- form kPersonalDataForm: PersonalDataRow(PersonalDataTypeID @PersonalDataType, DataValue @PersonalData fits PersonalData.DataValue "Value")

-- form kStateForm: StateForm(int oldState = 0 @oldStateID, int newState = 0 @newStateID)

-- form kBulkForm: BulkForm(int newBox = 0 @NewBox, std::string opt, int replyToExisting = 1)

-- form kDeleteForm: BulkForm(opt @opt)

-- form kReplyForm: BulkForm(replyToExisting @ReplyToExistingTickets?)
