// Loading the agents' signature ids: personal signatures and group signatures expanded to
// every member of the group.
#include "pages/framework/AgentSignatureMap.h"

#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "pages/framework/AgentSignatureMap.sql.h"

void CAgentSignatureMap::Reload(CODBCConn& db) {
    CListWriteLock lock(m_Lock);
    const unsigned marks = BeginLoad();
    m_SignatureIDs.clear();
    m_DefaultSignature.clear();

    // A signature with both an agent and a group comes once per group member; the agent gets
    // it once.
    std::set<std::pair<int32_t, int32_t>> added;
    for (const SignatureOwnerRow& row : kSignatureOwners.All(db)) {
        if (!row.signature) continue;
        int32_t agent = row.owner.value_or(0);
        if (agent == 0 && row.member) agent = *row.member;
        if (agent == 0) continue;
        if (added.emplace(agent, *row.signature).second)
            m_SignatureIDs.emplace(agent, *row.signature);
    }

    for (const DefaultSignatureRow& row : kDefaults.All(db))
        if (row.agent && row.signature) m_DefaultSignature[*row.agent] = *row.signature;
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
