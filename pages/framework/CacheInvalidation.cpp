// Cache invalidation of the page base: after a page changed a table behind cached lists, the
// lists are reloaded at once on the page's worker or marked stale for the next job.
#include <initializer_list>

#include "db/ODBCConn.h"
#include "domain/AccessLevels.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "pages/framework/XMLDataClass.h"
#include "runtime/ISAPIData.h"

namespace {

void Refresh(CListCache& cache, CODBCConn& db, bool now,
             std::initializer_list<CCachedList*> lists) {
    cache.NoteSharedChange();
    if (!now) {
        for (CCachedList* list : lists) cache.MarkStale(*list);
        return;
    }
    try {
        for (CCachedList* list : lists) list->Reload(db);
    } catch (...) {
        // The failed list is left stale; the dirty flag lets the next job's pass retry it
        // rather than leaving its rows half loaded until some unrelated change.
        cache.m_Dirty.store(true);
        throw;
    }
}

}  // namespace

void CXMLDataClass::InvalidateAgents(bool now) {
    CListCache& c = *m_request->m_cache;
    Refresh(*m_request->m_cache, Db(), now,
            {&c.m_AgentEmailAddresses, &c.m_AgentNames, &c.m_ActiveAgentNames, &c.m_AgentIDs,
             &c.m_EnabledAgentIDs, &c.m_AgentSignatures});
}

void CXMLDataClass::InvalidateGroups(bool now) {
    // Membership and group rights feed every cached access level.
    domain::CAccessLevels::Instance().Clear();
    CListCache& c = *m_request->m_cache;
    Refresh(*m_request->m_cache, Db(), now,
            {&c.m_GroupNames, &c.m_NonAdminGroupNames, &c.m_AgentSignatures});
}

void CXMLDataClass::InvalidateTicketBoxes(bool now) {
    CListCache& c = *m_request->m_cache;
    Refresh(*m_request->m_cache, Db(), now,
            {&c.m_TicketBoxAddrs, &c.m_TicketBoxNames, &c.m_TicketBoxIDs,
             &c.m_DefaultEmailAddressNames});
}

void CXMLDataClass::InvalidateAgentEmailAddresses(bool now) {
    Refresh(*m_request->m_cache, Db(), now, {&m_request->m_cache->m_AgentEmailAddresses});
}

void CXMLDataClass::InvalidateMessageDestinations(bool now) {
    Refresh(*m_request->m_cache, Db(), now, {&m_request->m_cache->m_MessageDestinations});
}

void CXMLDataClass::InvalidateMessageSources(bool now) {
    CListCache& c = *m_request->m_cache;
    Refresh(*m_request->m_cache, Db(), now, {&c.m_MessageSourceChoices, &c.m_MessageSources});
}

void CXMLDataClass::InvalidateRoutingRules(bool now) {
    Refresh(*m_request->m_cache, Db(), now, {&m_request->m_cache->m_RoutingRules});
}

void CXMLDataClass::InvalidateProcessingRules(bool now) {
    Refresh(*m_request->m_cache, Db(), now, {&m_request->m_cache->m_ProcessingRules});
}

void CXMLDataClass::InvalidateSignatures(bool now) {
    CListCache& c = *m_request->m_cache;
    Refresh(*m_request->m_cache, Db(), now, {&c.m_Signatures, &c.m_AgentSignatures});
}

void CXMLDataClass::InvalidateStdResponseCategories(bool now) {
    Refresh(*m_request->m_cache, Db(), now, {&m_request->m_cache->m_StdResponseCategories});
}

void CXMLDataClass::InvalidateServerParameters(bool now) {
    Refresh(*m_request->m_cache, Db(), now, {&m_request->m_cache->m_ServerParameters});
}

void CXMLDataClass::InvalidatePersonalDataTypes(bool now) {
    Refresh(*m_request->m_cache, Db(), now, {&m_request->m_cache->m_PersonalDataTypes});
}

void CXMLDataClass::InvalidateTicketCategories(bool now) {
    // The names and ids of the categories come from the same table: refreshing only the full
    // rows would leave a renamed or new category unnamed in pages and missing from reports.
    CListCache& c = *m_request->m_cache;
    Refresh(*m_request->m_cache, Db(), now,
            {&c.m_TicketCategories, &c.m_TicketCategoryNames, &c.m_TicketCategoryIDs});
}

void CXMLDataClass::InvalidateTicketBoxOwners(bool now) {
    Refresh(*m_request->m_cache, Db(), now, {&m_request->m_cache->m_TicketBoxOwners});
}

void CXMLDataClass::InvalidateAutoMessages(bool now) {
    Refresh(*m_request->m_cache, Db(), now, {&m_request->m_cache->m_AutoMessages});
}

void CXMLDataClass::InvalidateAutoResponses(bool now) {
    Refresh(*m_request->m_cache, Db(), now, {&m_request->m_cache->m_AutoResponses});
}

void CXMLDataClass::InvalidateAgeAlerts(bool now) {
    Refresh(*m_request->m_cache, Db(), now, {&m_request->m_cache->m_AgeAlerts});
}

void CXMLDataClass::InvalidateWaterMarkAlerts(bool now) {
    Refresh(*m_request->m_cache, Db(), now, {&m_request->m_cache->m_WaterMarkAlerts});
}
