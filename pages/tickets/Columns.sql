-- row IdName(int32_t id = 0, std::string name)
-- A "my tickets" view may show every field; a box's view only those its box shows.
-- kAllFields "Columns.AllFields": IdName()
SELECT TicketFields.TicketFieldID,TicketFields.Description FROM TicketFields;

-- kBoxFields "Columns.BoxFields": IdName(int32_t)
SELECT TicketFields.TicketFieldID,TicketFields.Description FROM TicketFields
    INNER JOIN TicketFieldsTicketBox ON TicketFields.TicketFieldID=TicketFieldsTicketBox.TicketFieldID
    WHERE TicketFieldsTicketBox.TicketBoxID=? AND TicketFieldsTicketBox.IsViewed=1;

-- kAllFieldIds "Columns.AllFieldIds": int32_t()
SELECT TicketFieldID FROM TicketFields;

-- kViewFieldIds "Columns.ViewFieldIds": int32_t(int32_t)
SELECT TicketFields.TicketFieldID FROM TicketFields
    INNER JOIN TicketFieldsTicketBox ON TicketFields.TicketFieldID=TicketFieldsTicketBox.TicketFieldID
    WHERE TicketFieldsTicketBox.TicketBoxID=(SELECT TicketBoxID FROM TicketBoxViews
    WHERE TicketBoxViewID=?) AND TicketFieldsTicketBox.IsViewed=1;

-- kSaveView "Columns.SaveView": void(bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, int32_t)
UPDATE TicketBoxViews
    SET ShowState=?,ShowPriority=?,ShowNumNotes=?,ShowTicketID=?,ShowNumMsgs=?,ShowSubject=?,ShowContact=?,ShowDate=?,ShowCategory=?,ShowOwner=?,ShowTicketBox=?,UseDefault=?
    WHERE TicketBoxViewID=?;

-- kFieldView "Columns.FieldView": int32_t(int32_t, int32_t)
SELECT TicketFieldViewID FROM TicketFieldViews WHERE TicketBoxViewID=? AND TicketFieldID=?;

-- kChangeFieldView "Columns.ChangeFieldView": void(bool, int32_t)
UPDATE TicketFieldViews SET ShowField=? WHERE TicketFieldViewID=?;

-- kAddFieldView "Columns.AddFieldView": void(bool, int32_t, int32_t)
INSERT INTO TicketFieldViews (ShowField,TicketBoxViewID,TicketFieldID) VALUES (?,?,?);

-- row FieldView(int32_t id = 0, int32_t fieldId = 0, bool show = false)
-- kFieldViews "Columns.FieldViews": FieldView(int32_t)
SELECT TicketFieldViewID,TicketFieldID,ShowField FROM TicketFieldViews WHERE
    TicketBoxViewID=?;

-- row ViewRow(int32_t type = 0, int32_t owner = 0)
-- kView "Columns.View": ViewRow(int32_t)
SELECT TicketBoxViewTypeID,AgentID FROM TicketBoxViews WHERE TicketBoxViewID=?;

-- form kShowForm: ShowForm(int viewId = 0 @url:TBVIEWID)

-- XML names cannot start with a digit, so a field's switch is posted as "TF<field id>".
-- form kFieldForm: CColumns::FieldSetting_t(show @TF?)

-- form kViewForm: ColumnsForm(int viewId = 0 @url:TBViewID,
--     unsigned char useDefault = 0 @UseDefault)

-- The switches in the order of CTBVInfo::kShowNames. ShowOwner and ShowTicketBox came later:
-- older forms do not post them.
-- form kSwitchForm: Switches(unsigned char state = 0 @ShowState,
--     unsigned char priority = 0 @ShowPriority, unsigned char numNotes = 0 @ShowNumNotes,
--     unsigned char ticketId = 0 @ShowTicketID, unsigned char numMsgs = 0 @ShowNumMsgs,
--     unsigned char subject = 0 @ShowSubject, unsigned char contact = 0 @ShowContact,
--     unsigned char date = 0 @ShowDate, unsigned char category = 0 @ShowCategory,
--     unsigned char owner = 0 @ShowOwner?, unsigned char ticketBox = 0 @ShowTicketBox?)
