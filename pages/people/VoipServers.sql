-- row ServerRow(int32_t id = 0 @ID, std::string description @Description, bool enabled = true @IsEnabled, int32_t typeId = 0 @TypeID, bool isDefault = false @IsDefault, std::string url @Url, int32_t port = 0 @Port)
-- kList "VoipServers.List": ServerRow()
SELECT VoipServerID,Description,IsEnabled,VoipServerTypeID,IsDefault,Url,Port FROM VoipServers
    ORDER BY IsDefault DESC,Description;

-- kOne "VoipServers.One": ServerRow(int32_t)
SELECT VoipServerID,Description,IsEnabled,VoipServerTypeID,IsDefault,Url,Port FROM VoipServers
    WHERE VoipServerID=?;

-- kOtherNamed "VoipServers.OtherNamed": int32_t(int32_t, std::string)
SELECT VoipServerID FROM VoipServers WHERE VoipServerID<>? AND Description=?;

-- kClearDefault "VoipServers.ClearDefault": void(int32_t)
UPDATE VoipServers SET IsDefault=0 WHERE VoipServerID<>?;

-- kOtherDefault "VoipServers.OtherDefault": int32_t(int32_t)
SELECT VoipServerID FROM VoipServers WHERE VoipServerID<>? AND IsDefault=1;

-- kInsert "VoipServers.Insert": void(int32_t, std::string, std::string, int32_t, bool, bool)
INSERT INTO VoipServers (VoipServerTypeID,Description,Url,Port,IsEnabled,IsDefault)
    VALUES (?,?,?,?,?,?);

-- kUpdate "VoipServers.Update": void(int32_t, std::string, std::string, int32_t, bool, bool, int32_t)
UPDATE VoipServers SET VoipServerTypeID=?,Description=?,Url=?,Port=?,IsEnabled=?,IsDefault=?
    WHERE VoipServerID=?;

-- The codes and extensions of a server go with it.
-- kDeletes[] "VoipServers.DeleteCodes": void(int32_t)
DELETE FROM VoipDialingCodes WHERE VoipServerID=?;
-- kDeletes[] "VoipServers.DeleteExtensions": void(int32_t)
DELETE FROM VoipExtensions WHERE VoipServerID=?;
-- kDeletes[] "VoipServers.Delete": void(int32_t)
DELETE FROM VoipServers WHERE VoipServerID=?;

-- row TypeRow(int32_t id = 0 @VSTID, std::string description @Description)
-- kTypes "VoipServers.Types": TypeRow()
SELECT VoipServerTypeID,Description FROM VoipServerTypes ORDER BY Description;

-- form kVoipRowHead: VoipRowForm(description @Description fits VoipServers.Description "Description", serverId @VoipServerID,
--     enabled @IsEnabled, isDefault @IsDefault)

-- form kServerForm: ServerForm(std::string description @Description fits VoipServers.Description "Description",
--     bool enabled = false @IsEnabled, bool isDefault = false @IsDefault,
--     int typeId = 0 @VoipServerTypeID?, std::string url @Url fits VoipServers.Url "Address", int port = 0 @Port)
