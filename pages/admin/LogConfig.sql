-- row EntryTypeRow(int32_t id = 0, std::string description, int32_t severityLevels = 0)
-- kEntryTypes "LogConfig.EntryTypes": EntryTypeRow()
SELECT LogEntryTypeID,TypeDescrip,SeverityLevels FROM LogEntryTypes ORDER BY LogEntryTypeID;

-- kSetSeverities "LogConfig.SetSeverities": void(int32_t, int32_t)
UPDATE LogEntryTypes SET SeverityLevels=? WHERE LogEntryTypeID=?;

-- The URL's action wins over the form's.
-- form kActionForm: ActionForm(std::string action = "list" @url:Action|form:Action?)
-- form kLogChoice: LogChoice(std::optional<std::string> selectId @url:selectId?,
--     std::optional<int> serverId @url:LogServerId?, std::string logDate @url:LogDate?,
--     std::optional<std::string> logFile @url:LogFile?)
-- The check boxes are on when given with any value but "off".
-- form kSwitchForm: SwitchForm(std::optional<std::string> logToDb @form:logtodb?,
--     std::optional<std::string> engine @form:debuglogengine?,
--     std::optional<std::string> mail @form:debuglogmail?,
--     std::optional<std::string> web @form:debuglogweb?,
--     std::optional<std::string> lib @form:debugloglib?)
-- form kPathField: PathField(std::string path @form:logPath)
-- form kDeleteLogsField: DeleteLogsField(std::string days = "0" @form:deletelogs?
--     fits ServerParameters.DataValue "Delete logs older than (days, 0 keeps them)")
-- form kFilterForm: FilterForm(std::optional<std::string> entryType @url:LogEntryType?,
--     int component = 0 @url:Component?, int lineCount = 0 @url:LineCount?,
--     int currentPage = 1 @url:CurrentPage?)
-- form kTimeField: TimeField(std::string time @url:Time?)
