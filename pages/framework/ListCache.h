// CListCache: the reference-data cache of the process: about fifty lookup lists that pages read
// by id or paste as XML, reloaded by the workers between jobs once something marks them stale.
#pragma once

#include <atomic>
#include <vector>

#include "db/rows/Rows.h"
#include "foundation/ORVString.h"
#include "pages/framework/AgentAddressMap.h"
#include "pages/framework/AgentSignatureMap.h"
#include "pages/framework/RefIdList.h"
#include "pages/framework/RefTable.h"

class CListCache {
public:
    // Every list empty and not loaded, the cache dirty; no database access.
    CListCache();
    virtual ~CListCache();
    CListCache(const CListCache&) = delete;
    CListCache& operator=(const CListCache&) = delete;

    // The worker calls this before a job when IsDirty(), with its own connection: every stale
    // list of the stale reload is loaded again. A database error ends the pass; the failed list
    // and those after it stay stale and the cache stays dirty, so the next job tries again.
    void ReloadStale(CODBCConn& db);
    // Marks every list stale: those of the stale reload for the next pass, the on-demand lists
    // for their next use.
    void MarkAllStale();
    // After a change to the rows behind a list: marks it stale and the cache dirty, so the next
    // job's reload pass loads it, and notes the change for the other front ends on the database.
    void MarkStale(CCachedList& list) {
        list.MarkStale();
        m_Dirty.store(true);
        NoteSharedChange();
    }
    // Marks a list stale for this front end alone: a periodic refresh, not a change.
    void Expire(CCachedList& list) {
        list.MarkStale();
        m_Dirty.store(true);
    }
    bool IsDirty() const { return m_Dirty.load(); }

    // Something other front ends hold in their caches was changed here (lists, rights); the
    // monitor tells them through the database.
    void NoteSharedChange() { m_SharedChange.store(true); }
    // True once for each run of changes since the last call.
    bool TakeSharedChange() { return m_SharedChange.exchange(false); }

    CRefTable<AgentNameRow_t> m_AgentNames;
    CRefTable<IdTextRow_t> m_ActiveAgentNames;
    CRefTable<IdTextRow_t> m_TicketBoxNames;
    CRefTable<IdTextRow_t> m_TicketCategoryNames;
    CRefTable<IdTextRow_t> m_AutoMessageNames;
    CRefTable<IdTextRow_t> m_DefaultEmailAddressNames;
    CRefTable<IdTextRow_t> m_TicketBoxAddrs;
    CRefTable<TicketStatesRow> m_TicketStates;
    CRefTable<OutboundMessageStatesRow> m_OutboundMsgStates;
    CRefTable<PrioritiesRow> m_TicketPriorities;
    CRefTable<MessageSourceTypesRow> m_MessageSourceTypes;
    CRefTable<IdTextRow_t> m_MessageSourceChoices;
    CRefTable<FixedTextRow_t> m_MatchLocations;
    CRefTable<FixedTextRow_t> m_DeleteOptions;
    CRefTable<LogSeverityRow> m_LogSeverities;
    CRefTable<LogEntryTypesRow> m_LogEntryTypes;
    CRefTable<SignaturesRow> m_Signatures;

    CAgentSignatureMap m_AgentSignatures;
    CAgentAddressMap m_AgentEmailAddresses;

    CRefTable<PersonalDataTypesRow> m_PersonalDataTypes;
    CRefTable<AutoActionTypesRow> m_AutoActionTypes;
    CRefTable<AutoActionEventsRow> m_AutoActionEvents;
    CRefTable<TicketCategoriesRow> m_TicketCategories;
    CRefTable<TicketBoxOwnersRow> m_TicketBoxOwners;
    CRefTable<IdTextRow_t> m_AutoMessages;     // on demand
    CRefTable<IdTextRow_t> m_AutoResponses;    // on demand
    CRefTable<IdTextRow_t> m_AgeAlerts;        // on demand
    CRefTable<IdTextRow_t> m_WaterMarkAlerts;  // on demand
    CRefTable<IdTextRow_t> m_GroupNames;
    CRefTable<IdTextRow_t> m_NonAdminGroupNames;
    CRefTable<ObjectTypesRow> m_ObjectTypes;
    CRefTable<TicketBoxViewTypesRow> m_TicketBoxViewTypes;
    CRefTable<AlertMethodsRow> m_AlertMethods;
    CRefTable<AlertEventsRow> m_AlertEvents;
    CRefTable<IdTextRow_t> m_MessageDestinations;
    CRefTable<IdTextRow_t> m_MessageSources;
    CRefTable<IdTextRow_t> m_RoutingRules;
    CRefTable<IdTextRow_t> m_ProcessingRules;
    CRefTable<ServerParametersRow> m_ServerParameters;
    CRefTable<IdTextRow_t> m_StdResponseCategories;

    CRefIdList m_AgentIDs;
    CRefIdList m_EnabledAgentIDs;
    CRefIdList m_TicketBoxIDs;
    CRefIdList m_TicketCategoryIDs;

    CRefTable<StyleSheetsRow> m_StyleSheets;
    CRefTable<IdTextRow_t> m_TicketBoxHeaders;
    CRefTable<IdTextRow_t> m_TicketBoxFooters;

    // True when a list was marked stale since the last reload pass began.
    std::atomic<bool> m_Dirty{true};
    // Locale identifier written as the LCID of every page's DOCUMENT element.
    CORVString m_LCID;

private:
    std::vector<CCachedList*> m_staleReload;  // the lists of the reload pass, in order
    std::vector<CCachedList*> m_onDemand;     // loaded at their first use
    std::atomic<bool> m_SharedChange{false};
};
