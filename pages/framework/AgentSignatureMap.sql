-- row SignatureOwnerRow(std::optional<int32_t> owner, std::optional<int32_t> signature, std::optional<int32_t> member)
-- kSignatureOwners "AgentSignatureMap.Owners": SignatureOwnerRow()
SELECT Signatures.AgentID, Signatures.SignatureID, AgentGroupings.AgentID FROM Signatures
    LEFT OUTER JOIN AgentGroupings ON Signatures.GroupID = AgentGroupings.GroupID
    ORDER BY Signatures.Name, Signatures.SignatureID;

-- row DefaultSignatureRow(std::optional<int32_t> agent, std::optional<int32_t> signature)
-- kDefaults "AgentSignatureMap.Defaults": DefaultSignatureRow()
SELECT AgentID, DefaultSignatureID FROM Agents;
