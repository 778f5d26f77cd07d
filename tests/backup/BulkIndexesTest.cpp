// A restore builds the secondary indexes of a big table once after its rows: they are dropped in
// its transaction and made again as they were, or come back by themselves when it rolls back;
// the indexes that keep keys unique stay throughout, so a duplicate still fails its own row.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "db/ODBCQuery.h"
#include "db/records/Schema.h"
#include "tests/backup/BackupWorld.h"

namespace backup_test {
namespace {

class BulkIndexes : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
    }
};

// Each index of Tickets with its definition.
std::set<std::string> TicketIndexes(Installation& world) {
    CODBCQuery& q = world.Q();
    char line[4096] = {};
    SQLLEN length = 0;
    q.Initialize(1, 0);
    q.BindCol(line, sizeof line, &length);
    q.Execute(world.db.GetKind() == CTestDb::Kind::SQLite
                  ? "SELECT name || ' ' || COALESCE(sql, '') FROM sqlite_master WHERE type = "
                    "'index' AND tbl_name = 'Tickets'"
                  : "SELECT indexname || ' ' || indexdef FROM pg_indexes WHERE schemaname = "
                    "current_schema() AND tablename = 'tickets'");
    std::set<std::string> indexes;
    while (q.Fetch() == 0) indexes.insert(line);
    q.Initialize(1, 0);
    return indexes;
}

TEST_P(BulkIndexes, DroppedAndMadeAgainOrBackOnRollback) {
    Installation world(GetParam());
    world.Exec("CREATE UNIQUE INDEX UX_Test_Only ON Tickets (Subject) WHERE Subject='only'");
    const std::set<std::string> before = TicketIndexes(world);
    ASSERT_GT(before.size(), 10u);
    {
        CDbTransaction transaction(world.Q());
        const std::vector<std::string> made = DropSecondaryIndexes(world.Q(), "Tickets");
        EXPECT_EQ(made.size() + TicketIndexes(world).size(), before.size());
        bool uniqueKept = false;
        for (const std::string& index : TicketIndexes(world))
            uniqueKept = uniqueKept || index.find("UX_Test_Only") != std::string::npos ||
                         index.find("ux_test_only") != std::string::npos;
        EXPECT_TRUE(uniqueKept);
    }
    EXPECT_EQ(TicketIndexes(world), before);
    const bool sqlite = GetParam() == CTestDb::Kind::SQLite;
    const int cache = sqlite ? world.Count("PRAGMA cache_size") : 0;
    {
        CDbTransaction transaction(world.Q());
        CreateIndexes(world.Q(), DropSecondaryIndexes(world.Q(), "Tickets"));
        transaction.Commit();
    }
    EXPECT_EQ(TicketIndexes(world), before);
    // SQLite builds them with its sort settings of its own; the connection gets its own back.
    if (sqlite) {
        EXPECT_EQ(world.Count("PRAGMA cache_size"), cache);
        EXPECT_EQ(world.Count("PRAGMA threads"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, BulkIndexes,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {
                             return std::string(CTestDb::KindName(info.param));
                         });

}  // namespace
}  // namespace backup_test
