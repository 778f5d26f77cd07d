// The access-rights cache: one map of computed levels shared by every worker, filled one object at
// a time or, for agents, ticket boxes and categories, one whole type per agent in two queries.
#include "domain/AccessLevels.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "db/Statement.h"
#include "domain/AccessLevels.sql.h"
#include "foundation/CritSec.h"
#include "foundation/DateFns.h"

namespace domain {

namespace {

// Guards the map for whole operations, database work included, so that a type load is never
// interleaved with another worker's check.
CCritSec g_accessLock;

using LevelStatement = CStatement<std::optional<int32_t>(int32_t, int32_t, int32_t)>;

// The types loaded whole per agent, with the statements that load them.
struct TypeLoad {
    int objectTypeId;
    const LevelStatement& defaultLevel;
    const CStatement<ItemLevelRow(int32_t, int32_t, int32_t)>& items;
};
const TypeLoad kTypeLoads[] = {
    {kObjectTicketBox, kDefaultLevel, kTicketBoxItems},
    {kObjectTicketCategory, kCategoryDefaultLevel, kCategoryItems},
    {kObjectAgent, kDefaultLevel, kAgentItems},
};

const TypeLoad* FindTypeLoad(int objectTypeId) {
    const TypeLoad* load =
        std::find_if(std::begin(kTypeLoads), std::end(kTypeLoads),
                     [&](const TypeLoad& t) { return t.objectTypeId == objectTypeId; });
    return load == std::end(kTypeLoads) ? nullptr : load;
}

// No row or NULL counts as 0.
unsigned char MaxLevel(CODBCConn& db, const LevelStatement& statement, int32_t a, int32_t b,
                       int32_t c) {
    const std::optional<std::optional<int32_t>> level = statement.One(db, a, b, c);
    return static_cast<unsigned char>(level ? level->value_or(0) : 0);
}

}  // namespace

std::optional<AccessObject_t> FindAccessObject(CODBCConn& db, int objectTypeId, int actualId) {
    const std::optional<ObjectRow> row = kObject.One(db, objectTypeId, actualId);
    if (!row) return std::nullopt;
    return AccessObject_t{row->objectId, row->useDefault != 0};
}

int32_t AddAccessObject(CODBCConn& db, int objectTypeId, NewObjectRights rights) {
    kAddObject.Execute(db, objectTypeId, rights == NewObjectRights::FollowDefaults ? 1 : 0);
    return LastInsertId(db);
}

void CompleteAccessObject(CODBCConn& db, int32_t objectId, int actualId) {
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    kCompleteObject.Execute(db, actualId, now, objectId);
}

void RemoveAccessObject(CODBCConn& db, int32_t objectId) {
    for (const auto& statement : kRemoveObject) statement.Execute(db, objectId);
}

CAccessLevels& CAccessLevels::Instance() {
    static CAccessLevels instance;
    return instance;
}

bool CAccessLevels::Lookup(const Key& key, unsigned char& level) const {
    auto it = m_levels.find(key);
    if (it == m_levels.end()) return false;
    level = it->second;
    return true;
}

unsigned char CAccessLevels::Level(CODBCConn& db, int agentId, int objectTypeId, int actualId) {
    CCritSecLock lock(g_accessLock);
    const Key key{objectTypeId, agentId, actualId};
    unsigned char level = 0;
    if (Lookup(key, level)) return level;
    if (!FindTypeLoad(objectTypeId)) return LoadObjectLevel(db, key);

    LoadTypeLevels(db, agentId, objectTypeId);
    if (Lookup(key, level)) return level;
    // An item the load does not cover (deleted, no Objects row): the type's default. Nothing
    // is stored for it, so a later check loads again and finds a new item.
    if (Lookup(Key{objectTypeId, agentId, 0}, level)) return level;
    return 0;
}

std::vector<int32_t> CAccessLevels::Filter(CODBCConn& db, int agentId, int objectTypeId,
                                           const std::vector<int32_t>& ids, unsigned char minLevel,
                                           int selectedId) {
    CCritSecLock lock(g_accessLock);
    std::vector<int32_t> listed;
    bool loaded = false;
    for (const int32_t id : ids) {
        const Key key{objectTypeId, agentId, id};
        const bool selected = id == selectedId;
        unsigned char level = 0;
        bool found = Lookup(key, level);
        if (!found && !selected && !loaded) {
            LoadTypeLevels(db, agentId, objectTypeId);
            loaded = true;
            found = Lookup(key, level);
        }
        if ((found && level >= minLevel) || selected) listed.push_back(id);
    }
    return listed;
}

void CAccessLevels::Clear() {
    CCritSecLock lock(g_accessLock);
    m_levels.clear();
}

size_t CAccessLevels::Size() {
    CCritSecLock lock(g_accessLock);
    return m_levels.size();
}

unsigned char CAccessLevels::LoadObjectLevel(CODBCConn& db, const Key& key) {
    const int32_t type = key.objectTypeId, agent = key.agentId;
    const std::optional<AccessObject_t> object = FindAccessObject(db, type, key.actualId);
    if (!object) return 0;

    unsigned char level;
    if (object->useDefault && type < kObjectTicketCategory)
        level = MaxLevel(db, kObjectLevel, type, agent, agent);  // default ObjectID == type
    else if (object->useDefault)
        level = MaxLevel(db, kBuiltInDefaultLevel, type, agent, agent);
    else
        level = MaxLevel(db, kObjectLevel, object->objectId, agent, agent);
    m_levels[key] = level;
    return level;
}

void CAccessLevels::LoadTypeLevels(CODBCConn& db, int agentId, int objectTypeId) {
    const TypeLoad* load = FindTypeLoad(objectTypeId);
    if (!load) return;
    const unsigned char defaultLevel =
        MaxLevel(db, load->defaultLevel, objectTypeId, agentId, agentId);
    m_levels[Key{objectTypeId, agentId, 0}] = defaultLevel;

    for (const ItemLevelRow& item : load->items.All(db, agentId, agentId, objectTypeId)) {
        const bool usesDefault = item.useDefault.value_or(0) != 0;
        m_levels[Key{objectTypeId, agentId, item.id}] =
            usesDefault ? defaultLevel : static_cast<unsigned char>(item.own.value_or(0));
    }
    // An agent may always change his own agent object.
    if (objectTypeId != kObjectAgent) return;
    auto own = m_levels.find(Key{kObjectAgent, agentId, agentId});
    if (own != m_levels.end() && own->second < kAccessChange) own->second = kAccessChange;
}

}  // namespace domain
