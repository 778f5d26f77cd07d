-- The settings both pages show first come first, in their order.
-- row SourceRow(int32_t id = 0 @ID, int32_t remotePort = 110 @RemotePort, bool isAPOP = false @IsAPOP, bool leaveCopiesOnServer = true @LeaveCopiesOnServer, bool isActive = true @IsActive, int32_t checkFreqMins = 2 @CheckFreqMins, int32_t connTimeoutSecs = 75 @ConnTimeoutSecs, std::optional<TIMESTAMP_STRUCT> lastChecked, std::string remoteAddress, std::string authUserName, std::string authPassword, int32_t maxInboundMsgSize = 5000, int32_t destination = 0, int32_t sourceType = 0, std::string description, bool useReplyTo = false, int32_t serverId = 0, bool isSSL = false, int32_t officeHours = 0)
-- kList "MessageSources.List": SourceRow()
SELECT MessageSourceID,RemotePort,IsAPOP,LeaveCopiesOnServer,IsActive,CheckFreqMins,ConnTimeoutSecs,LastChecked,RemoteAddress,AuthUserName,AuthPassword,MaxInboundMsgSize,MessageDestinationID,MessageSourceTypeID,Description,UseReplyTo,ServerID,IsSSL,OfficeHours
    FROM MessageSources ORDER BY MessageSourceID;

-- kOne "MessageSources.One": SourceRow(int32_t)
SELECT MessageSourceID,RemotePort,IsAPOP,LeaveCopiesOnServer,IsActive,CheckFreqMins,ConnTimeoutSecs,LastChecked,RemoteAddress,AuthUserName,AuthPassword,MaxInboundMsgSize,MessageDestinationID,MessageSourceTypeID,Description,UseReplyTo,ServerID,IsSSL,OfficeHours
    FROM MessageSources WHERE MessageSourceID=?;

-- A new source has id 0, which no stored row has.
-- kOtherSame "MessageSources.OtherSame": int32_t(int32_t, std::string, int32_t, std::string)
SELECT MessageSourceID FROM MessageSources
    WHERE MessageSourceID<>? AND RemoteAddress=? AND RemotePort=? AND AuthUserName=?;

-- kInsert "MessageSources.Insert": void(std::string, int32_t, std::string, std::string, bool, bool, bool, int32_t, int32_t, int32_t, int32_t, int32_t, std::string, bool, int32_t, bool, int32_t)
INSERT INTO MessageSources (RemoteAddress,RemotePort,AuthUserName,AuthPassword,IsAPOP,LeaveCopiesOnServer,IsActive,CheckFreqMins,MaxInboundMsgSize,ConnTimeoutSecs,LastChecked,MessageDestinationID,MessageSourceTypeID,Description,UseReplyTo,ServerID,IsSSL,OfficeHours)
    VALUES (?,?,?,?,?,?,?,?,?,?,NULL,?,?,?,?,?,?,?);

-- kUpdate "MessageSources.Update": void(std::string, int32_t, std::string, std::string, bool, bool, bool, int32_t, int32_t, int32_t, int32_t, int32_t, std::string, bool, int32_t, bool, int32_t, int32_t)
UPDATE MessageSources
    SET RemoteAddress=?,RemotePort=?,AuthUserName=?,AuthPassword=?,IsAPOP=?,LeaveCopiesOnServer=?,IsActive=?,CheckFreqMins=?,MaxInboundMsgSize=?,ConnTimeoutSecs=?,MessageDestinationID=?,MessageSourceTypeID=?,Description=?,UseReplyTo=?,ServerID=?,IsSSL=?,OfficeHours=?
    WHERE MessageSourceID=?;

-- The engine's record of collected messages goes only together with its source.
-- kDeletes[] "MessageSources.DeleteUIDLs": void(int32_t)
DELETE FROM UIDLData WHERE MessageSourceID=?;
-- kDeletes[] "MessageSources.Delete": void(int32_t)
DELETE FROM MessageSources WHERE MessageSourceID=?;

-- Every field is required and read in this order, so a form missing two names the first.
-- form kSourceForm: SourceForm(std::string remoteAddress @RemoteAddress fits MessageSources.RemoteAddress "Server",
--     int remotePort = 0 @RemotePort, std::string authUserName @AuthUserName fits MessageSources.AuthUserName "User",
--     std::string authPassword @AuthPassword atmost 125 "Password", unsigned char isAPOP = 0 @IsAPOP,
--     unsigned char leaveCopiesOnServer = 0 @LeaveCopiesOnServer,
--     unsigned char isActive = 0 @IsActive, int checkFreqMins = 0 @CheckFreqMins,
--     int maxInboundMsgSize = 0 @MaxMsgSize, int connTimeoutSecs = 0 @ConnTimeoutSecs,
--     int destination = 0 @MessageDestination, int sourceType = 0 @MessageSourceType,
--     std::string description @Description fits MessageSources.Description "Description", unsigned char useReplyTo = 0 @usereplyto,
--     int serverId = 0 @ServerID, unsigned char isSSL = 0 @IsSSL, int officeHours = 0 @OfficeHours)
