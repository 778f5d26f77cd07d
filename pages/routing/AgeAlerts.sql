-- Every rule, with every column in the order of its row.
-- kList "AgeAlerts.List": AgeAlertsRow()
SELECT AgeAlertID,Description,HitCount,ThresholdMins,ThresholdFreq,IsEnabled,NoAlertIfRepliedTo,
    AlertOnTypeID,AlertOnID,AlertToTypeID,AlertToID,AlertMethodID,EmailAddress,FromEmailAddress,
    DateCreated,DateEdited,CreatedByID,EditedByID FROM AgeAlerts ORDER BY Description;

-- A save writes the counters and the engine's columns back to a new rule's values; the creation
-- time is the database's own and, like the creator, stays as it was on an update.
-- kInsert "AgeAlerts.Insert": void(AgeAlertsRow by column)
INSERT INTO AgeAlerts (Description,HitCount,ThresholdMins,ThresholdFreq,IsEnabled,
    NoAlertIfRepliedTo,AlertOnTypeID,AlertOnID,AlertToTypeID,AlertToID,AlertMethodID,EmailAddress,
    FromEmailAddress,CreatedByID,EditedByID) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);

-- kUpdate "AgeAlerts.Update": void(AgeAlertsRow by column)
UPDATE AgeAlerts SET Description=?,HitCount=?,ThresholdMins=?,ThresholdFreq=?,IsEnabled=?,
    NoAlertIfRepliedTo=?,AlertOnTypeID=?,AlertOnID=?,AlertToTypeID=?,AlertToID=?,AlertMethodID=?,
    EmailAddress=?,FromEmailAddress=?,DateEdited=?,EditedByID=? WHERE AgeAlertID=?;

-- kDelete "AgeAlerts.Delete": void(int32_t)
DELETE FROM AgeAlerts WHERE AgeAlertID=?;

-- kDuplicate "AgeAlerts.Duplicate": int32_t(int32_t, std::string)
SELECT AgeAlertID FROM AgeAlerts WHERE AgeAlertID<>? AND Description=?;

-- kResetCounts "AgeAlerts.ResetCounts": void(int32_t)
UPDATE AgeAlerts SET HitCount=0 WHERE AgeAlertID = ?;

-- kDeleteSent "AgeAlerts.DeleteSent": void(int32_t)
DELETE FROM AgeAlertsSent WHERE AgeAlertID = ?;
