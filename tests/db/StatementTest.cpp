// Typed statements on SQLite and PostgreSQL: values and NULLs of every type both ways, rows that
// survive whatever runs while they are walked, row counts, and slots filled only from integers
// and listed columns.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/SqlFragment.h"
#include "db/Statement.h"
#include "foundation/Exceptions.h"
#include "tests/support/TestDb.h"

namespace {

// Runs typed statements on SQLite and PostgreSQL and checks what they bind, return and refuse. A
// CStatement's type names its row and its parameters; Execute, All and One take the connection and
// then the values in the order of the question marks. Text with named slots is completed by a
// CSqlBuilder passed after the connection, and a CSqlFragment builds a condition whose values are
// handed over separately. SetUp gives each parameterised test a new database and Items table; the
// last test works on text alone.
struct Item {
    int32_t id = 0;
    std::string name;
    std::optional<int32_t> n;
    std::optional<TIMESTAMP_STRUCT> made;
    bool flag = false;
    std::optional<std::string> body;
    // Fields are filled by position, so this order must match the select lists below. The tuple
    // holds references into this Item and must not outlive it.
    auto Columns() { return std::tie(id, name, n, made, flag, body); }
};

const CStatement<void(int32_t, std::string, std::optional<int32_t>, std::optional<TIMESTAMP_STRUCT>,
                      bool, std::optional<std::string>)>
    kInsertItem{"StatementTest.Insert",
                "INSERT INTO Items (ItemID, Name, N, Made, Flag, Body) VALUES (?,?,?,?,?,?)"};
const CStatement<Item()> kAllItems{"StatementTest.All",
                                   "SELECT ItemID, Name, N, Made, Flag, Body FROM Items ORDER BY "
                                   "ItemID"};
const CStatement<Item(int32_t)> kItemById{
    "StatementTest.ById", "SELECT ItemID, Name, N, Made, Flag, Body FROM Items WHERE ItemID=?"};
const CStatement<int32_t(int32_t)> kCountAbove{"StatementTest.CountAbove",
                                               "SELECT COUNT(*) FROM Items WHERE ItemID>?"};
const CStatement<void(std::string, int32_t)> kRenameAbove{"StatementTest.RenameAbove",
                                                          "UPDATE Items SET Name=? WHERE ItemID>?"};
// N may be NULL but the row is a plain int32_t, so a NULL reads as 0 and cannot be told from a
// stored 0.
const CStatement<int32_t(int32_t)> kPlainN{"StatementTest.PlainN",
                                           "SELECT N FROM Items WHERE ItemID=?"};

// Columns can be picked by index or by name: 0 is ItemID, 1 is Name, and 2 is already out of
// range.
const CColumnList kSortColumns{"ItemID", "Name"};
// The builder given here fills each slot of the text, but it is no default for a run: calling All
// without slots throws, as a test below checks.
const CStatement<int32_t(int32_t, IdSpan)> kIdsIn{
    "StatementTest.IdsIn",
    "SELECT ItemID FROM Items WHERE N>=? AND ItemID IN ({ids}) ORDER BY {sort} {direction}",
    CSqlBuilder().Placeholders("ids", 1).Column("sort", kSortColumns, 0).Text("direction", "ASC")};

class StatementTest : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test uses m_db while it is
        // null.
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG not set";
        m_db = std::make_unique<CTestDb>(GetParam());
        // The two tables differ only in column types. Flag is an integer type in both, so the bool
        // travels as a number.
        if (GetParam() == CTestDb::Kind::SQLite)
            m_db->ExecRaw(
                "CREATE TABLE Items (ItemID INTEGER PRIMARY KEY, Name VARCHAR(50), N INTEGER, "
                "Made TIMESTAMP, Flag INTEGER, Body TEXT)");
        else
            m_db->ExecRaw(
                "CREATE TABLE Items (ItemID integer PRIMARY KEY, Name citext, N integer, "
                "Made timestamp(3), Flag smallint, Body text)");
    }

    CODBCConn& Db() { return m_db->Conn(); }

    // Ids run from 1 to count with N ten times the id, so AddItems(6) gives N from 10 to 60; Made
    // and Body stay NULL. Several tests work out their expected rows from this. The ids are
    // primary keys, so a second call in one test would collide.
    void AddItems(int count) {
        for (int32_t id = 1; id <= count; ++id)
            kInsertItem.Execute(Db(), id, "item " + std::to_string(id), id * 10, std::nullopt,
                                false, std::nullopt);
    }

    std::unique_ptr<CTestDb> m_db;
};

