// The access-rights cache: one map of computed levels shared by every worker, filled one object at
// a time or, for agents, ticket boxes and categories, one whole type per agent in two queries.
#include "pages/framework/AccessCache.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <optional>
#include <tuple>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/CritSec.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.sql.h"
#include "pages/framework/ListCache.h"

namespace {

// Guards the map for whole operations, database work included, so that a type load is never
// interleaved with another worker's check.
CCritSec g_accessLock;

// A MAX over the rights rows: NULL when none applies.
using LevelStatement = CStatement<std::optional<int32_t>(int32_t, int32_t, int32_t)>;
using ItemStatement = CStatement<ItemLevelRow(int32_t, int32_t, int32_t)>;

// The default level of one agent on a type's default object: his own and his groups' rows.
const LevelStatement kDefaultLevel{
    "AccessCache.DefaultLevel",
    "SELECT MAX(AccessLevel) FROM AccessControl WHERE AccessControl.ObjectID = ? AND "
    "(AccessControl.AgentID=? OR GroupID IN (SELECT GroupID FROM AgentGroupings WHERE "
    "AgentID=?))"};

const LevelStatement kCategoryDefaultLevel{
    "AccessCache.CategoryDefaultLevel",
    "SELECT MAX(AccessLevel) FROM AccessControl INNER JOIN Objects ON "
    "Objects.ObjectID=AccessControl.ObjectID WHERE Objects.ObjectTypeID=? AND Objects.BuiltIn=1 "
    "AND Objects.ActualID=0 AND (AccessControl.AgentID=? OR GroupID IN (SELECT GroupID FROM "
    "AgentGroupings WHERE AgentID=?))"};

const ItemStatement kTicketBoxItems{
    "AccessCache.TicketBoxItems",
    "SELECT TicketBoxID, UseDefaultRights, (SELECT MAX(AccessLevel) FROM AccessControl WHERE "
    "ObjectID=Objects.ObjectID AND (AgentID=? OR GroupID IN (SELECT GroupID FROM AgentGroupings "
    "WHERE AgentID=?))) FROM TicketBoxes INNER JOIN Objects ON Objects.ObjectID = "
    "TicketBoxes.ObjectID WHERE Objects.ObjectTypeID=? "};

const ItemStatement kCategoryItems{
    "AccessCache.CategoryItems",
    "SELECT TicketCategoryID, UseDefaultRights, (SELECT MAX(AccessLevel) FROM AccessControl WHERE "
    "ObjectID=Objects.ObjectID AND (AgentID=? OR GroupID IN (SELECT GroupID FROM AgentGroupings "
    "WHERE AgentID=?))) FROM TicketCategories INNER JOIN Objects ON Objects.ObjectID = "
    "TicketCategories.ObjectID WHERE Objects.ObjectTypeID=? "};

const ItemStatement kAgentItems{
    "AccessCache.AgentItems",
    "SELECT AgentID, UseDefaultRights, (SELECT MAX(AccessLevel) FROM AccessControl WHERE "
    "ObjectID=Objects.ObjectID AND (AgentID=? OR GroupID IN (SELECT GroupID FROM AgentGroupings "
    "WHERE AgentID=?))) FROM Agents INNER JOIN Objects ON Objects.ObjectID = Agents.ObjectID "
    "WHERE Agents.IsDeleted=0 AND Objects.ObjectTypeID=? "};

// The types loaded whole per agent, with the statements that load them.
struct TypeLoad {
    int objectTypeId;
    const LevelStatement& defaultLevel;
    const ItemStatement& items;
};
const TypeLoad kTypeLoads[] = {
    {kObjectTicketBox, kDefaultLevel, kTicketBoxItems},
    {kObjectTicketCategory, kCategoryDefaultLevel, kCategoryItems},
    {kObjectAgent, kDefaultLevel, kAgentItems},
};

const LevelStatement kObjectLevel{
    "AccessCache.ObjectLevel",
    "SELECT MAX(AccessControl.AccessLevel) FROM AccessControl LEFT OUTER JOIN AgentGroupings ON "
    "AccessControl.GroupID = AgentGroupings.GroupID WHERE AccessControl.ObjectID = ? AND "
    "(AccessControl.AgentID=? OR AgentGroupings.AgentID = ?)"};

const LevelStatement kBuiltInDefaultLevel{
    "AccessCache.BuiltInDefaultLevel",
    "SELECT MAX(AccessControl.AccessLevel) FROM AccessControl LEFT OUTER JOIN AgentGroupings ON "
    "AccessControl.GroupID = AgentGroupings.GroupID INNER JOIN Objects ON "
    "Objects.ObjectID=AccessControl.ObjectID WHERE Objects.ObjectTypeID = ? AND "
    "Objects.ActualID=0 AND Objects.BuiltIn=1 AND (AccessControl.AgentID=? OR "
    "AgentGroupings.AgentID = ?)"};

// No row or NULL counts as 0.
unsigned char MaxLevel(CODBCQuery& query, const LevelStatement& statement, int32_t a, int32_t b,
                       int32_t c) {
    const std::optional<std::optional<int32_t>> level =
        statement.One(*query.GetConnection(), a, b, c);
    return static_cast<unsigned char>(level ? level->value_or(0) : 0);
}

}  // namespace

