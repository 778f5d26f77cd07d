-- row SignatureRow(int32_t id = 0, int32_t groupId = 0, int32_t agentId = 0, int32_t objectTypeId = 0, int32_t actualId = 0, std::string name, std::string groupName, std::string signature)
-- kSignatures "CachedLists.Signatures": SignatureRow()
SELECT Signatures.SignatureID, Signatures.GroupID, Signatures.AgentID, Signatures.ObjectTypeID, Signatures.ActualID, Signatures.Name, Groups.GroupName, Signatures.Signature
    FROM Signatures LEFT OUTER JOIN Groups ON Signatures.GroupID = Groups.GroupID;