TEST_P(StatementTest, ValuesAndNullsOfEveryTypeRoundTrip) {
    const TIMESTAMP_STRUCT made{2024, 2, 29, 13, 45, 30, 0};
    const std::string longBody(5000, 'x');  // read back in several pieces
    EXPECT_EQ(kInsertItem.Execute(Db(), 1, "Zoë \"quoted\" 'name'", -7, made, true, longBody), 1);
    // Together with the next row this keeps empty and NULL apart: an empty name and an empty body
    // come back as empty strings, while a body given as nullopt comes back without a value.
    EXPECT_EQ(kInsertItem.Execute(Db(), 2, "", std::nullopt, std::nullopt, false, std::nullopt), 1);
    EXPECT_EQ(kInsertItem.Execute(Db(), 3, "empty body", 0, std::nullopt, false, std::string()), 1);

    const std::vector<Item> items = kAllItems.All(Db());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "Zoë \"quoted\" 'name'");
    EXPECT_EQ(items[0].n, -7);
    ASSERT_TRUE(items[0].made.has_value());
    EXPECT_EQ(items[0].made->year, 2024);
    EXPECT_EQ(items[0].made->day, 29);
    EXPECT_EQ(items[0].made->second, 30);
    EXPECT_TRUE(items[0].flag);
    EXPECT_EQ(items[0].body, longBody);

    EXPECT_EQ(items[1].name, "");
    EXPECT_FALSE(items[1].n.has_value());
    EXPECT_FALSE(items[1].made.has_value());
    EXPECT_FALSE(items[1].flag);
    EXPECT_FALSE(items[1].body.has_value());
    EXPECT_EQ(items[2].body, std::string());

    EXPECT_EQ(kPlainN.One(Db(), 2), 0);  // NULL into a plain field
    EXPECT_FALSE(kItemById.One(Db(), 99).has_value());
    EXPECT_EQ(kItemById.One(Db(), 3)->name, "empty body");
}

