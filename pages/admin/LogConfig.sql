-- row EntryTypeRow(int32_t id = 0, std::string description, int32_t severityLevels = 0)
-- kEntryTypes "LogConfig.EntryTypes": EntryTypeRow()
SELECT LogEntryTypeID,TypeDescrip,SeverityLevels FROM LogEntryTypes ORDER BY LogEntryTypeID;

-- kSetSeverities "LogConfig.SetSeverities": void(int32_t, int32_t)
UPDATE LogEntryTypes SET SeverityLevels=? WHERE LogEntryTypeID=?;
