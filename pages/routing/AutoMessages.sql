-- kDuplicate "AutoMessages.Duplicate": int32_t(int32_t, std::string)
SELECT AutoMessageID FROM AutoMessages WHERE AutoMessageID<>? AND Description=?;

-- kResetCounts "AutoMessages.ResetCounts": void(int32_t)
UPDATE AutoMessages SET HitCount=0,FailCount=0,TotalCount=0 WHERE AutoMessageID = ?;

-- kDeleteSent "AutoMessages.DeleteSent": void(int32_t)
DELETE FROM AutoMessagesSent WHERE AutoMessageID = ?;
