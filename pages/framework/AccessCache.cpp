// The access-filtered name lists: the ids of the cached list, filtered by the levels cache, then
// each entry's name from the cached names.
#include "pages/framework/AccessCache.h"

#include <vector>

#include "domain/AccessLevels.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ListCache.h"

CAccessCache& CAccessCache::Instance() {
    static CAccessCache instance;
    return instance;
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

int CAccessCache::ListBoxes(CODBCConn& db, CXMLDocument& doc, CListCache* cache, int agentId,
                            unsigned char minLevel, int selectedId, bool addressNames) {
    // Lock order: the id list, then (inside Filter) the rights, then a name list.
    CListReadLock idsLock(cache->m_TicketBoxIDs.m_Lock);
    const std::vector<int32_t> listed = domain::CAccessLevels::Instance().Filter(
        db, agentId, kObjectTicketBox, cache->m_TicketBoxIDs.m_IDs, minLevel, selectedId);
    const char* listName = addressNames ? "DefaultEmailAddressNames" : "TicketBoxNames";
    CRefTable<IdTextRow_t>& names =
        addressNames ? cache->m_DefaultEmailAddressNames : cache->m_TicketBoxNames;
    const char* attribute = addressNames ? "DefaultEmailAddressName" : "Name";

    CXMLScope list(doc, listName);
    doc.SavePosition("access.start");
    int count = 0;
    for (int32_t id : listed) {
        IdTextRow_t row;
        if (!names.Find(id, row)) continue;
        // A NULL address name is cached as an empty text.
        AddListEntry(doc, "TicketBox", id, attribute, row.Text.c_str(), id == 1);
        ++count;
    }
    doc.RestorePosition("access.start");
    return count;
}

int CAccessCache::ListTicketBoxNames(CODBCConn& db, CXMLDocument& doc, CListCache* cache,
                                     int agentId, unsigned char minLevel, int selectedId) {
    return ListBoxes(db, doc, cache, agentId, minLevel, selectedId, false);
}

int CAccessCache::ListDefaultEmailAddressNames(CODBCConn& db, CXMLDocument& doc, CListCache* cache,
                                               int agentId, unsigned char minLevel,
                                               int selectedId) {
    return ListBoxes(db, doc, cache, agentId, minLevel, selectedId, true);
}

int CAccessCache::ListAgentNames(CODBCConn& db, CXMLDocument& doc, CListCache* cache, int agentId,
                                 unsigned char minLevel, int selectedId) {
    CListReadLock idsLock(cache->m_AgentIDs.m_Lock);
    const std::vector<int32_t> listed = domain::CAccessLevels::Instance().Filter(
        db, agentId, kObjectAgent, cache->m_AgentIDs.m_IDs, minLevel, selectedId);
    CXMLScope list(doc, "AgentNames");
    int count = 0;
    for (int32_t id : listed) {
        AgentNameRow_t row;
        if (!cache->m_AgentNames.Find(id, row)) continue;
        CXMLChild(doc, "Agent").Attr("ID", id).Attr("Name", row.Name);
        ++count;
    }
    return count;
}
