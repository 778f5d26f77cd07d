-- kDeleteDay "LogConfig.DeleteDay": void(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t)
DELETE FROM Log WHERE LogTime BETWEEN ? AND ? AND ServerID=?;

-- kEntryType "LogConfig.EntryType": int32_t(std::string)
SELECT LogEntryTypeID FROM LogEntryTypes WHERE TypeDescrip=?;

-- kServerName "LogConfig.ServerName": std::string(int32_t)
SELECT Description FROM Servers WHERE ServerID=?;

-- row DayRow(int32_t month = 0, int32_t day = 0, int32_t year = 0 @Year, std::string description @Description, int32_t serverId = 0 @ServerID, int32_t rows = 0 @NumRows)
-- row ServerRow(std::string description, int32_t id = 0)
-- kServers "LogConfig.Servers": ServerRow()
SELECT Description,ServerID FROM Servers;

-- A log row; its time is never NULL: every statement selects by it.
-- row LogRow(int32_t id = 0, TIMESTAMP_STRUCT time = {}, int32_t serverId = 0, int32_t code = 0, int32_t severityId = 0, int32_t typeId = 0, std::string severity, std::string type, std::string text)
