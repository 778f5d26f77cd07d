// The reload pass: what a new cache loads, that marks reload exactly the marked lists, and that
// a failing list ends the pass without losing the marks of the lists after it.
#include "tests/cache/CacheFixture.h"

namespace {

std::vector<CCachedList*> AllLists(CListCache& c) {
    return {&c.m_AgentNames,
            &c.m_ActiveAgentNames,
            &c.m_TicketBoxNames,
            &c.m_TicketCategoryNames,
            &c.m_AutoMessageNames,
            &c.m_DefaultEmailAddressNames,
            &c.m_TicketBoxAddrs,
            &c.m_TicketStates,
            &c.m_OutboundMsgStates,
            &c.m_TicketPriorities,
            &c.m_MessageSourceTypes,
            &c.m_MessageSourceChoices,
            &c.m_MatchLocations,
            &c.m_DeleteOptions,
            &c.m_LogSeverities,
            &c.m_LogEntryTypes,
            &c.m_Signatures,
            &c.m_AgentSignatures,
            &c.m_AgentEmailAddresses,
            &c.m_PersonalDataTypes,
            &c.m_AutoActionTypes,
            &c.m_AutoActionEvents,
            &c.m_TicketCategories,
            &c.m_TicketBoxOwners,
            &c.m_AutoMessages,
            &c.m_AutoResponses,
            &c.m_AgeAlerts,
            &c.m_WaterMarkAlerts,
            &c.m_GroupNames,
            &c.m_NonAdminGroupNames,
            &c.m_ObjectTypes,
            &c.m_TicketBoxViewTypes,
            &c.m_AlertMethods,
            &c.m_AlertEvents,
            &c.m_MessageDestinations,
            &c.m_MessageSources,
            &c.m_RoutingRules,
            &c.m_ProcessingRules,
            &c.m_ServerParameters,
            &c.m_StdResponseCategories,
            &c.m_AgentIDs,
            &c.m_EnabledAgentIDs,
            &c.m_TicketBoxIDs,
            &c.m_TicketCategoryIDs,
            &c.m_StyleSheets,
            &c.m_TicketBoxHeaders,
            &c.m_TicketBoxFooters};
}

int LoadedCount(CListCache& cache) {
    int loaded = 0;
    for (CCachedList* list : AllLists(cache)) loaded += list->IsLoaded() ? 1 : 0;
    return loaded;
}

std::string GroupName(CListCache& cache, int id) {
    IdTextRow_t row;
    return cache.m_GroupNames.Find(id, row) ? row.Text : "";
}

std::string AgentName(CListCache& cache, int id) {
    AgentNameRow_t row;
    return cache.m_AgentNames.Find(id, row) ? row.Name : "";
}

using ListCacheTest = CacheDbTest;

TEST_P(ListCacheTest, NewCacheLoadsTheStaleReloadOnTheFirstJob) {
    CListCache cache;
    EXPECT_TRUE(cache.IsDirty());
    EXPECT_EQ(LoadedCount(cache), 0);
    EXPECT_EQ(cache.m_LCID, "1033");
    cache.ReloadStale(Conn());
    EXPECT_FALSE(cache.IsDirty());
    EXPECT_EQ(AllLists(cache).size(), 47u);
    EXPECT_EQ(LoadedCount(cache), 43);
    for (CCachedList* onDemand : {static_cast<CCachedList*>(&cache.m_AutoMessages),
                                  static_cast<CCachedList*>(&cache.m_AutoResponses),
                                  static_cast<CCachedList*>(&cache.m_AgeAlerts),
                                  static_cast<CCachedList*>(&cache.m_WaterMarkAlerts)})
        EXPECT_FALSE(onDemand->IsLoaded());
}

TEST_P(ListCacheTest, MarkReloadsOnlyTheMarkedListsBeforeTheNextJob) {
    CListCache cache;
    cache.ReloadStale(Conn());
    Exec("UPDATE Groups SET GroupName = 'Sellers' WHERE GroupID = 3");
    Exec("UPDATE Agents SET Name = 'Zoey' WHERE AgentID = 2");
    Exec("UPDATE TicketCategories SET Description = 'Invoices' WHERE TicketCategoryID = 2");

    cache.MarkStale(cache.m_GroupNames);
    EXPECT_EQ(GroupName(cache, 3), "Sales");  // the old rows until the pass
    EXPECT_TRUE(cache.IsDirty());
    cache.ReloadStale(Conn());
    EXPECT_EQ(GroupName(cache, 3), "Sellers");
    EXPECT_EQ(AgentName(cache, 2), "Zoe");
    // A change is passed on to the other front ends once.
    EXPECT_TRUE(cache.TakeSharedChange());
    EXPECT_FALSE(cache.TakeSharedChange());

    // The periodic refresh of the server parameters reloads them and announces nothing.
    Exec("UPDATE ServerParameters SET DataValue = '7' WHERE ServerParameterID = 29");
    cache.Expire(cache.m_ServerParameters);
    EXPECT_TRUE(cache.IsDirty());
    cache.ReloadStale(Conn());
    ServerParametersRow parameter;
    ASSERT_TRUE(cache.m_ServerParameters.Find(29, parameter));
    EXPECT_EQ(parameter.DataValue, "7");
    EXPECT_FALSE(cache.TakeSharedChange());

    // Neither does a reload that another front end's change asked for: it would echo back.
    cache.MarkAllStale();
    EXPECT_EQ(LoadedCount(cache), 0);
    EXPECT_FALSE(cache.TakeSharedChange());
    cache.ReloadStale(Conn());
    EXPECT_EQ(AgentName(cache, 2), "Zoey");
    IdTextRow_t category;
    ASSERT_TRUE(cache.m_TicketCategoryNames.Find(2, category));
    EXPECT_EQ(category.Text, "Invoices");
}

TEST_P(ListCacheTest, FailingListEndsThePassAndTheNextJobRetries) {
    CListCache cache;
    cache.ReloadStale(Conn());
    std::string oldSignatures;
    cache.m_Signatures.GetXML(oldSignatures);

    // Signatures are read joined to Groups: without that table their load fails.
    m_db->ExecRaw("ALTER TABLE Groups RENAME TO GroupsAway");
    cache.MarkAllStale();
    EXPECT_THROW(cache.ReloadStale(Conn()), ODBCError_t);
    EXPECT_TRUE(cache.IsDirty());
    EXPECT_TRUE(cache.m_AutoActionEvents.IsLoaded());  // before the failing list
    EXPECT_FALSE(cache.m_Signatures.IsLoaded());
    EXPECT_FALSE(cache.m_StyleSheets.IsLoaded());  // after it
    std::string xml;
    cache.m_Signatures.GetXML(xml);
    EXPECT_EQ(xml, oldSignatures);  // the previous fragment stays

    m_db->ExecRaw("ALTER TABLE GroupsAway RENAME TO Groups");
    cache.ReloadStale(Conn());
    EXPECT_FALSE(cache.IsDirty());
    EXPECT_EQ(LoadedCount(cache), 43);
}

TEST_P(ListCacheTest, MarkMadeDuringALoadIsKept) {
    // Another worker marks the list while its rows are being read: the list must stay stale
    // rather than pass the old rows off as current.
    CRefTable<FixedTextRow_t>* self = nullptr;
    int loads = 0;
    CRefTable<FixedTextRow_t> list([&](CODBCConn&, std::map<int32_t, FixedTextRow_t>& rows) {
        rows[1] = FixedTextRow_t{1, "one"};
        if (++loads == 1) self->MarkStale();
        return std::string("<L/>");
    });
    self = &list;
    list.Reload(Conn());
    EXPECT_FALSE(list.IsLoaded());
    list.Reload(Conn());
    EXPECT_TRUE(list.IsLoaded());
}

INSTANTIATE_TEST_SUITE_P(Backends, ListCacheTest, CACHE_DB_BACKENDS);

}  // namespace
