// Loading the agents' signature ids: personal signatures and group signatures expanded to
// every member of the group.
#include "pages/framework/AgentSignatureMap.h"

#include <set>
#include <utility>

#include "db/ODBCQuery.h"

void CAgentSignatureMap::Reload(CODBCQuery& query) {
    CListWriteLock lock(m_Lock);
    const unsigned marks = BeginLoad();
    m_SignatureIDs.clear();
    m_DefaultSignature.clear();

    int32_t ownerID = 0, signatureID = 0, memberID = 0;
    SQLLEN ownerLen = 0, signatureLen = 0, memberLen = 0;
    query.Initialize(1, 0);
    query.BindCol(ownerID, &ownerLen);
    query.BindCol(signatureID, &signatureLen);
    query.BindCol(memberID, &memberLen);
    query.Execute(
        "SELECT Signatures.AgentID, Signatures.SignatureID, AgentGroupings.AgentID FROM Signatures "
        "LEFT OUTER JOIN AgentGroupings ON Signatures.GroupID = AgentGroupings.GroupID "
        "ORDER BY Signatures.Name, Signatures.SignatureID");
    // A signature with both an agent and a group comes once per group member; the agent gets
    // it once.
    std::set<std::pair<int32_t, int32_t>> added;
    while (query.Fetch() == 0) {
        if (signatureLen == SQL_NULL_DATA) continue;
        int32_t agent = ownerLen == SQL_NULL_DATA ? 0 : ownerID;
        if (agent == 0 && memberLen != SQL_NULL_DATA) agent = memberID;
        if (agent == 0) continue;
        if (added.emplace(agent, signatureID).second) m_SignatureIDs.emplace(agent, signatureID);
    }

    int32_t agentID = 0, defaultID = 0;
    SQLLEN agentLen = 0, defaultLen = 0;
    query.Initialize(1, 0);
    query.BindCol(agentID, &agentLen);
    query.BindCol(defaultID, &defaultLen);
    query.Execute("SELECT AgentID, DefaultSignatureID FROM Agents");
    while (query.Fetch() == 0) {
        if (agentLen != SQL_NULL_DATA && defaultLen != SQL_NULL_DATA)
            m_DefaultSignature[agentID] = defaultID;
    }
    EndLoad(marks);
}

void CAgentSignatureMap::GetSignatures(int32_t agentID, std::list<int32_t>& ids,
                                       int32_t& defaultID) {
    CListReadLock lock(m_Lock);
    auto range = m_SignatureIDs.equal_range(agentID);
    for (auto it = range.first; it != range.second; ++it) ids.push_back(it->second);
    auto found = m_DefaultSignature.find(agentID);
    defaultID = found == m_DefaultSignature.end() ? 0 : found->second;
}
