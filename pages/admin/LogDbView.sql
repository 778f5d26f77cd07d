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

-- Paging by position needs one order on every database: time, then insertion.
-- kRows "LogConfig.Rows": LogRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t, IdSpan, IdSpan)
-- fill severities: ?
-- fill types: ?
SELECT L.LogID, L.LogTime, L.ServerID, L.ErrorCode, L.LogSeverityID, L.LogEntryTypeID,
    S.Description, E.TypeDescrip, L.LogText FROM Log L
    INNER JOIN LogSeverity S ON L.LogSeverityID=S.LogSeverityID
    INNER JOIN LogEntryTypes E ON L.LogEntryTypeID=E.LogEntryTypeID
    WHERE L.LogTime BETWEEN ? AND ? AND L.ServerID=?
    AND L.LogSeverityID IN ({severities}) AND L.LogEntryTypeID IN ({types})
    ORDER BY L.LogTime, L.LogID;

-- kCount "LogConfig.Count": int32_t(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t, IdSpan, IdSpan)
-- fill severities: ?
-- fill types: ?
SELECT COUNT(*) FROM Log WHERE LogTime BETWEEN ? AND ? AND ServerID=?
    AND LogSeverityID IN ({severities}) AND LogEntryTypeID IN ({types});

-- kDayRows "LogConfig.DayRows": LogRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t)
SELECT L.LogID, L.LogTime, L.ServerID, L.ErrorCode, L.LogSeverityID, L.LogEntryTypeID,
    S.Description, E.TypeDescrip, L.LogText FROM Log L
    INNER JOIN LogSeverity S ON L.LogSeverityID=S.LogSeverityID
    INNER JOIN LogEntryTypes E ON L.LogEntryTypeID=E.LogEntryTypeID
    WHERE L.LogTime BETWEEN ? AND ? AND L.ServerID=?
    ORDER BY L.LogTime, L.LogID;

-- kDays "LogConfig.Days": DayRow()
SELECT MONTH(l.LogTime) as Month, DAY(l.LogTime) as 'Day', YEAR(l.LogTime) as 'Year',
    s.Description, l.ServerID, COUNT(*) As 'NumRows' FROM Log l
    INNER JOIN Servers s ON l.ServerID=s.ServerID
    GROUP BY DAY(l.LogTime), MONTH(l.LogTime), YEAR(l.LogTime), s.Description, l.ServerID
    ORDER BY YEAR(l.LogTime) DESC, MONTH(l.LogTime) DESC, DAY(l.LogTime) DESC;

-- kServerDays "LogConfig.ServerDays": DayRow(int32_t)
SELECT MONTH(l.LogTime) as Month, DAY(l.LogTime) as 'Day', YEAR(l.LogTime) as 'Year',
    s.Description, l.ServerID, COUNT(*) As 'NumRows' FROM Log l
    INNER JOIN Servers s ON l.ServerID=s.ServerID WHERE l.ServerID=?
    GROUP BY DAY(l.LogTime), MONTH(l.LogTime), YEAR(l.LogTime), s.Description, l.ServerID
    ORDER BY YEAR(l.LogTime) DESC, MONTH(l.LogTime) DESC, DAY(l.LogTime) DESC;

-- form kServerField: ServerField(int selected = 0 @url:ServerId?)
-- form kDbFilterForm: DbFilterForm(std::optional<std::string> entryType @url:LogEntryType?,
--     std::optional<std::string> sevInfo @url:SevInfo?)
