// Creating the database: every table exists, the built-in rows are there, new rows get ids after
// them, and creating again on a complete database changes nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "db/records/RecordCatalogue.h"
#include "db/rows/Rows.h"
#include "tests/records/RecordDb.h"

namespace {

class Schema : public RecordDbTest {};

TEST_P(Schema, CreatesEveryTableWithItsBuiltInRowsOnce) {
    CODBCQuery& q = m_db.Query();
    EXPECT_EQ(CountSchemaTables(q), static_cast<int>(kRecordTableCount));
    EXPECT_EQ(CreateSchema(q), 0);  // the fixture created it already

    struct {
        const char* sql;
        int want;
    } cases[] = {
        {"SELECT COUNT(*) FROM Priorities", 5},
        {"SELECT COUNT(*) FROM TicketStates", 7},
        {"SELECT COUNT(*) FROM ObjectTypes", 24},
        {"SELECT COUNT(*) FROM Objects WHERE ActualID=0 AND BuiltIn=1", 24},
        {"SELECT COUNT(*) FROM AgentGroupings WHERE AgentID=1 AND GroupID=2", 1},
        {"SELECT ObjectID FROM Agents WHERE AgentID=1", 25},
        {"SELECT COUNT(*) FROM TicketBoxViews WHERE AgentID=1", 8},
        {"SELECT COUNT(*) FROM ServerParameters WHERE ServerParameterID IN (12,29,40,94,95)", 5},
        {"SELECT COUNT(*) FROM Servers WHERE ServerID=1", 1},
        {"SELECT COUNT(*) FROM VirusScanStates", 9},
        {"SELECT COUNT(*) FROM StdResponseCategories", 0},
        // Case-insensitive comparisons, as on the original database.
        {"SELECT COUNT(*) FROM Agents WHERE LoginName='ADMIN'", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(m_db.Scalar(c.sql), c.want) << c.sql;

    // New rows are numbered after the built-in ones (and after the reserved category ids).
    m_db.Exec("INSERT INTO Priorities (Name,SortIndex) VALUES ('Custom',6)");
    EXPECT_EQ(q.GetLastInsertID(), 6);
    StdResponseCategoriesRow cat;
    cat.CategoryName = "Billing";
    EXPECT_EQ(StdResponseCategoriesRow::Insert(*q.GetConnection(), cat), 2);

    // Deleting a built-in row and creating again puts back that row only.
    m_db.Exec("DELETE FROM TicketStates WHERE TicketStateID=7");
    EXPECT_EQ(CreateSchema(q), 1);
    EXPECT_EQ(m_db.Scalar("SELECT COUNT(*) FROM TicketStates"), 7);
    EXPECT_EQ(m_db.Scalar("SELECT COUNT(*) FROM Priorities"), 6);
}

// PostgreSQL's autovacuum cleans the tickets after a thousand changes whatever their number,
// on an installation made before as on a new one; parameters an administrator set stay his.
TEST_P(Schema, TicketsAreVacuumedAfterAThousandChanges) {
    if (GetParam() != TestBackend::PostgreSQL) GTEST_SKIP() << "storage parameters of PostgreSQL";
    CODBCQuery& q = m_db.Query();
    auto given = [this](const char* option) {
        return m_db.Scalar(std::string("SELECT COUNT(*) FROM pg_class c, unnest(c.reloptions) o "
                                       "WHERE c.oid = 'tickets'::regclass AND o = '") +
                           option + "'");
    };
    for (const char* option :
         {"autovacuum_vacuum_scale_factor=0", "autovacuum_vacuum_threshold=1000",
          "autovacuum_vacuum_insert_scale_factor=0", "autovacuum_vacuum_insert_threshold=1000"})
        EXPECT_EQ(given(option), 1) << option;

    m_db.Exec(
        "ALTER TABLE Tickets RESET (autovacuum_vacuum_scale_factor, "
        "autovacuum_vacuum_threshold, autovacuum_vacuum_insert_scale_factor, "
        "autovacuum_vacuum_insert_threshold)");
    EXPECT_EQ(CreateSchema(q), 0);
    EXPECT_EQ(given("autovacuum_vacuum_threshold=1000"), 1);

    m_db.Exec(
        "ALTER TABLE Tickets RESET (autovacuum_vacuum_scale_factor, "
        "autovacuum_vacuum_threshold)");
    m_db.Exec("ALTER TABLE Tickets SET (autovacuum_vacuum_threshold = 5000)");
    EXPECT_EQ(CreateSchema(q), 0);
    EXPECT_EQ(given("autovacuum_vacuum_threshold=5000"), 1);
    EXPECT_EQ(given("autovacuum_vacuum_threshold=1000"), 0);
    EXPECT_EQ(given("autovacuum_vacuum_scale_factor=0"), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Schema,
                         ::testing::Values(TestBackend::SQLite, TestBackend::PostgreSQL),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

}  // namespace
