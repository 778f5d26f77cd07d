// Cache invalidation from pages: an immediate refresh is seen in the same request, a deferred
// one by the next job of any worker.
#include <thread>

#include "domain/AccessLevels.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/XMLDataClass.h"
#include "runtime/ISAPIData.h"
#include "tests/cache/CacheFixture.h"

namespace {

class NullPage : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t&) override { return 0; }
};

// What a worker holds: its own connection and statement, and a request on the shared cache.
struct Worker {
    Worker(CTestDb& db, CListCache& cache)
        : conn(db.NewConnection()),
          query(conn.get()),
          request(conn.get(), &cache, nullptr),
          page(&request) {}
    // The start of a job: the stale lists are reloaded on this worker's statement.
    void BeginJob() {
        if (request.m_cache->IsDirty()) request.m_cache->ReloadStale(*conn);
    }
    std::unique_ptr<CODBCConn> conn;
    CODBCQuery query;
    CISAPIData request;
    NullPage page;
};

template <class Row>
bool Has(CRefTable<Row>& list, int id) {
    Row row;
    return list.Find(id, row);
}

std::string GroupName(CListCache& cache, int id) {
    IdTextRow_t row;
    return cache.m_GroupNames.Find(id, row) ? row.Text : "";
}

class InvalidationTest : public CacheDbTest {
protected:
    void SetUp() override {
        CacheDbTest::SetUp();
        if (IsSkipped()) return;
        m_cache.ReloadStale(Conn());
    }
    CListCache m_cache;
};

TEST_P(InvalidationTest, DeferredChangeIsSeenByTheNextJobOfAnotherWorker) {
    Worker a(*m_db, m_cache);
    Worker b(*m_db, m_cache);
    a.BeginJob();
    b.BeginJob();

    a.query.Initialize(1, 0);
    a.query.Execute("UPDATE Groups SET GroupName = 'Sellers' WHERE GroupID = 3");
    a.page.InvalidateGroups(false);
    EXPECT_EQ(GroupName(m_cache, 3), "Sales");  // the rest of this request keeps the old rows

    std::string seen;
    std::thread other([&] {
        b.BeginJob();
        seen = GroupName(m_cache, 3);
    });
    other.join();
    EXPECT_EQ(seen, "Sellers");
    EXPECT_FALSE(m_cache.IsDirty());
}

TEST_P(InvalidationTest, ImmediateRefreshIsSeenInTheSameRequest) {
    Worker w(*m_db, m_cache);
    w.query.Initialize(1, 0);
    w.query.Execute("DELETE FROM TicketBoxes WHERE TicketBoxID = 2");
    w.page.InvalidateTicketBoxes(true);
    EXPECT_FALSE(Has(m_cache.m_TicketBoxNames, 2));
    EXPECT_FALSE(Has(m_cache.m_TicketBoxAddrs, 2));
    EXPECT_FALSE(Has(m_cache.m_DefaultEmailAddressNames, 2));
    EXPECT_EQ(m_cache.m_TicketBoxIDs.CopyIDs(), (std::vector<int32_t>{3, 1}));
    EXPECT_FALSE(m_cache.IsDirty());

    // A new category shows in the names and in the id walk, not only in the full rows.
    w.query.Initialize(1, 0);
    w.query.Execute(
        "INSERT INTO TicketCategories (TicketCategoryID, Description, ObjectID, "
        "BuiltIn) VALUES (3, 'Returns', 0, 0)");
    w.page.InvalidateTicketCategories(true);
    EXPECT_TRUE(Has(m_cache.m_TicketCategories, 3));
    EXPECT_TRUE(Has(m_cache.m_TicketCategoryNames, 3));
    EXPECT_EQ(m_cache.m_TicketCategoryIDs.CopyIDs(), (std::vector<int32_t>{2, 1, 3}));
}

TEST_P(InvalidationTest, OnDemandListsLoadOnlyOnAnImmediateCall) {
    Worker w(*m_db, m_cache);
    w.page.InvalidateAutoMessages(false);
    w.BeginJob();
    EXPECT_FALSE(m_cache.m_AutoMessages.IsLoaded());
    EXPECT_FALSE(Has(m_cache.m_AutoMessages, 81));
    w.page.InvalidateAutoMessages(true);
    EXPECT_TRUE(Has(m_cache.m_AutoMessages, 81));
}

TEST_P(InvalidationTest, GroupChangeForgetsCachedAccessLevels) {
    Worker w(*m_db, m_cache);
    domain::CAccessLevels::Instance().Level(*w.query.GetConnection(), 2, 2, 1);
    EXPECT_GT(domain::CAccessLevels::Instance().Size(), 0u);
    w.page.InvalidateGroups(false);
    EXPECT_EQ(domain::CAccessLevels::Instance().Size(), 0u);
}

TEST_P(InvalidationTest, FailedImmediateRefreshIsRetriedByTheNextJob) {
    Worker w(*m_db, m_cache);
    m_db->ExecRaw("ALTER TABLE RoutingRules RENAME TO RulesAway");
    EXPECT_THROW(w.page.InvalidateRoutingRules(true), ODBCError_t);
    EXPECT_FALSE(m_cache.m_RoutingRules.IsLoaded());
    EXPECT_TRUE(m_cache.IsDirty());
    m_db->ExecRaw("ALTER TABLE RulesAway RENAME TO RoutingRules");
    w.BeginJob();
    EXPECT_TRUE(Has(m_cache.m_RoutingRules, 41));
}

INSTANTIATE_TEST_SUITE_P(Backends, InvalidationTest, CACHE_DB_BACKENDS);

}  // namespace
