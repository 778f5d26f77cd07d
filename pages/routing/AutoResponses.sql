-- Every rule, with every column in the order of its row.
-- kList "AutoResponses.List": AutoResponsesRow()
SELECT AutoResponseID,Description,HitCount,FailCount,TotalCount,SendToTypeID,SendToID,IsEnabled,
    WhenToSendVal,WhenToSendFreq,WhenToSendTypeID,SrToSendID,AutoReplyQuoteMsg,
    AutoReplyCloseTicket,AutoReplyInTicket,HeaderID,FooterID,FooterLocation,SendFromTypeID,
    ReplyToAddress,ReplyToName,DateCreated,DateEdited,CreatedByID,EditedByID,
    SendToPercent FROM AutoResponses ORDER BY Description;

-- A save writes the counters and the engine's columns back to a new rule's values; the creation
-- time is the database's own and, like the creator, stays as it was on an update.
-- kInsert "AutoResponses.Insert": void(AutoResponsesRow by column)
INSERT INTO AutoResponses (Description,HitCount,FailCount,TotalCount,SendToTypeID,SendToID,
    IsEnabled,WhenToSendVal,WhenToSendFreq,WhenToSendTypeID,SrToSendID,AutoReplyQuoteMsg,
    AutoReplyCloseTicket,AutoReplyInTicket,HeaderID,FooterID,FooterLocation,SendFromTypeID,
    ReplyToAddress,ReplyToName,CreatedByID,EditedByID,SendToPercent) VALUES (?,?,?,?,?,?,?,?,?,?,?,
    ?,?,?,?,?,?,?,?,?,?,?,?);

-- kUpdate "AutoResponses.Update": void(AutoResponsesRow by column)
UPDATE AutoResponses SET Description=?,HitCount=?,FailCount=?,TotalCount=?,SendToTypeID=?,
    SendToID=?,IsEnabled=?,WhenToSendVal=?,WhenToSendFreq=?,WhenToSendTypeID=?,SrToSendID=?,
    AutoReplyQuoteMsg=?,AutoReplyCloseTicket=?,AutoReplyInTicket=?,HeaderID=?,FooterID=?,
    FooterLocation=?,SendFromTypeID=?,ReplyToAddress=?,ReplyToName=?,DateEdited=?,EditedByID=?,
    SendToPercent=? WHERE AutoResponseID=?;

-- kDelete "AutoResponses.Delete": void(int32_t)
DELETE FROM AutoResponses WHERE AutoResponseID=?;

-- kDuplicate "AutoResponses.Duplicate": int32_t(int32_t, std::string)
SELECT AutoResponseID FROM AutoResponses WHERE AutoResponseID<>? AND Description=?;

-- kResetCounts "AutoResponses.ResetCounts": void(int32_t)
UPDATE AutoResponses SET HitCount=0,FailCount=0,TotalCount=0 WHERE AutoResponseID = ?;

-- kDeleteSent "AutoResponses.DeleteSent": void(int32_t)
DELETE FROM AutoResponsesSent WHERE AutoResponseID = ?;
