-- Every rule, with every column in the order of its row.
-- kList "WmAlerts.List": WaterMarkAlertsRow()
SELECT WaterMarkAlertID,Description,HitCount,LowWaterMark,HighWaterMark,IsEnabled,SendLowAlert,
    AlertOnTypeID,AlertOnID,AlertToTypeID,AlertToID,AlertMethodID,EmailAddress,FromEmailAddress,
    DateCreated,DateEdited,CreatedByID,EditedByID,
    WaterMarkStatus FROM WaterMarkAlerts ORDER BY Description;

-- A save writes the counters and the engine's columns back to a new rule's values; the creation
-- time is the database's own and, like the creator, stays as it was on an update.
-- kInsert "WmAlerts.Insert": void(WaterMarkAlertsRow by column)
INSERT INTO WaterMarkAlerts (Description,HitCount,LowWaterMark,HighWaterMark,IsEnabled,
    SendLowAlert,AlertOnTypeID,AlertOnID,AlertToTypeID,AlertToID,AlertMethodID,EmailAddress,
    FromEmailAddress,CreatedByID,EditedByID,WaterMarkStatus) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,
    ?);

-- kUpdate "WmAlerts.Update": void(WaterMarkAlertsRow by column)
UPDATE WaterMarkAlerts SET Description=?,HitCount=?,LowWaterMark=?,HighWaterMark=?,IsEnabled=?,
    SendLowAlert=?,AlertOnTypeID=?,AlertOnID=?,AlertToTypeID=?,AlertToID=?,AlertMethodID=?,
    EmailAddress=?,FromEmailAddress=?,DateEdited=?,EditedByID=?,
    WaterMarkStatus=? WHERE WaterMarkAlertID=?;

-- kDelete "WmAlerts.Delete": void(int32_t)
DELETE FROM WaterMarkAlerts WHERE WaterMarkAlertID=?;

-- kDuplicate "WmAlerts.Duplicate": int32_t(int32_t, std::string)
SELECT WaterMarkAlertID FROM WaterMarkAlerts WHERE WaterMarkAlertID<>? AND Description=?;

-- kResetCounts "WmAlerts.ResetCounts": void(int32_t)
UPDATE WaterMarkAlerts SET HitCount=0 WHERE WaterMarkAlertID = ?;
