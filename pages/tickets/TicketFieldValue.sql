-- Every box's field settings, as the ticket forms' scripts read them.
-- row BoxSetting(int32_t boxId = 0 @TBID, int32_t fieldId = 0 @TFID, std::string fieldName @TFNAME, bool isRequired = false @IsRequired, bool isViewed = false @IsViewed, bool setDefault = false @SetDefault, std::string defaultValue @DefaultValue)
-- kBoxSettings "TicketFieldValue.BoxSettings": BoxSetting()
SELECT b.TicketBoxID, b.TicketFieldID, f.Description, b.IsRequired, b.IsViewed,
    b.SetDefault, b.DefaultValue FROM TicketFieldsTicketBox b INNER JOIN TicketFields f
    ON f.TicketFieldID = b.TicketFieldID ORDER BY b.TicketBoxID, b.TicketFieldID;
