// The reference-data cache: its lists with their loaders, the reload pass and the marks.
#include "pages/framework/ListCache.h"

#include "pages/framework/CachedLists.h"
#include "pages/framework/ListCache.sql.h"

namespace {
// Windows' locale id of US English: dates and numbers are shown in that fixed form here.
constexpr int kDefaultLCID = 1033;

}  // namespace

CListCache::CListCache()
    : m_AgentNames(LoadAgentNames),
      m_ActiveAgentNames(LoadActiveAgentNames),
      m_TicketBoxNames(LoadTicketBoxNames),
      m_TicketCategoryNames(LoadTicketCategoryNames),
      m_AutoMessageNames(LoadAutoMessageNames),
      m_DefaultEmailAddressNames(LoadDefaultEmailAddressNames),
      m_TicketBoxAddrs(LoadTicketBoxAddrs),
      m_TicketStates(LoadTicketStates),
      m_OutboundMsgStates(LoadOutboundMsgStates),
      m_TicketPriorities(LoadTicketPriorities),
      m_MessageSourceTypes(LoadMessageSourceTypes),
      m_MessageSourceChoices(LoadMessageSourceChoices),
      m_MatchLocations(LoadMatchLocations),
      m_DeleteOptions(LoadDeleteOptions),
      m_LogSeverities(LoadLogSeverities),
      m_LogEntryTypes(LoadLogEntryTypes),
      m_Signatures(LoadSignatures),
      m_PersonalDataTypes(LoadPersonalDataTypes),
      m_AutoActionTypes(LoadAutoActionTypes),
      m_AutoActionEvents(LoadAutoActionEvents),
      m_TicketCategories(LoadTicketCategories),
      m_TicketBoxOwners(LoadTicketBoxOwners),
      m_AutoMessages(LoadAutoMessages),
      m_AutoResponses(LoadAutoResponses),
      m_AgeAlerts(LoadAgeAlerts),
      m_WaterMarkAlerts(LoadWaterMarkAlerts),
      m_GroupNames(LoadGroupNames),
      m_NonAdminGroupNames(LoadNonAdminGroupNames),
      m_ObjectTypes(LoadObjectTypes),
      m_TicketBoxViewTypes(LoadTicketBoxViewTypes),
      m_AlertMethods(LoadAlertMethods),
      m_AlertEvents(LoadAlertEvents),
      m_MessageDestinations(LoadMessageDestinations),
      m_MessageSources(LoadMessageSources),
      m_RoutingRules(LoadRoutingRules),
      m_ProcessingRules(LoadProcessingRules),
      m_ServerParameters(LoadServerParameters),
      m_StdResponseCategories(LoadStdResponseCategories),
      m_AgentIDs(kAgentIDs),
      m_EnabledAgentIDs(kEnabledAgentIDs),
      m_TicketBoxIDs(kTicketBoxIDs),
      m_TicketCategoryIDs(kTicketCategoryIDs),
      m_StyleSheets(LoadStyleSheets),
      m_TicketBoxHeaders(LoadTicketBoxHeaders),
      m_TicketBoxFooters(LoadTicketBoxFooters) {
    m_LCID.Format("%d", kDefaultLCID);
    m_staleReload = {&m_AgentNames,
                     &m_ActiveAgentNames,
                     &m_TicketBoxNames,
                     &m_TicketCategoryNames,
                     &m_AutoMessageNames,
                     &m_DefaultEmailAddressNames,
                     &m_TicketBoxAddrs,
                     &m_TicketStates,
                     &m_TicketCategories,
                     &m_TicketBoxOwners,
                     &m_OutboundMsgStates,
                     &m_TicketPriorities,
                     &m_MessageSourceTypes,
                     &m_MessageSourceChoices,
                     &m_MatchLocations,
                     &m_DeleteOptions,
                     &m_LogSeverities,
                     &m_LogEntryTypes,
                     &m_PersonalDataTypes,
                     &m_AutoActionTypes,
                     &m_AutoActionEvents,
                     &m_Signatures,
                     &m_AgentSignatures,
                     &m_AgentEmailAddresses,
                     &m_GroupNames,
                     &m_NonAdminGroupNames,
                     &m_ObjectTypes,
                     &m_TicketBoxViewTypes,
                     &m_AlertMethods,
                     &m_AlertEvents,
                     &m_MessageDestinations,
                     &m_ServerParameters,
                     &m_StdResponseCategories,
                     &m_AgentIDs,
                     &m_EnabledAgentIDs,
                     &m_TicketBoxIDs,
                     &m_TicketCategoryIDs,
                     &m_StyleSheets,
                     &m_TicketBoxHeaders,
                     &m_TicketBoxFooters,
                     &m_MessageSources,
                     &m_RoutingRules,
                     &m_ProcessingRules};
}

CListCache::~CListCache() = default;

void CListCache::ReloadStale(CODBCQuery& query) {
    // The flag is cleared before the pass, not after it: a mark made while the pass runs sets
    // it again and the next job reloads that list.
    m_Dirty.store(false);
    try {
        for (CCachedList* list : m_staleReload) {
            if (!list->IsLoaded()) list->Reload(query);
        }
    } catch (...) {
        m_Dirty.store(true);
        throw;
    }
}

void CListCache::MarkAllStale() {
    for (CCachedList* list : m_staleReload) list->MarkStale();
    m_Dirty.store(true);
}
