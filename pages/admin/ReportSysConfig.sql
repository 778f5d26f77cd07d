-- row ObjectRow(int32_t id = 0, std::optional<int32_t> useDefault)
-- kObject "ReportSysConfig.Object": ObjectRow(int32_t, int32_t)
SELECT ObjectID,UseDefaultRights FROM Objects WHERE ObjectTypeID=? AND ActualID=?;

-- kObjectLevel "ReportSysConfig.ObjectLevel": int32_t(int32_t, int32_t)
SELECT MAX(AccessLevel) FROM AccessControl WHERE ObjectID=? AND GroupID=?;

-- kDefaultLevel "ReportSysConfig.DefaultLevel": int32_t(int32_t, int32_t)
SELECT MAX(AccessLevel) FROM AccessControl
    INNER JOIN Objects ON Objects.ObjectID=AccessControl.ObjectID
    WHERE Objects.ObjectTypeID=? AND Objects.ActualID=0 AND AccessControl.GroupID=?;

-- row ParameterRow(int32_t id = 0, std::string description, std::string value)
-- kParameters "ReportSysConfig.Parameters": ParameterRow()
SELECT ServerParameterID,Description,DataValue FROM ServerParameters ORDER BY Description;

-- form kActionForm: ActionForm(std::optional<std::string> action @url:Action?)
-- form kRightsForm: RightsForm(int agentGroup = 0 @url:AgentGroup?, int objectId = 0 @url:ObjectID?,
--     int agentId = 0 @url:AgentID?, int groupId = 0 @url:GroupID?, int agentOid = 0 @url:AgentOID?,
--     int groupOid = 0 @url:GroupOID?, int boxId = 0 @url:TicketBoxID?,
--     int categoryId = 0 @url:TicketCategoryID?)
