// The backup reads each table in blocks after the last key read. On PostgreSQL each block must
// come from the key's index: a block that sorts the whole table makes a backup's time grow with
// the square of the table.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "archive/BackupTables.h"
#include "db/ODBCQuery.h"
#include "db/SqlDialect.h"
#include "tests/backup/BackupWorld.h"

namespace {

TEST(BackupScanPlans, EveryBlockFollowsTheKeysIndexOnPostgreSql) {
    if (!CTestDb::PgAvailable()) GTEST_SKIP() << "ORV_TEST_PG is not set";
    backup_test::Installation world(CTestDb::Kind::PostgreSQL);
    CTestDb& db = world.db;
    // With sorting priced out, a plan still sorts only when no index gives the order.
    db.ExecRaw("SET enable_sort = off");
    int checked = 0;
    for (const BackupTableDef& def : g_BackupTables) {
        if (!def.layout) continue;
        const TranslatedSql sql =
            CSqlTranslator::TranslateText(SqlDialect::PostgreSQL, def.layout->scan.sql);
        ASSERT_TRUE(sql.error.empty()) << def.tableName;
        CODBCQuery& q = db.Query();
        char line[1024] = {};
        SQLLEN length = 0;
        q.Initialize(0, 1);
        q.BindCol(line, sizeof line, &length);
        q.Execute(("EXPLAIN " + std::regex_replace(sql.main, std::regex("\\?"), "0")).c_str());
        std::string plan;
        while (q.Fetch() == 0) plan += std::string(line) + "\n";
        q.Initialize();
        EXPECT_EQ(plan.find("Sort"), std::string::npos) << def.tableName << "\n" << plan;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

}  // namespace
