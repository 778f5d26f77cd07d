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
      m_TicketStates(TableList(kTicketStates, "TicketStates", "State",
                               &TicketStatesRow::TicketStateID,
                               RowColumn{"Description", &TicketStatesRow::Description},
                               RowColumn{"HtmlColor", &TicketStatesRow::HTMLColorName})),
      m_OutboundMsgStates(
          TableList(kOutboundMsgStates, "OutboundMsgStates", "State",
                    &OutboundMessageStatesRow::OutboundMsgStateID,
                    RowColumn{"Description", &OutboundMessageStatesRow::MessageStateName})),
      m_TicketPriorities(TableList(kTicketPriorities, "TicketPriorities", "Priority",
                                   &PrioritiesRow::PriorityID,
                                   RowColumn{"Description", &PrioritiesRow::Name})),
      m_MessageSourceTypes(
          TableList(kMessageSourceTypes, "MessageSourceTypes", "SourceType",
                    &MessageSourceTypesRow::MessageSourceTypeID,
                    RowColumn{"Description", &MessageSourceTypesRow::Description})),
      m_MessageSourceChoices(LoadMessageSourceChoices),
      m_MatchLocations(LoadMatchLocations),
      m_DeleteOptions(LoadDeleteOptions),
      m_LogSeverities(TableList(kLogSeverities, "LogSeverities", "LogSeverity",
                                &LogSeverityRow::LogSeverityID,
                                RowColumn{"Description", &LogSeverityRow::Description})),
      m_LogEntryTypes(TableList(kLogEntryTypes, "LogEntryTypes", "LogEntryType",
                                &LogEntryTypesRow::LogEntryTypeID,
                                RowColumn{"Description", &LogEntryTypesRow::TypeDescrip})),
      m_Signatures(LoadSignatures),
      m_PersonalDataTypes(TableList(kPersonalDataTypes, "PersonalDataTypes", "PersonalDataType",
                                    &PersonalDataTypesRow::PersonalDataTypeID,
                                    RowColumn{"Description", &PersonalDataTypesRow::TypeName},
                                    RowColumn{"BuiltIn", &PersonalDataTypesRow::BuiltIn})),
      m_AutoActionTypes(TableList(kAutoActionTypes, "AutoActionTypes", "AutoActionType",
                                  &AutoActionTypesRow::AutoActionTypeID,
                                  RowColumn{"Description", &AutoActionTypesRow::TypeName},
                                  RowColumn{"BuiltIn", &AutoActionTypesRow::BuiltIn})),
      m_AutoActionEvents(TableList(kAutoActionEvents, "AutoActionEvents", "AutoActionEvent",
                                   &AutoActionEventsRow::AutoActionEventID,
                                   RowColumn{"Description", &AutoActionEventsRow::EventName},
                                   RowColumn{"BuiltIn", &AutoActionEventsRow::BuiltIn})),
      m_TicketCategories(TableList(kTicketCategories, "TicketCategories", "TicketCategory",
                                   &TicketCategoriesRow::TicketCategoryID,
                                   RowColumn{"Description", &TicketCategoriesRow::Description},
                                   RowColumn{"BuiltIn", &TicketCategoriesRow::BuiltIn})),
      m_TicketBoxOwners(TableList(kTicketBoxOwners, "TicketBoxOwners", "TicketBoxOwner",
                                  &TicketBoxOwnersRow::TicketBoxOwnerID,
                                  RowColumn{"Description", &TicketBoxOwnersRow::Description})),
      // The on-demand lists are shown, never looked into: their rows keep the id and the name.
      m_AutoMessages(TextList{kAutoMessageNames, "AutoMessages", "AutoMessage", "Description"}),
      m_AutoResponses(TextList{kAutoResponseNames, "AutoResponses", "AutoResponse", "Description"}),
      m_AgeAlerts(TextList{kAgeAlertNames, "AgeAlerts", "AgeAlert", "Description"}),
      m_WaterMarkAlerts(
          TextList{kWaterMarkAlertNames, "WaterMarkAlerts", "WaterMarkAlert", "Description"}),
      m_GroupNames(TextList{kGroupNames, "GroupNames", "Group", "Name"}),
      m_NonAdminGroupNames(TextList{kNonAdminGroupNames, "GroupNames", "Group", "Name"}),
      m_ObjectTypes(TableList(kObjectTypes, "ObjectTypes", "ObjectType",
                              &ObjectTypesRow::ObjectTypeID,
                              RowColumn{"Description", &ObjectTypesRow::Description})),
      m_TicketBoxViewTypes(TableList(kTicketBoxViewTypes, "TicketBoxViewTypes", "TicketBoxViewType",
                                     &TicketBoxViewTypesRow::TicketBoxViewTypeID,
                                     RowColumn{"Name", &TicketBoxViewTypesRow::Name})),
      m_AlertMethods(TableList(kAlertMethods, "AlertMethods", "AlertMethod",
                               &AlertMethodsRow::AlertMethodID,
                               RowColumn{"Name", &AlertMethodsRow::Description})),
      m_AlertEvents(TableList(kAlertEvents, "AlertEvents", "AlertEvent",
                              &AlertEventsRow::AlertEventID,
                              RowColumn{"Name", &AlertEventsRow::Description},
                              RowColumn{"NeedTicketBoxID", &AlertEventsRow::NeedTicketBoxID})),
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
      m_StyleSheets(TableList(kStyleSheets, "StyleSheets", "Style", &StyleSheetsRow::StyleSheetID,
                              RowColumn{"Name", &StyleSheetsRow::Name})),
      m_TicketBoxHeaders(
          TextList{kTicketBoxHeaders, "TicketBoxHeaders", "TicketBoxHeader", "Description"}),
      m_TicketBoxFooters(
          TextList{kTicketBoxFooters, "TicketBoxFooters", "TicketBoxFooter", "Description"}) {
    // Kept as the text "1033" and not as a number, since pages write it as an attribute of their
    // DOCUMENT element. It is formatted once here and no method of this class changes it later.
    m_LCID.Format("%d", kDefaultLCID);
    // The pass loads in the order of this vector, which is not the order of the members:
    // m_TicketCategories stands ninth here, ahead of m_OutboundMsgStates. The entries are plain
    // addresses of members, which stay good because the cache cannot be copied. A new list has to
    // be entered here or in m_onDemand as well as declared: left out of both, it would be missed
    // by MarkAllStale, and MarkStale on it would only set the dirty flag, which the next pass
    // clears without loading the list.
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
    // ReloadStale does not walk this vector; it is here so that MarkAllStale reaches these lists
    // too. MarkStale on one of them still sets the dirty flag, so a pass runs, does nothing for
    // that list and clears the flag. m_AutoMessages reads the same statement as m_AutoMessageNames
    // of the pass, so a change to those rows concerns both lists and each has to be marked.
    m_onDemand = {&m_AutoMessages, &m_AutoResponses, &m_AgeAlerts, &m_WaterMarkAlerts};
}

