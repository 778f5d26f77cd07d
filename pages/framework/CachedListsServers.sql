-- row SignatureRow(int32_t id = 0, int32_t groupId = 0, int32_t agentId = 0, int32_t objectTypeId = 0, int32_t actualId = 0, std::string name, std::string groupName, std::string signature)
-- kSignatures "CachedLists.Signatures": SignatureRow()
SELECT Signatures.SignatureID, Signatures.GroupID, Signatures.AgentID, Signatures.ObjectTypeID, Signatures.ActualID, Signatures.Name, Groups.GroupName, Signatures.Signature
    FROM Signatures LEFT OUTER JOIN Groups ON Signatures.GroupID = Groups.GroupID;

-- One row of the delivery-server and mail-source queries; NULL texts read as empty.
-- row ServerRow(std::optional<int32_t> id, std::string address, int32_t port = 0, std::string user, std::string description)
-- kDestinations "CachedLists.MessageDestinations": ServerRow()
SELECT MessageDestinationID, ServerAddress, SMTPPort, AuthUser, Description
    FROM MessageDestinations ORDER BY Description, ServerAddress, AuthUser;

-- kSources "CachedLists.MessageSources": ServerRow()
SELECT MessageSourceID, RemoteAddress, RemotePort, AuthUserName, Description
    FROM MessageSources ORDER BY Description, RemoteAddress, AuthUserName;

-- kServerParameters "CachedLists.ServerParameters": ServerParametersRow()
SELECT ServerParameterID, Description, DataValue FROM ServerParameters ORDER BY ServerParameterID;
