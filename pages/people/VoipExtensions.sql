-- row ExtensionRow(int32_t id = 0 @ID, std::string description @Description, bool enabled = true @IsEnabled, int32_t serverId = 0 @ServerID, bool isDefault = false @IsDefault, int32_t extension = 0 @Extension, int32_t agentId = 0, std::string pin)
-- kList "VoipExtensions.List": ExtensionRow(int32_t)
SELECT VoipExtensionID,Description,IsEnabled,VoipServerID,IsDefault,Extension,AgentID,Pin
    FROM VoipExtensions WHERE AgentID=? ORDER BY IsDefault DESC,Description;

-- kOne "VoipExtensions.One": ExtensionRow(int32_t)
SELECT VoipExtensionID,Description,IsEnabled,VoipServerID,IsDefault,Extension,AgentID,Pin
    FROM VoipExtensions WHERE VoipExtensionID=?;

-- kOtherNamed "VoipExtensions.OtherNamed": int32_t(int32_t, std::string, int32_t)
SELECT VoipExtensionID FROM VoipExtensions WHERE VoipExtensionID<>? AND Description=? AND AgentID=?;

-- kClearDefault "VoipExtensions.ClearDefault": void(int32_t, int32_t)
UPDATE VoipExtensions SET IsDefault=0 WHERE VoipExtensionID<>? AND AgentID=?;

-- kOtherDefault "VoipExtensions.OtherDefault": int32_t(int32_t, int32_t)
SELECT VoipExtensionID FROM VoipExtensions WHERE VoipExtensionID<>? AND IsDefault=1 AND AgentID=?;

-- kInsert "VoipExtensions.Insert": void(int32_t, int32_t, std::string, int32_t, std::string, bool, bool)
INSERT INTO VoipExtensions (VoipServerID,AgentID,Description,Extension,Pin,IsEnabled,IsDefault)
    VALUES (?,?,?,?,?,?,?);

-- kUpdate "VoipExtensions.Update": void(int32_t, int32_t, std::string, int32_t, std::string, bool, bool, int32_t)
UPDATE VoipExtensions
    SET VoipServerID=?,AgentID=?,Description=?,Extension=?,Pin=?,IsEnabled=?,IsDefault=?
    WHERE VoipExtensionID=?;

-- Bound to the agent of the URL so that no one deletes another agent's rows by id.
-- kDelete "VoipExtensions.Delete": void(int32_t, int32_t)
DELETE FROM VoipExtensions WHERE VoipExtensionID=? AND AgentID=?;

-- row ServerRow(int32_t id = 0 @VSID, std::string description @Description)
-- kServers "VoipExtensions.Servers": ServerRow()
SELECT VoipServerID,Description FROM VoipServers ORDER BY IsDefault DESC,Description;

-- form kExtensionTail: ExtensionForm : VoipRowForm(int extension = 0 @Extension?,
--     std::string pin @Pin? atmost 49 "PIN")

-- form kAgentField: AgentField(int agentId = 0 @url:AgentID)
