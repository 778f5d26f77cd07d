-- row EntryTypeRow(int32_t id = 0, std::string description, int32_t severityLevels = 0)
-- kEntryTypes "LogConfig.EntryTypes": EntryTypeRow()
SELECT LogEntryTypeID,TypeDescrip,SeverityLevels FROM LogEntryTypes ORDER BY LogEntryTypeID;

-- kSetSeverities "LogConfig.SetSeverities": void(int32_t, int32_t)
UPDATE LogEntryTypes SET SeverityLevels=? WHERE LogEntryTypeID=?;

-- The URL's action wins over the form's.
-- form kActionForm: ActionForm(std::optional<std::string> urlAction @url:Action?,
--     std::optional<std::string> formAction @form:Action?)
-- form kLogChoice: LogChoice(std::optional<std::string> selectId @url:selectId?,
--     std::optional<int> serverId @url:LogServerId?, std::string logDate @url:LogDate?,
--     std::optional<std::string> logFile @url:LogFile?)
-- form kPathField: PathField(std::string path @form:logPath)
-- form kFilterForm: FilterForm(std::optional<std::string> entryType @url:LogEntryType?,
--     int component = 0 @url:Component?, int lineCount = 0 @url:LineCount?,
--     int currentPage = 1 @url:CurrentPage?)
-- form kTimeField: TimeField(std::string time @url:Time?)
