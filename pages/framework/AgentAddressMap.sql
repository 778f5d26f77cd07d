-- row AddressRow(int32_t agent = 0, std::string name, std::optional<int32_t> defaultId, int32_t personalDataId = 0, std::string address)
-- kAddresses "AgentAddressMap.Addresses": AddressRow()
SELECT Agents.AgentID, Agents.Name, Agents.DefaultAgentAddressID, PersonalData.PersonalDataID, PersonalData.DataValue
    FROM Agents INNER JOIN PersonalData ON Agents.AgentID = PersonalData.AgentID
    WHERE PersonalData.PersonalDataTypeID = 1 ORDER BY PersonalData.PersonalDataID;
