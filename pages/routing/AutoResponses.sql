-- kDuplicate "AutoResponses.Duplicate": int32_t(int32_t, std::string)
SELECT AutoResponseID FROM AutoResponses WHERE AutoResponseID<>? AND Description=?;

-- kResetCounts "AutoResponses.ResetCounts": void(int32_t)
UPDATE AutoResponses SET HitCount=0,FailCount=0,TotalCount=0 WHERE AutoResponseID = ?;

-- kDeleteSent "AutoResponses.DeleteSent": void(int32_t)
DELETE FROM AutoResponsesSent WHERE AutoResponseID = ?;
