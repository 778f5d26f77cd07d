-- limit kSpoolFolderLimit: Servers.SpoolFolder "Spool folder"
-- limit kTempFolderLimit: Servers.TempFolder "Temporary folder"

-- row TaskRow(int32_t id = 0, int32_t type = 0, int32_t serverId = 0)
-- kTaskRows "Servers.Tasks": TaskRow()
SELECT ServerTaskID,ServerTaskTypeID,ServerID FROM ServerTasks;

-- kAddTask "Servers.AddTask": void(int32_t, int32_t)
INSERT INTO ServerTasks (ServerTaskTypeID,ServerID) VALUES (?,?);

-- kDropTask "Servers.DropTask": void(int32_t)
DELETE FROM ServerTasks WHERE ServerTaskID=?;

-- kDropTasksOf "Servers.DropTasksOf": void(int32_t)
DELETE FROM ServerTasks WHERE ServerID=?;

-- The rows (message sources or destinations) that name the server.
-- kSourcesOfServer "Servers.SourcesOf": int32_t(int32_t)
SELECT MessageSourceID FROM MessageSources WHERE ServerID=?;

-- kDestinationsOfServer "Servers.DestinationsOf": int32_t(int32_t)
SELECT MessageDestinationID FROM MessageDestinations WHERE ServerID=?;

-- row StoredServer(std::string description, std::string spoolFolder, std::string tempFolder)
-- kServer "Servers.Server": StoredServer(int32_t)
SELECT Description,SpoolFolder,TempFolder FROM Servers WHERE ServerID=?;

-- A new server has not checked in yet; a saved one checks in again under its new settings.
-- kInsertServer "Servers.Insert": void(std::string, std::string, std::string)
INSERT INTO Servers (Description,Status,ReloadConfig,CheckIn,SpoolFolder,TempFolder,WebStatus,WebCheckIn)
    VALUES (?,0,0,NULL,?,?,0,NULL);

-- kUpdateServer "Servers.Update": void(std::string, std::string, std::string, int32_t)
UPDATE Servers SET Description=?,CheckIn=NULL,SpoolFolder=?,TempFolder=? WHERE ServerID=?;

-- kDeleteServer "Servers.Delete": void(int32_t)
DELETE FROM Servers WHERE ServerID=?;

-- kOtherNamed "Servers.OtherNamed": int32_t(std::string, int32_t)
SELECT ServerID FROM Servers WHERE Description=? AND ServerID<>?;

-- row ServerRow(int32_t id = 0, std::string description, int32_t status = 0, std::optional<TIMESTAMP_STRUCT> checkIn, int32_t webStatus = 0, std::optional<TIMESTAMP_STRUCT> webCheckIn)
-- kServers "Servers.List": ServerRow()
SELECT ServerID,Description,Status,CheckIn,WebStatus,WebCheckIn FROM Servers ORDER BY Description;

-- form kDescriptionField: DescriptionField(std::optional<std::string> text @Description?
--     fits Servers.Description "Description")
-- form kTypeField: TypeField(int type = 0 @ServerType)