std::optional<AccessObject_t> FindAccessObject(CODBCConn& db, int objectTypeId, int actualId) {
    const std::optional<ObjectRow> row = kObject.One(db, objectTypeId, actualId);
    if (!row) return std::nullopt;
    return AccessObject_t{row->objectId, row->useDefault != 0};
}

CAccessCache& CAccessCache::Instance() {
    static CAccessCache instance;
    return instance;
}

bool CAccessCache::Lookup(const AccessKey_t& key, unsigned char& level) const {
    auto it = m_levels.find(key);
    if (it == m_levels.end()) return false;
    level = it->second;
    return true;
}

unsigned char CAccessCache::GetAccessLevel(CODBCQuery* query, int agentId, int objectTypeId,
                                           int actualId) {
    CCritSecLock lock(g_accessLock);
    const AccessKey_t key{objectTypeId, agentId, actualId};
    unsigned char level = 0;
    if (Lookup(key, level)) return level;

    switch (objectTypeId) {
        case kObjectTicketBox:
            LoadTicketBoxLevels(*query, agentId);
            break;
        case kObjectTicketCategory:
            LoadTicketCategoryLevels(*query, agentId);
            break;
        case kObjectAgent:
            LoadAgentLevels(*query, agentId);
            break;
        default:
            return LoadObjectLevel(*query, key);
    }
    if (Lookup(key, level)) return level;
    // An item the load does not cover (deleted, no Objects row): the type's default. Nothing
    // is stored for it, so a later check loads again and finds a new item.
    if (Lookup(AccessKey_t{objectTypeId, agentId, 0}, level)) return level;
    return 0;
}

void CAccessCache::Clear() {
    CCritSecLock lock(g_accessLock);
    m_levels.clear();
}

size_t CAccessCache::Size() {
    CCritSecLock lock(g_accessLock);
    return m_levels.size();
}

unsigned char CAccessCache::LoadObjectLevel(CODBCQuery& query, const AccessKey_t& key) {
    const int32_t type = key.ObjectTypeID, agent = key.AgentID;
    const std::optional<AccessObject_t> object =
        FindAccessObject(*query.GetConnection(), type, key.ActualID);
    if (!object) return 0;

    unsigned char level;
    if (object->useDefault && type < kObjectTicketCategory)
        level = MaxLevel(query, kObjectLevel, type, agent, agent);  // default ObjectID == type
    else if (object->useDefault)
        level = MaxLevel(query, kBuiltInDefaultLevel, type, agent, agent);
    else
        level = MaxLevel(query, kObjectLevel, object->objectId, agent, agent);
    m_levels[key] = level;
    return level;
}

void CAccessCache::LoadTypeLevels(CODBCQuery& query, int agentId, int objectTypeId) {
    const TypeLoad* load =
        std::find_if(std::begin(kTypeLoads), std::end(kTypeLoads),
                     [&](const TypeLoad& t) { return t.objectTypeId == objectTypeId; });
    const unsigned char defaultLevel =
        MaxLevel(query, load->defaultLevel, objectTypeId, agentId, agentId);
    m_levels[AccessKey_t{objectTypeId, agentId, 0}] = defaultLevel;

    for (const ItemLevelRow& item :
         load->items.All(*query.GetConnection(), agentId, agentId, objectTypeId)) {
        const bool usesDefault = item.useDefault.value_or(0) != 0;
        m_levels[AccessKey_t{objectTypeId, agentId, item.id}] =
            usesDefault ? defaultLevel : static_cast<unsigned char>(item.own.value_or(0));
    }
}

void CAccessCache::LoadTicketBoxLevels(CODBCQuery& query, int agentId) {
    LoadTypeLevels(query, agentId, kObjectTicketBox);
}

void CAccessCache::LoadTicketCategoryLevels(CODBCQuery& query, int agentId) {
    LoadTypeLevels(query, agentId, kObjectTicketCategory);
}

