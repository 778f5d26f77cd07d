// CAccessCache: the process-wide cache of access levels (0-4) of agents on objects, computed from
// the AccessControl rows of the agent and of his groups, and the access-filtered name lists of
// agents and ticket boxes built from it. It knows nothing of administrators: callers handle them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

class CODBCConn;
class CODBCQuery;
class CXMLDocument;
class CListCache;

// Access levels as the pages check them.
enum : unsigned char {
    kAccessNone = 0,
    kAccessAssign = 1,  // may be made owner of a ticket
    kAccessView = 2,
    kAccessChange = 3,  // change, and create within
    kAccessDelete = 4,  // administrators hold this on everything
};

// Object types that have item objects of their own; every other type has its default only.
enum : int {
    kObjectAgent = 1,
    kObjectTicketBox = 2,
    kObjectContacts = 3,
    kObjectGroup = 4,
    kObjectStdResponses = 5,
    kObjectTicketCategory = 6,
    kObjectTypeLast = 24,
};

struct AccessKey_t {
    int32_t ObjectTypeID = 0;
    int32_t AgentID = 0;
    int32_t ActualID = 0;

    bool operator<(const AccessKey_t& o) const {
        if (ObjectTypeID != o.ObjectTypeID) return ObjectTypeID < o.ObjectTypeID;
        if (AgentID != o.AgentID) return AgentID < o.AgentID;
        return ActualID < o.ActualID;
    }
};

// The Objects row of an object: the rights rows hang on its ObjectID, unless it takes the
// rights of its type's default object.
struct AccessObject_t {
    int32_t objectId = 0;
    bool useDefault = false;
};
// The object of (type, actual id); none when it has no Objects row.
std::optional<AccessObject_t> FindAccessObject(CODBCConn& db, int objectTypeId, int actualId);

class CAccessCache {
public:
    static CAccessCache& Instance();

    virtual ~CAccessCache() = default;
    CAccessCache(const CAccessCache&) = delete;
    CAccessCache& operator=(const CAccessCache&) = delete;

    // The agent's level on (type, actual id); 0 for an object without an Objects row. Database
    // work runs on the caller's statement while the cache's lock is held.
    unsigned char GetAccessLevel(CODBCQuery* query, int agentId, int objectTypeId, int actualId);
    // Forgets every level; the next check of every agent reads the database again.
    void Clear();

    // The agents (boxes) on which agentId holds at least minLevel, plus selectedId whatever its
    // level, as "AgentNames" ("TicketBoxNames", "DefaultEmailAddressNames") under the document's
    // current element. Returns the number of entries written.
    int ListAgentNames(CODBCQuery* query, CXMLDocument& doc, CListCache* cache, int agentId,
                       unsigned char minLevel, int selectedId);
    int ListTicketBoxNames(CODBCQuery* query, CXMLDocument& doc, CListCache* cache, int agentId,
                           unsigned char minLevel, int selectedId);
    int ListDefaultEmailAddressNames(CODBCQuery* query, CXMLDocument& doc, CListCache* cache,
                                     int agentId, unsigned char minLevel, int selectedId);

    // Entries held; for tests and diagnostics.
    size_t Size();

private:
    CAccessCache() = default;

    unsigned char LoadObjectLevel(CODBCQuery& query, const AccessKey_t& key);
    void LoadTicketBoxLevels(CODBCQuery& query, int agentId);
    void LoadTicketCategoryLevels(CODBCQuery& query, int agentId);
    void LoadAgentLevels(CODBCQuery& query, int agentId);
    // Shared shape of the three type loads: the default level, then one row per item.
    void LoadTypeLevels(CODBCQuery& query, int agentId, int objectTypeId);
    // The ticket-box walk behind both ticket-box lists; addressNames picks the second list.
    int ListBoxes(CODBCQuery* query, CXMLDocument& doc, CListCache* cache, int agentId,
                  unsigned char minLevel, int selectedId, bool addressNames);
    bool Lookup(const AccessKey_t& key, unsigned char& level) const;
    // Whether a walk over the items of a type lists key's item: the agent holds at least
    // minLevel on it, or it is selectedId. The type's levels are loaded at most once a walk
    // (loaded), the first time an item is missing from the cache.
    using LevelLoad = void (CAccessCache::*)(CODBCQuery& query, int agentId);
    bool Listed(CODBCQuery& query, LevelLoad loadLevels, const AccessKey_t& key,
                unsigned char minLevel, int selectedId, bool& loaded);

    std::map<AccessKey_t, unsigned char> m_levels;
};
