-- kAdminPassword "Setup.AdminPassword": std::optional<std::string>()
SELECT Password FROM Agents WHERE AgentID=1;

-- kSetAdminPassword "Setup.SetAdminPassword": void(std::string)
UPDATE Agents SET Password=? WHERE AgentID=1;

-- kServersNamed "Setup.ServersNamed": int32_t(std::string)
SELECT COUNT(*) FROM Servers WHERE Description=?;

-- kAddServer "Setup.AddServer": void(std::string)
INSERT INTO Servers (Description,Status,ReloadConfig,WebStatus) VALUES (?,0,0,0);

-- Servers rows a front end has claimed by checking in.
-- kCheckedIn "Setup.CheckedIn": int32_t()
SELECT COUNT(*) FROM Servers WHERE WebCheckIn IS NOT NULL;

-- kFirstServer "Setup.FirstServer": int32_t()
SELECT MIN(ServerID) FROM Servers;

-- kCheckIn "Setup.CheckIn": void(TIMESTAMP_STRUCT, int32_t)
UPDATE Servers SET WebStatus=0,WebCheckIn=? WHERE ServerID=?;

-- kParameter "Setup.Parameter": std::string(int32_t)
SELECT DataValue FROM ServerParameters WHERE ServerParameterID=?;

-- Fills a parameter that is still empty.
-- kFillParameter "Setup.FillParameter": void(std::string, int32_t)
UPDATE ServerParameters SET DataValue=? WHERE ServerParameterID=? AND DataValue='';
