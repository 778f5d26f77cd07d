-- The two server parameters that switch the agent activity log on.
-- row ParameterRow(int32_t id = 0, std::string value)
-- kActivityParameters "SessionRelease.ActivityParameters": ParameterRow()
SELECT ServerParameterID,DataValue FROM ServerParameters WHERE
    ServerParameterID=48 OR ServerParameterID=49;

-- kLogActivity "SessionRelease.LogActivity": void(int32_t, int32_t)
INSERT INTO AgentActivityLog (AgentID,ActivityID) VALUES (?,?);

-- The agents a front end holds sessions of, under its server id.
-- kNoteHere "SessionRelease.NoteHere": void(int32_t, int32_t, int32_t, int32_t)
INSERT INTO FrontEndAgents (ServerID,AgentID) SELECT ?,? WHERE NOT EXISTS
    (SELECT 1 FROM FrontEndAgents WHERE ServerID=? AND AgentID=?);

-- kNotedHere "SessionRelease.NotedHere": int32_t(int32_t)
SELECT DISTINCT AgentID FROM FrontEndAgents WHERE ServerID=?;

-- kForgetHere "SessionRelease.ForgetHere": void(int32_t, IdSpan)
-- fill ids: ?
DELETE FROM FrontEndAgents WHERE ServerID=? AND AgentID IN ({ids});

-- The agents of the list that another front end on the database still holds sessions of; a
-- front end whose Servers row is gone holds nothing.
-- kHeldElsewhere "SessionRelease.HeldElsewhere": int32_t(int32_t, IdSpan)
-- fill ids: ?
SELECT DISTINCT F.AgentID FROM FrontEndAgents F INNER JOIN Servers S ON
    S.ServerID=F.ServerID WHERE F.ServerID<>? AND F.AgentID IN ({ids});

-- How the agents log in, of those that may: their sessions' credentials come from these columns.
-- row CredentialsRow(int32_t agentId = 0, std::string loginName, std::string password,
--     int32_t loginType = 0, std::string ntDomain)
-- kCredentials "SessionRelease.Credentials": CredentialsRow(IdSpan)
-- fill ids: ?
SELECT AgentID,LoginName,Password,IsNTUser,NTDomain FROM Agents WHERE AgentID IN ({ids})
    AND IsDeleted=0 AND IsEnabled=1;
