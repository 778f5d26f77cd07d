-- kDuplicate "AgeAlerts.Duplicate": int32_t(int32_t, std::string)
SELECT AgeAlertID FROM AgeAlerts WHERE AgeAlertID<>? AND Description=?;

-- kResetCounts "AgeAlerts.ResetCounts": void(int32_t)
UPDATE AgeAlerts SET HitCount=0 WHERE AgeAlertID = ?;

-- kDeleteSent "AgeAlerts.DeleteSent": void(int32_t)
DELETE FROM AgeAlertsSent WHERE AgeAlertID = ?;
