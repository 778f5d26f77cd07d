-- Every rule, with every column in the order of its row.
-- kList "AutoMessages.List": AutoMessagesRow()
SELECT AutoMessageID,Description,SendToTypeID,SendToID,IsEnabled,WhenToSendVal,WhenToSendFreq,
    WhenToSendTypeID,SrToSendID,SendFromTypeID,CreateNewTicket,ReplyToAddress,ReplyToName,OwnerID,
    TicketBoxID,TicketCategoryID,DateCreated,DateEdited,CreatedByID,EditedByID,SendToPercent,
    HitCount,FailCount,TotalCount FROM AutoMessages ORDER BY Description;

-- A save writes the counters and the engine's columns back to a new rule's values; the creation
-- time is the database's own and, like the creator, stays as it was on an update.
-- kInsert "AutoMessages.Insert": void(AutoMessagesRow by column)
INSERT INTO AutoMessages (Description,SendToTypeID,SendToID,IsEnabled,WhenToSendVal,WhenToSendFreq,
    WhenToSendTypeID,SrToSendID,SendFromTypeID,CreateNewTicket,ReplyToAddress,ReplyToName,OwnerID,
    TicketBoxID,TicketCategoryID,CreatedByID,EditedByID,SendToPercent,HitCount,FailCount,
    TotalCount) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);

-- kUpdate "AutoMessages.Update": void(AutoMessagesRow by column)
UPDATE AutoMessages SET Description=?,SendToTypeID=?,SendToID=?,IsEnabled=?,WhenToSendVal=?,
    WhenToSendFreq=?,WhenToSendTypeID=?,SrToSendID=?,SendFromTypeID=?,CreateNewTicket=?,
    ReplyToAddress=?,ReplyToName=?,OwnerID=?,TicketBoxID=?,TicketCategoryID=?,DateEdited=?,
    EditedByID=?,SendToPercent=?,HitCount=?,FailCount=?,TotalCount=? WHERE AutoMessageID=?;

-- kDelete "AutoMessages.Delete": void(int32_t)
DELETE FROM AutoMessages WHERE AutoMessageID=?;

-- kDuplicate "AutoMessages.Duplicate": int32_t(int32_t, std::string)
SELECT AutoMessageID FROM AutoMessages WHERE AutoMessageID<>? AND Description=?;

-- kResetCounts "AutoMessages.ResetCounts": void(int32_t)
UPDATE AutoMessages SET HitCount=0,FailCount=0,TotalCount=0 WHERE AutoMessageID = ?;

-- kDeleteSent "AutoMessages.DeleteSent": void(int32_t)
DELETE FROM AutoMessagesSent WHERE AutoMessageID = ?;
