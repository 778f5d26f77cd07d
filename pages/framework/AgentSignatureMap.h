// CAgentSignatureMap: for every agent the ids of the signatures it may use (its own and those
// of its groups) and its default signature.
#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "pages/framework/RefTable.h"

class CAgentSignatureMap : public CCachedList {
public:
    void Reload(CODBCConn& db) override;

    // Appends the agent's signature ids in the order they were added; defaultID := the agent's
    // default signature, 0 when it has none.
    void GetSignatures(int32_t agentID, std::list<int32_t>& ids, int32_t& defaultID);

    std::multimap<int32_t, int32_t> m_SignatureIDs;  // agent id -> signature id
    std::map<int32_t, int32_t> m_DefaultSignature;   // agent id -> signature id
};
