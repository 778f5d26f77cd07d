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
