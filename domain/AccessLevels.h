// CAccessLevels: the process-wide cache of access levels (0-4) of agents on objects, computed from
// the AccessControl rows of the agent and of his groups. It knows nothing of administrators:
// callers (CActor) handle them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "domain/Access.h"

class CODBCConn;

namespace domain {

class CAccessLevels {
public:
    static CAccessLevels& Instance();

    CAccessLevels(const CAccessLevels&) = delete;
    CAccessLevels& operator=(const CAccessLevels&) = delete;

    // The agent's level on (type, actual id); 0 for an object without an Objects row. Database
    // work runs on db while the cache's lock is held.
    unsigned char Level(CODBCConn& db, int agentId, int objectTypeId, int actualId);
    // Of ids (items of kObjectAgent or kObjectTicketBox), those on which the agent holds at least
    // minLevel, plus selectedId whatever its level, in their order. The type's levels are loaded
    // at most once a call; an item that load does not know is left out.
    std::vector<int32_t> Filter(CODBCConn& db, int agentId, int objectTypeId,
                                const std::vector<int32_t>& ids, unsigned char minLevel,
                                int selectedId);
    // Forgets every level; the next check of every agent reads the database again.
    void Clear();
    // Entries held; for tests and diagnostics.
    size_t Size();

private:
    CAccessLevels() = default;

    struct Key {
        int32_t objectTypeId = 0;
        int32_t agentId = 0;
        int32_t actualId = 0;
        bool operator<(const Key& o) const {
            if (objectTypeId != o.objectTypeId) return objectTypeId < o.objectTypeId;
            if (agentId != o.agentId) return agentId < o.agentId;
            return actualId < o.actualId;
        }
    };

    unsigned char LoadObjectLevel(CODBCConn& db, const Key& key);
    // Agents, ticket boxes and categories are loaded whole per agent: the default level, then one
    // row per item.
    void LoadTypeLevels(CODBCConn& db, int agentId, int objectTypeId);
    bool Lookup(const Key& key, unsigned char& level) const;

    std::map<Key, unsigned char> m_levels;
};

}  // namespace domain
