// The SQLite connections of a process read the database through one map of the file, which a
// commit of another connection leaves in place and which follows the file as it shrinks and grows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/Registry.h"
#include "tests/support/TestDb.h"

namespace {

// The start addresses of this process's maps of the file.
std::vector<std::string> MapsOf(const std::string& path) {
    std::vector<std::string> starts;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.size() > path.size() &&
            line.compare(line.size() - path.size(), path.size(), path) == 0)
            starts.push_back(line.substr(0, line.find('-')));
    return starts;
}

// Rows and the characters of their texts: a read of every page of the table.
std::string Contents(CODBCConn& conn) {
    CODBCQuery q(&conn);
    q.Initialize();
    char text[64] = {};
    q.BindCol(text, sizeof(text));
    q.Execute("SELECT COUNT(*) || '/' || SUM(LENGTH(T)) FROM Pages");
    EXPECT_EQ(q.Fetch(), 0);
    return text;
}

// rows: inserted by one statement, each text 300 characters (Cyrillic: two bytes each).
void Fill(CTestDb& db, int from, int rows) {
    db.ExecRaw("WITH RECURSIVE n(i) AS (SELECT " + std::to_string(from) +
               " UNION ALL SELECT i + 1 "
               "FROM n WHERE i < " +
               std::to_string(from + rows - 1) +
               ") INSERT INTO Pages (ID, T) "
               "SELECT i, REPLACE(printf('%300s', ''), ' ', 'ж') FROM n");
}

std::string Expected(int rows) {
    return std::to_string(rows) + "/" + std::to_string(rows * 300);
}

class SqliteSharedMap : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = m_db.Folder() + "/helpdesk.sqlite";
        m_db.ExecRaw("CREATE TABLE Pages (ID INTEGER PRIMARY KEY, T TEXT)");
        Fill(m_db, 1, 2000);                              // about 300 pages of 4 KB
        m_db.ExecRaw("PRAGMA wal_checkpoint(TRUNCATE)");  // into the file, where the map reads
    }

    CTestDb m_db;
    std::string m_file;
};

TEST_F(SqliteSharedMap, ReadersShareOneMapThatAnotherConnectionsCommitKeeps) {
    std::vector<std::unique_ptr<CODBCConn>> readers;
    for (int i = 0; i < 4; ++i) {
        readers.push_back(m_db.NewConnection());
        EXPECT_EQ(Contents(*readers.back()), Expected(2000));
    }
    const std::vector<std::string> before = MapsOf(m_file);
    ASSERT_EQ(before.size(), 1u) << "one map for the process, not one per connection";

    for (int commit = 1; commit <= 3; ++commit) {
        m_db.ExecRaw("UPDATE Pages SET T = T || 'ё' WHERE ID = " + std::to_string(commit));
        for (auto& reader : readers)
            EXPECT_EQ(Contents(*reader), "2000/" + std::to_string(2000 * 300 + commit));
        EXPECT_EQ(MapsOf(m_file), before) << "a commit leaves the map where it is";
    }
}

TEST_F(SqliteSharedMap, MapFollowsTheFileShrinkingAndGrowing) {
    auto reader = m_db.NewConnection();
    ASSERT_EQ(Contents(*reader), Expected(2000));

    // Cut to a tenth: VACUUM writes the smaller file into the log, the checkpoint cuts the file.
    m_db.ExecRaw("DELETE FROM Pages WHERE ID > 200");
    m_db.ExecRaw("VACUUM");
    m_db.ExecRaw("PRAGMA wal_checkpoint(TRUNCATE)");
    EXPECT_EQ(Contents(*reader), Expected(200));

    // Grown to thrice the first size: the pages past what the map knew of are read from it too.
    Fill(m_db, 201, 5800);
    m_db.ExecRaw("PRAGMA wal_checkpoint(TRUNCATE)");
    EXPECT_EQ(Contents(*reader), Expected(6000));
    auto newcomer = m_db.NewConnection();
    EXPECT_EQ(Contents(*newcomer), Expected(6000));
    EXPECT_EQ(MapsOf(m_file).size(), 1u);
}

TEST_F(SqliteSharedMap, NoMapWhenMappingIsTurnedOff) {
    RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "SqliteMmapMB", 0);
    m_db.Conn().Disconnect();  // the fixture's connection mapped with the default
    auto reader = m_db.NewConnection();
    EXPECT_EQ(Contents(*reader), Expected(2000));
    EXPECT_TRUE(MapsOf(m_file).empty());
}

}  // namespace