void CAccessCache::LoadAgentLevels(CODBCQuery& query, int agentId) {
    // The default entry holds the computed level on the default agent object, as for the other
    // types, so that deleted agents show the level that every agent without rights of his own
    // has.
    LoadTypeLevels(query, agentId, kObjectAgent);
    // An agent may always change his own agent object.
    auto own = m_levels.find(AccessKey_t{kObjectAgent, agentId, agentId});
    if (own != m_levels.end() && own->second < kAccessChange) own->second = kAccessChange;
}

namespace {

// Appends one list entry under the entered list element; box 1 goes first.
void AddListEntry(CXMLDocument& doc, const char* element, int id, const char* attribute,
                  const char* text, bool first) {
    if (first) {
        doc.SavePosition("access.last");
        doc.RestorePosition("access.start");
        doc.AddElement(element, nullptr, true, true);
    } else {
        doc.AddElement(element, nullptr, false, true);
    }
    const int added = doc.GetChild();
    doc.SetAttribute(added, "ID", id);
    doc.SetAttribute(added, attribute, text);
    // With nothing appended yet the restored position has no child, and the next entry goes
    // to the end of the list, after box 1.
    if (first) doc.RestorePosition("access.last");
}

}  // namespace

bool CAccessCache::Listed(CODBCQuery& query, LevelLoad loadLevels, const AccessKey_t& key,
                          unsigned char minLevel, int selectedId, bool& loaded) {
    const bool selected = key.ActualID == selectedId;
    unsigned char level = 0;
    bool found = Lookup(key, level);
    if (!found && !selected) {
        if (!loaded) {
            (this->*loadLevels)(query, key.AgentID);
            loaded = true;
            found = Lookup(key, level);
        }
        if (!found) return false;
    }
    return level >= minLevel || selected;
}

int CAccessCache::ListBoxes(CODBCQuery* query, CXMLDocument& doc, CListCache* cache, int agentId,
                            unsigned char minLevel, int selectedId, bool addressNames) {
    CListReadLock idsLock(cache->m_TicketBoxIDs.m_Lock);
    CCritSecLock lock(g_accessLock);
    const char* listName = addressNames ? "DefaultEmailAddressNames" : "TicketBoxNames";
    CRefTable<IdTextRow_t<51>>& names =
        addressNames ? cache->m_DefaultEmailAddressNames : cache->m_TicketBoxNames;
    const char* attribute = addressNames ? "DefaultEmailAddressName" : "Name";

    CXMLScope list(doc, listName);
    doc.SavePosition("access.start");
    int count = 0;
    bool loaded = false;
    for (int32_t id : cache->m_TicketBoxIDs.m_IDs) {
        if (!Listed(*query, &CAccessCache::LoadTicketBoxLevels, {kObjectTicketBox, agentId, id},
                    minLevel, selectedId, loaded))
            continue;
        IdTextRow_t<51> row;
        if (!names.Find(id, row)) continue;
        // A NULL address name is cached as an empty text.
        AddListEntry(doc, "TicketBox", id, attribute, row.Text.c_str(), id == 1);
        ++count;
    }
    doc.RestorePosition("access.start");
    return count;
}

int CAccessCache::ListTicketBoxNames(CODBCQuery* query, CXMLDocument& doc, CListCache* cache,
                                     int agentId, unsigned char minLevel, int selectedId) {
    return ListBoxes(query, doc, cache, agentId, minLevel, selectedId, false);
}

int CAccessCache::ListDefaultEmailAddressNames(CODBCQuery* query, CXMLDocument& doc,
                                               CListCache* cache, int agentId,
                                               unsigned char minLevel, int selectedId) {
    return ListBoxes(query, doc, cache, agentId, minLevel, selectedId, true);
}

int CAccessCache::ListAgentNames(CODBCQuery* query, CXMLDocument& doc, CListCache* cache,
                                 int agentId, unsigned char minLevel, int selectedId) {
    CListReadLock idsLock(cache->m_AgentIDs.m_Lock);
    CCritSecLock lock(g_accessLock);
    CXMLScope list(doc, "AgentNames");
    int count = 0;
    bool loaded = false;
    for (int32_t id : cache->m_AgentIDs.m_IDs) {
        if (!Listed(*query, &CAccessCache::LoadAgentLevels, {kObjectAgent, agentId, id}, minLevel,
                    selectedId, loaded))
            continue;
        AgentNameRow_t row;
        if (!cache->m_AgentNames.Find(id, row)) continue;
        CXMLChild(doc, "Agent").Attr("ID", id).Attr("Name", row.Name);
        ++count;
    }
    return count;
}