// The two vectors only point at lists that are members, so there is nothing to delete by hand.
// They are declared after the lists and so are destroyed before them.
CListCache::~CListCache() = default;

// Walks the lists of the pass once and loads those that are not loaded. The first pass after
// construction loads all 43, as every list starts empty and the flag starts true; after a single
// MarkStale the pass visits the same 43 but reloads one.
void CListCache::ReloadStale(CODBCConn& db) {
    // The flag is cleared before the pass, not after it: a mark made while the pass runs sets
    // it again and the next job reloads that list.
    m_Dirty.store(false);
    // The flag is already false here, so any way out of the loop other than its normal end has to
    // set it again.
    try {
        for (CCachedList* list : m_staleReload) {
            // The state of each list, not the flag, decides what is loaded, and this lets a broken
            // pass resume. If the eighth list, m_TicketStates, fails, the seven before it are
            // loaded and the next pass skips them and goes on from the eighth. A list marked
            // during the pass but not yet reached is loaded in this same pass; the flag then stays
            // set and costs one more pass that may find nothing to load.
            if (!list->IsLoaded()) list->Reload(db);
        }
    } catch (...) {
        // Without this IsDirty() would answer false while the failed list and stale ones after it
        // are still not loaded, and no job would try them again until something else was marked.
        m_Dirty.store(true);
        // Passes the same exception on with its type unchanged, so the caller learns that the pass
        // was cut short and does not take the lists for loaded.
        throw;
    }
}

// Only marks, with no database access; the loading is left to the next pass or the next use.
// Unlike MarkStale it does not call NoteSharedChange, so the other front ends are not told to
// reload.
void CListCache::MarkAllStale() {
    for (CCachedList* list : m_staleReload) list->MarkStale();
    for (CCachedList* list : m_onDemand) list->MarkStale();
    // Set after the lists are marked, as MarkStale and Expire do. Set first, the flag could be
    // cleared by a pass on another thread that walks by lists not marked yet, and these would then
    // stay stale with the flag false.
    m_Dirty.store(true);
}