// The rows are the caller's once the call returns: neither another typed statement nor a hand-
// run statement on another query of the connection can end them, and typed statements leave a
// hand-run cursor alone.
TEST_P(StatementTest, RowsSurviveWhateverRunsWhileTheyAreWalked) {
    AddItems(5);
    int walked = 0;
    for (const Item& item : kAllItems.All(Db())) {
        EXPECT_EQ(kItemById.One(Db(), item.id)->name, item.name);
        // Touches N only, so the comparison of names holds on each pass.
        m_db->Exec("UPDATE Items SET N=N+1");
        ++walked;
    }
    EXPECT_EQ(walked, 5);

    CODBCQuery& hand = m_db->Query();
    int32_t id = 0;
    hand.Initialize(1, 0);
    hand.BindCol(id);
    hand.Execute("SELECT ItemID FROM Items ORDER BY ItemID");
    std::vector<int32_t> seen;
    while (hand.Fetch() == 0) {
        seen.push_back(id);
        // Runs between two fetches of the open cursor. With ids 1 to 5, the rows above id number 5
        // - id: for id 2 they are 3, 4 and 5.
        EXPECT_EQ(kCountAbove.One(Db(), id), 5 - id);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_P(StatementTest, RunCountsChangedRowsAndTransactionsCover) {
    AddItems(4);
    // Ids 3 and 4 lie above 2, so two rows change. No id lies above 9, which gives 0 and not an
    // error.
    EXPECT_EQ(kRenameAbove.Execute(Db(), "renamed", 2), 2);
    EXPECT_EQ(kRenameAbove.Execute(Db(), "none", 9), 0);
    {
        // The block ends without Commit, so the rename is undone as the transaction goes out of
        // scope and item 4 keeps "renamed".
        CDbTransaction transaction(Db());
        kRenameAbove.Execute(Db(), "rolled back", 0);
    }
    EXPECT_EQ(kItemById.One(Db(), 4)->name, "renamed");
    {
        CDbTransaction transaction(Db());
        kRenameAbove.Execute(Db(), "kept", 3);
        transaction.Commit();
    }
    EXPECT_EQ(kItemById.One(Db(), 4)->name, "kept");
}

TEST_P(StatementTest, SlotsTakeIntegersAndListedColumnsOnly) {
    AddItems(6);
    const std::vector<int32_t> ids = {6, 2, 4, 99};
    CSqlBuilder slots;
    // There must be one placeholder for each id passed to the run. "name" finds the listed "Name",
    // as the lookup ignores case.
    slots.Placeholders("ids", ids.size()).Column("sort", kSortColumns, "name");
    slots.Text("direction", "DESC");
    // Item 2 has N 20 and fails N>=30, and 99 does not exist. That leaves 4 and 6, and descending
    // names put "item 6" first.
    EXPECT_EQ(kIdsIn.All(Db(), slots, 30, ids), (std::vector<int32_t>{6, 4}));

    // A requested column is looked up in the list and never copied into the SQL, so an unlisted
    // text throws while the builder is filled, before a statement runs.
    EXPECT_THROW(CSqlBuilder().Column("sort", kSortColumns, "Name; DROP TABLE Items"),
                 CORVException);
    EXPECT_THROW(CSqlBuilder().Column("sort", kSortColumns, 2), CORVException);
    try {
        // Only "ids" is filled, so the run must be refused with a message that names the open
        // slot.
        kIdsIn.All(Db(), CSqlBuilder().Placeholders("ids", 1), 0, ids);
        FAIL() << "a slot without a fill ran";
    } catch (const ODBCError_t& e) {
        EXPECT_EQ(e.m_code, 513);
        EXPECT_NE(std::string(e.m_message).find("{sort}"), std::string::npos) << e.m_message;
    }
    EXPECT_THROW(kIdsIn.All(Db(), 0, ids), ODBCError_t);  // slotted text run without its slots
}

// Optional conditions: the fragment's values bind where its slot stands, between the
// statement's own parameters.
const CStatement<int32_t(int32_t, SqlValues, int32_t)> kIdsWhere{
    "StatementTest.IdsWhere",
    "SELECT ItemID FROM Items WHERE ItemID>=? AND {where} AND ItemID<=? ORDER BY ItemID",
    CSqlBuilder().Text("where", "N > ?")};

TEST_P(StatementTest, FragmentsBindTheirValuesAtTheirSlot) {
    AddItems(6);
    TIMESTAMP_STRUCT made{2020, 5, 6, 7, 8, 9, 0};
    kInsertItem.Execute(Db(), 7, "made", 70, made, true, std::nullopt);
    CSqlFragment where;
    where.Add("1=1");
    where.Join(" AND ").Add("(Name LIKE ? OR N = ?)", std::string("item%"), 70);
    where.Join(" AND ").Add("ItemID NOT IN (").Integer(3).Add(")");
    // Items 1 to 6 match the name pattern and item 7 matches only through N = 70; the last
    // condition then takes out 3.
    const std::vector<int32_t> all = {1, 2, 4, 5, 6, 7};
    // The values bind from left to right as the markers stand in the finished text: 1, then the
    // fragment's own, then 7. The text and Values() must therefore come from the same fragment.
    EXPECT_EQ(kIdsWhere.All(Db(), CSqlBuilder().Fragment("where", where), 1, where.Values(), 7),
              all);
    // Only item 7 has a Made; for the others it is NULL, which BETWEEN does not match. The bounds
    // are equal and still match, since BETWEEN includes both.
    CSqlFragment dated;
    dated.Add("Made BETWEEN ? AND ?", made, made).Join(" AND ").Column(kSortColumns, 0).Add(">0");
    EXPECT_EQ(kIdsWhere.All(Db(), CSqlBuilder().Fragment("where", dated), 2, dated.Values(), 9),
              (std::vector<int32_t>{7}));

    // Two markers with one value are refused while the fragment is being built, not when it runs.
    EXPECT_THROW(CSqlFragment().Add("N = ? AND ItemID = ?", 1), ODBCError_t);
    EXPECT_THROW(CSqlFragment().Column(kSortColumns, 5), CORVException);
}

TEST_P(StatementTest, ARowThatDoesNotFitTheSelectListIsRefused) {
    AddItems(1);
    // Item has six columns and this select list two. The error has to carry the statement's name,
    // so that the one at fault can be found.
    const CStatement<Item()> wrong{"StatementTest.Wrong", "SELECT ItemID, Name FROM Items"};
    try {
        wrong.All(Db());
        FAIL() << "two columns read into a row of six";
    } catch (const ODBCError_t& e) {
        EXPECT_EQ(e.m_code, 513);
        EXPECT_NE(std::string(e.m_message).find("StatementTest.Wrong"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, StatementTest,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const auto& info) {
                             // This text becomes the suffix of the test's name, where GoogleTest
                             // accepts only letters, digits and underscores.
                             return std::string(CTestDb::KindName(info.param));
                         });

TEST(SqlBuilder, CompletesSlotsAndLeavesEscapesAlone) {
    const CColumnList columns{"A.Name", "B.Date"};
    CSqlBuilder slots;
    // Index 1 picks the second column, B.Date. No slot is filled for the braces of {fn NOW()}, an
    // ODBC escape, so they must come through unchanged.
    slots.Placeholders("ids", 3).Integer("top", 25).Column("sort", columns, 1);
    EXPECT_EQ(slots.Complete("SELECT TOP {top} {fn NOW()} WHERE X IN ({ids}) ORDER BY {sort}"),
              "SELECT TOP 25 {fn NOW()} WHERE X IN (?,?,?) ORDER BY B.Date");
    // Two rows of three markers each, for an insert of several rows in one statement.
    EXPECT_EQ(CSqlBuilder().Rows("rows", 2, 3).Complete("VALUES {rows}"), "VALUES (?,?,?),(?,?,?)");
    // The lookup ignores case and returns the list's own spelling, but it does not trim: a
    // trailing space makes the name unknown and gives null.
    EXPECT_STREQ(columns.Find("a.name"), "A.Name");
    EXPECT_EQ(columns.Find("A.Name "), nullptr);
}

}  // namespace
