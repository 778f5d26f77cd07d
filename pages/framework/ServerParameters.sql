-- limit kValueLimit: ServerParameters.DataValue "Value"

-- kSetValue "ServerParameters.SetValue": void(std::string, int32_t)
UPDATE ServerParameters SET DataValue=? WHERE ServerParameterID=?;

-- kValue "ServerParameters.Value": std::string(int32_t)
SELECT DataValue FROM ServerParameters WHERE ServerParameterID=?;
