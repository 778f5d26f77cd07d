-- kLoad "InboundMessage.Load": InboundMessagesRow by column(int32_t)
SELECT InboundMessageID, TicketID, EmailFrom, EmailFromName, EmailPrimaryTo, EmailDateTime,
    DateReceived, Subject, MediaSubType, IsDeleted, VirusScanStateID, VirusName, Body, PopHeaders,
    EmailTo, EmailCc, EmailReplyTo, ContactID, PriorityID, ArchiveID
    FROM InboundMessages WHERE InboundMessageID=?;

-- kArchivePath "InboundMessage.ArchivePath": std::string(int32_t)
SELECT ArcFilePath FROM Archives WHERE ArchiveID=?;

-- The latest answer to a message: outbound answers to inbound mail, inbound mail answering an
-- outbound message.
-- kLatestAnswer[] "InboundMessage.LatestAnswerToOutbound": std::optional<TIMESTAMP_STRUCT>(int32_t)
SELECT EmailDateTime FROM InboundMessages WHERE ReplyToMsgID=? and ReplyToIDIsInbound=0
    ORDER BY EmailDateTime Desc;
-- kLatestAnswer[] "InboundMessage.LatestAnswerToInbound": std::optional<TIMESTAMP_STRUCT>(int32_t)
SELECT EmailDateTime FROM OutboundMessages WHERE ReplyToMsgID=? and ReplyToIDIsInbound=1
    ORDER BY EmailDateTime Desc;

-- kMarkInfected "InboundMessage.MarkInfected": void(int32_t, std::string, int32_t)
UPDATE InboundMessages SET VirusScanStateID=?,VirusName=? WHERE InboundMessageID=?;

-- kMarkRepaired "InboundMessage.MarkRepaired": void(int32_t, std::string, int32_t)
UPDATE InboundMessages SET VirusScanStateID=?,Body=? WHERE InboundMessageID=?;

-- kMarkScanned "InboundMessage.MarkScanned": void(int32_t, int32_t)
UPDATE InboundMessages SET VirusScanStateID=? WHERE InboundMessageID=?;

-- kTicketOf "InboundMessage.TicketOf": std::optional<int32_t>(int32_t)
SELECT TicketID FROM InboundMessages WHERE InboundMessageID=?;

-- kSoftDelete "InboundMessage.SoftDelete": void(TIMESTAMP_STRUCT, int32_t)
UPDATE InboundMessages SET IsDeleted = 1, DeletedTime = ? WHERE InboundMessageID = ?;

-- kDeleteUnassigned "InboundMessage.DeleteUnassigned": void(TIMESTAMP_STRUCT, int32_t)
UPDATE InboundMessages SET IsDeleted = 1, DeletedTime = ?, DeletedBy = ?
    WHERE TicketID=0 AND IsDeleted=0 AND InboundMessageID NOT IN (SELECT InboundMessageID
    FROM InboundMessageQueue);

-- kSoftDeleteBy "InboundMessage.SoftDeleteBy": void(TIMESTAMP_STRUCT, int32_t, int32_t)
UPDATE InboundMessages SET IsDeleted = 1, DeletedTime = ?, DeletedBy = ? WHERE InboundMessageID = ?;

-- kQueue "InboundMessage.Queue": void(int32_t)
INSERT INTO InboundMessageQueue (InboundMessageID) VALUES (?);

-- kUnqueue "InboundMessage.Unqueue": void(int32_t)
DELETE FROM InboundMessageQueue WHERE InboundMessageID=?;
