-- limit kNameLimit: TicketFields.Description "Name"

-- kList "TicketFields.List": LookupRow()
SELECT TicketFieldID,Description FROM TicketFields ORDER BY Description;

-- The field's settings in one ticket box.
-- row BoxSetting(int32_t ticketBoxId = 0 @TBID, bool isRequired = false @IsRequired, bool isViewed = false @IsViewed, bool setDefault = false @SetDefault, std::string defaultValue @DefaultValue)
-- kBoxSettings "TicketFields.BoxSettings": BoxSetting(int32_t)
SELECT TicketBoxID,IsRequired,IsViewed,SetDefault,DefaultValue FROM TicketFieldsTicketBox
    WHERE TicketFieldID=?;

-- kDescription "TicketFields.Description": std::string(int32_t)
SELECT Description FROM TicketFields WHERE TicketFieldID=?;

-- kOtherNamed "TicketFields.OtherNamed": int32_t(int32_t, std::string)
SELECT TicketFieldID FROM TicketFields WHERE TicketFieldID<>? AND Description=?;

-- kRename "TicketFields.Rename": void(std::string, int32_t)
UPDATE TicketFields SET Description=? WHERE TicketFieldID=?;

-- kAdd "TicketFields.Add": void(std::string)
INSERT INTO TicketFields (Description) VALUES (?);

-- kDropBoxSettings "TicketFields.DropBoxSettings": void(int32_t)
DELETE FROM TicketFieldsTicketBox WHERE TicketFieldID = ?;

-- kAddBoxSetting "TicketFields.AddBoxSetting": void(int32_t, int32_t, bool, bool, bool, std::string)
INSERT INTO TicketFieldsTicketBox (TicketBoxID,TicketFieldID,IsRequired,IsViewed,SetDefault,DefaultValue) VALUES(?,?,?,?,?,?);

-- A field goes with its settings and list columns, after its values.
-- kDeletes[] "TicketFields.DeleteBoxSettings": void(int32_t)
DELETE FROM TicketFieldsTicketBox WHERE TicketFieldID=?;
-- kDeletes[] "TicketFields.DeleteViews": void(int32_t)
DELETE FROM TicketFieldViews WHERE TicketFieldID=?;
-- kDeletes[] "TicketFields.Delete": void(int32_t)
DELETE FROM TicketFields WHERE TicketFieldID=?;

-- The boxes posted, then one numbered group of fields per box: "IsRequired12", ...
-- form kBoxListForm: BoxList(std::vector<int> boxIds @TFCollection?)

-- form kBoxSettingForm: BoxSetting(isRequired @IsRequired, isViewed @IsViewed,
--     setDefault @SetDefault, defaultValue @DefaultValue fits TicketFieldsTicketBox.DefaultValue "Default value")
