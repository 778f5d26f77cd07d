-- The settings both pages show first come first, in their order.
-- row DestinationRow(int32_t id = 0 @ID, bool useSMTPAuth = false @UseSMTPAuth, int32_t smtpPort = 25 @SMTPPort, bool isActive = true @IsActive, int32_t connTimeoutSecs = 75 @ConnTimeoutSecs, std::optional<TIMESTAMP_STRUCT> lastProcessInterval, int32_t processFreqMins = 1, std::string serverAddress, std::string authUser, std::string authPass, int32_t maxOutboundMsgSize = 5000, int32_t maxSendRetryHours = 48, std::string description, int32_t serverId = 0, bool isSSL = false, int32_t sslMode = 0, int32_t officeHours = 0)
-- kList "MessageDestinations.List": DestinationRow()
SELECT MessageDestinationID,UseSMTPAuth,SMTPPort,IsActive,ConnTimeoutSecs,LastProcessInterval,ProcessFreqMins,ServerAddress,AuthUser,AuthPass,MaxOutboundMsgSize,MaxSendRetryHours,Description,ServerID,IsSSL,SSLMode,OfficeHours
    FROM MessageDestinations ORDER BY MessageDestinationID;

-- kOne "MessageDestinations.One": DestinationRow(int32_t)
SELECT MessageDestinationID,UseSMTPAuth,SMTPPort,IsActive,ConnTimeoutSecs,LastProcessInterval,ProcessFreqMins,ServerAddress,AuthUser,AuthPass,MaxOutboundMsgSize,MaxSendRetryHours,Description,ServerID,IsSSL,SSLMode,OfficeHours
    FROM MessageDestinations WHERE MessageDestinationID=?;

-- row QueuedRow(int32_t destination = 0, int32_t count = 0)
-- kQueued "MessageDestinations.Queued": QueuedRow()
SELECT MessageDestinationID,COUNT(*) FROM OutboundMessageQueue
    INNER JOIN OutboundMessages ON OutboundMessageQueue.OutboundMessageID = OutboundMessages.OutboundMessageID
    WHERE OutboundMessages.OutboundMessageStateID IN (3,4) GROUP BY MessageDestinationID;

-- kSourcesUsing "MessageDestinations.SourcesUsing": int32_t(int32_t)
SELECT MessageSourceID FROM MessageSources WHERE MessageDestinationID=?;

-- A new destination has id 0, which no stored row has.
-- kOtherSame "MessageDestinations.OtherSame": int32_t(int32_t, std::string, int32_t, std::string)
SELECT MessageDestinationID FROM MessageDestinations
    WHERE MessageDestinationID<>? AND ServerAddress=? AND SMTPPort=? AND AuthUser=?;

-- kCount "MessageDestinations.Count": int32_t()
SELECT COUNT(*) FROM MessageDestinations;

-- kFirst "MessageDestinations.First": int32_t()
SELECT TOP 1 MessageDestinationID FROM MessageDestinations ORDER BY MessageDestinationID;

-- kInsert "MessageDestinations.Insert": void(std::string, bool, std::string, std::string, int32_t, bool, int32_t, int32_t, int32_t, int32_t, std::string, int32_t, bool, int32_t, int32_t)
INSERT INTO MessageDestinations (ServerAddress,UseSMTPAuth,AuthUser,AuthPass,SMTPPort,IsActive,ConnTimeoutSecs,MaxOutboundMsgSize,MaxSendRetryHours,LastProcessInterval,ProcessFreqMins,Description,ServerID,IsSSL,SSLMode,OfficeHours)
    VALUES (?,?,?,?,?,?,?,?,?,NULL,?,?,?,?,?,?);

-- kUpdate "MessageDestinations.Update": void(std::string, bool, std::string, std::string, int32_t, bool, int32_t, int32_t, int32_t, int32_t, std::string, int32_t, bool, int32_t, int32_t, int32_t)
UPDATE MessageDestinations
    SET ServerAddress=?,UseSMTPAuth=?,AuthUser=?,AuthPass=?,SMTPPort=?,IsActive=?,ConnTimeoutSecs=?,MaxOutboundMsgSize=?,MaxSendRetryHours=?,ProcessFreqMins=?,Description=?,ServerID=?,IsSSL=?,SSLMode=?,OfficeHours=?
    WHERE MessageDestinationID=?;

-- kDelete "MessageDestinations.Delete": void(int32_t)
DELETE FROM MessageDestinations WHERE MessageDestinationID=?;

-- kHost "MessageDestinations.Host": std::string(int32_t)
SELECT ServerAddress FROM MessageDestinations WHERE MessageDestinationID=?;

-- row FailedRow(int32_t id = 0, std::optional<TIMESTAMP_STRUCT> sent, std::string subject, std::string from, std::optional<TIMESTAMP_STRUCT> lastAttempt, std::string to)
-- kFailed "MessageDestinations.Failed": FailedRow(int32_t)
SELECT OutboundMessages.OutboundMessageID,EmailDateTime,Subject,EmailFrom,LastAttemptedDelivery,EmailTo
    FROM OutboundMessages
    INNER JOIN OutboundMessageQueue ON OutboundMessages.OutboundMessageID = OutboundMessageQueue.OutboundMessageID
    WHERE OutboundMessageQueue.MessageDestinationID=? AND OutboundMessageStateID=5;

-- form kForm: CMessageDestinations::Form(serverAddress @ServerAddress fits MessageDestinations.ServerAddress "Server",
--     useSMTPAuth @UseSMTPAuth, authUser @AuthUser fits MessageDestinations.AuthUser "User", authPass @AuthPass atmost 125 "Password",
--     smtpPort @SMTPPort, isActive @IsActive, connTimeoutSecs @ConnTimeoutSecs,
--     processFreqMins @ProcessFreqMins, maxOutboundMsgSize @MaxMsgSize,
--     maxSendRetryHours @SendRetryHours, description @Description fits MessageDestinations.Description "Description", serverId @ServerID,
--     isSSL @UseSSL, sslMode @sslMode, officeHours @OfficeHours)

-- The respool actions' choices.
-- form kRespoolIdsField: RespoolIdsField(std::vector<int> ids @form:IDCollection)
-- form kRespoolDaysField: RespoolDaysField(int days = 0 @form:numdays)
