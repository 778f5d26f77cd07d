// The reference-data cache: its lists with their loaders, the reload pass and the marks.
#include "pages/framework/ListCache.h"

#include "pages/framework/CachedLists.h"
#include "pages/framework/ListCache.sql.h"

namespace {
// Windows' locale id of US English: dates and numbers are shown in that fixed form here.
constexpr int kDefaultLCID = 1033;

}  // namespace

// Each list with its loader: the lists that differ only in their statement and names are
// described here, the others have a loader function of their own (CachedLists.h).
CListCache::CListCache()
    : m_AgentNames(LoadAgentNames),
      m_ActiveAgentNames(TextList{kActiveAgentNames, "AgentNames", "Agent", "Name"}),
      m_TicketBoxNames(TextList{kTicketBoxNames, "TicketBoxNames", "TicketBox", "Name", 1}),
      m_TicketCategoryNames(TextList{kTicketCategoryNames, "TicketCategoryNames", "TicketCategory",
                                     "Description", 1}),
      m_AutoMessageNames(
          TextList{kAutoMessageNames, "AutoMessageNames", "AutoMessage", "Description", 0}),
      m_DefaultEmailAddressNames(TextList{kDefaultEmailAddressNames, "DefaultEmailAddressNames",
                                          "TicketBox", "DefaultEmailAddressName", 1}),
      m_TicketBoxAddrs(LoadTicketBoxAddrs),
      m_TicketStates(RecordList("TicketStates", "State", &TTicketStates::m_TicketStateID,
                                RecordColumn{"Description", &TTicketStates::m_Description},
                                RecordColumn{"HtmlColor", &TTicketStates::m_HTMLColorName})),
      m_OutboundMsgStates(
          RecordList("OutboundMsgStates", "State", &TOutboundMessageStates::m_OutboundMsgStateID,
                     RecordColumn{"Description", &TOutboundMessageStates::m_MessageStateName})),
      m_TicketPriorities(RecordList("TicketPriorities", "Priority", &TPriorities::m_PriorityID,
                                    RecordColumn{"Description", &TPriorities::m_Name})),
      m_MessageSourceTypes(RecordList(
          "MessageSourceTypes", "SourceType", &TMessageSourceTypes::m_MessageSourceTypeID,
          RecordColumn{"Description", &TMessageSourceTypes::m_Description})),
      m_MessageSourceChoices(LoadMessageSourceChoices),
      m_MatchLocations(LoadMatchLocations),
      m_DeleteOptions(LoadDeleteOptions),
      m_LogSeverities(RecordList("LogSeverities", "LogSeverity", &TLogSeverity::m_LogSeverityID,
                                 RecordColumn{"Description", &TLogSeverity::m_Description})),
      m_LogEntryTypes(RecordList("LogEntryTypes", "LogEntryType", &TLogEntryTypes::m_LogEntryTypeID,
                                 RecordColumn{"Description", &TLogEntryTypes::m_TypeDescrip})),
      m_Signatures(LoadSignatures),
      m_PersonalDataTypes(RecordList("PersonalDataTypes", "PersonalDataType",
                                     &TPersonalDataTypes::m_PersonalDataTypeID,
                                     RecordColumn{"Description", &TPersonalDataTypes::m_TypeName},
                                     RecordColumn{"BuiltIn", &TPersonalDataTypes::m_BuiltIn})),
      m_AutoActionTypes(RecordList("AutoActionTypes", "AutoActionType",
                                   &TAutoActionTypes::m_AutoActionTypeID,
                                   RecordColumn{"Description", &TAutoActionTypes::m_TypeName},
                                   RecordColumn{"BuiltIn", &TAutoActionTypes::m_BuiltIn})),
      m_AutoActionEvents(RecordList("AutoActionEvents", "AutoActionEvent",
                                    &TAutoActionEvents::m_AutoActionEventID,
                                    RecordColumn{"Description", &TAutoActionEvents::m_EventName},
                                    RecordColumn{"BuiltIn", &TAutoActionEvents::m_BuiltIn})),
      m_TicketCategories(RecordList("TicketCategories", "TicketCategory",
                                    &TTicketCategories::m_TicketCategoryID,
                                    RecordColumn{"Description", &TTicketCategories::m_Description},
                                    RecordColumn{"BuiltIn", &TTicketCategories::m_BuiltIn})),
      m_TicketBoxOwners(RecordList("TicketBoxOwners", "TicketBoxOwner",
                                   &TTicketBoxOwners::m_TicketBoxOwnerID,
                                   RecordColumn{"Description", &TTicketBoxOwners::m_Description})),
      m_AutoMessages(RecordList("AutoMessages", "AutoMessage", &TAutoMessages::m_AutoMessageID,
                                RecordColumn{"Description", &TAutoMessages::m_Description})),
      m_AutoResponses(RecordList("AutoResponses", "AutoResponse", &TAutoResponses::m_AutoResponseID,
                                 RecordColumn{"Description", &TAutoResponses::m_Description})),
      m_AgeAlerts(RecordList("AgeAlerts", "AgeAlert", &TAgeAlerts::m_AgeAlertID,
                             RecordColumn{"Description", &TAgeAlerts::m_Description})),
      m_WaterMarkAlerts(RecordList("WaterMarkAlerts", "WaterMarkAlert",
                                   &TWaterMarkAlerts::m_WaterMarkAlertID,
                                   RecordColumn{"Description", &TWaterMarkAlerts::m_Description})),
      m_GroupNames(TextList{kGroupNames, "GroupNames", "Group", "Name"}),
      m_NonAdminGroupNames(TextList{kNonAdminGroupNames, "GroupNames", "Group", "Name"}),
      m_ObjectTypes(RecordList("ObjectTypes", "ObjectType", &TObjectTypes::m_ObjectTypeID,
                               RecordColumn{"Description", &TObjectTypes::m_Description})),
      m_TicketBoxViewTypes(RecordList("TicketBoxViewTypes", "TicketBoxViewType",
                                      &TTicketBoxViewTypes::m_TicketBoxViewTypeID,
                                      RecordColumn{"Name", &TTicketBoxViewTypes::m_Name})),
      m_AlertMethods(RecordList("AlertMethods", "AlertMethod", &TAlertMethods::m_AlertMethodID,
                                RecordColumn{"Name", &TAlertMethods::m_Description})),
      m_AlertEvents(RecordList("AlertEvents", "AlertEvent", &TAlertEvents::m_AlertEventID,
                               RecordColumn{"Name", &TAlertEvents::m_Description},
                               RecordColumn{"NeedTicketBoxID", &TAlertEvents::m_NeedTicketBoxID})),
      m_MessageDestinations(LoadMessageDestinations),
      m_MessageSources(LoadMessageSources),
      m_RoutingRules(TextList{kRoutingRules, "RoutingRules", "RoutingRule", "Description"}),
      m_ProcessingRules(
          TextList{kProcessingRules, "ProcessingRules", "ProcessingRule", "Description"}),
      m_ServerParameters(LoadServerParameters),
      m_StdResponseCategories(LoadStdResponseCategories),
      m_AgentIDs(kAgentIDs),
      m_EnabledAgentIDs(kEnabledAgentIDs),
      m_TicketBoxIDs(kTicketBoxIDs),
      m_TicketCategoryIDs(kTicketCategoryIDs),
      m_StyleSheets(RecordList("StyleSheets", "Style", &TStyleSheets::m_StyleSheetID,
                               RecordColumn{"Name", &TStyleSheets::m_Name})),
      m_TicketBoxHeaders(
          TextList{kTicketBoxHeaders, "TicketBoxHeaders", "TicketBoxHeader", "Description"}),
      m_TicketBoxFooters(
          TextList{kTicketBoxFooters, "TicketBoxFooters", "TicketBoxFooter", "Description"}) {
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
    m_onDemand = {&m_AutoMessages, &m_AutoResponses, &m_AgeAlerts, &m_WaterMarkAlerts};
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
    for (CCachedList* list : m_onDemand) list->MarkStale();
    m_Dirty.store(true);
}
