-- The secret columns, each read with the name the result page gives its row and written back by
-- the row's ID; the two lists go in the same order.
-- row SecretRow(int32_t id, std::string name, std::string value)
-- kReadSecrets[] "BackupSecrets.SourcePasswords": SecretRow()
SELECT MessageSourceID,Description,AuthPassword FROM MessageSources ORDER BY MessageSourceID;
-- kReadSecrets[] "BackupSecrets.DestinationPasswords": SecretRow()
SELECT MessageDestinationID,Description,AuthPass FROM MessageDestinations
    ORDER BY MessageDestinationID;
-- kReadSecrets[] "BackupSecrets.ExtensionPins": SecretRow()
SELECT VoipExtensionID,Description,Pin FROM VoipExtensions ORDER BY VoipExtensionID;

-- kWriteSecrets[] "BackupSecrets.SourcePassword": void(std::string, int32_t)
UPDATE MessageSources SET AuthPassword=? WHERE MessageSourceID=?;
-- kWriteSecrets[] "BackupSecrets.DestinationPassword": void(std::string, int32_t)
UPDATE MessageDestinations SET AuthPass=? WHERE MessageDestinationID=?;
-- kWriteSecrets[] "BackupSecrets.ExtensionPin": void(std::string, int32_t)
UPDATE VoipExtensions SET Pin=? WHERE VoipExtensionID=?;

-- kParameter "BackupSecrets.Parameter": std::string(int32_t)
SELECT DataValue FROM ServerParameters WHERE ServerParameterID=?;

-- kRemoveParameter "BackupSecrets.RemoveParameter": void(int32_t)
DELETE FROM ServerParameters WHERE ServerParameterID=?;

-- kAddParameter "BackupSecrets.AddParameter": void(int32_t, std::string, std::string)
INSERT INTO ServerParameters (ServerParameterID,Description,DataValue) VALUES (?,?,?);

-- kSetParameter "BackupSecrets.SetParameter": void(std::string, int32_t)
UPDATE ServerParameters SET DataValue=? WHERE ServerParameterID=?;
