-- kDuplicate "WmAlerts.Duplicate": int32_t(int32_t, std::string)
SELECT WaterMarkAlertID FROM WaterMarkAlerts WHERE WaterMarkAlertID<>? AND Description=?;

-- kResetCounts "WmAlerts.ResetCounts": void(int32_t)
UPDATE WaterMarkAlerts SET HitCount=0 WHERE WaterMarkAlertID = ?;
