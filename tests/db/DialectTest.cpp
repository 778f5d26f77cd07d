// The translator's table of cases (tests/db/cases/translate.txt): expected text per dialect,
// and the rows each translated text returns on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>

#include "tests/support/TestDb.h"

namespace {

// Checks the SQL translator against a table of cases kept in a text file, then runs those cases on
// real databases. ReadCases turns "key: value" lines into setup statements and Case records.
// TranslationTable compares the translated text for both dialects without a database; DialectRows
// runs the setup in file order, then the cases, and compares what RunRows returns. A key may occur
// several times in a case, as "row" does, so the keys are held in a multimap. Two smaller tests
// cover the pass-through dialect and the translation cache.
struct Case {
    std::string name;
    int line = 0;
    std::multimap<std::string, std::string> keys;
    bool Has(const std::string& k) const { return keys.count(k) > 0; }
    // An empty result can mean a missing key or an empty value; Has tells the two apart.
    std::string Get(const std::string& k) const {
        auto it = keys.find(k);
        return it == keys.end() ? std::string() : it->second;
    }
    std::vector<std::string> All(const std::string& k) const {
        std::vector<std::string> out;
        // A multimap keeps equal keys in the order they were inserted, so the rows come out in
        // file order, as the comparison needs.
        for (auto [it, end] = keys.equal_range(k); it != end; ++it) out.push_back(it->second);
        return out;
    }
};

struct CaseFile {
    std::vector<std::pair<std::string, std::string>> setup;  // (dialect or "", text)
    std::vector<Case> cases;
};

CaseFile ReadCases() {
    // An environment variable that is set and not empty wins over the path compiled in under the
    // same name.
    const char* src = std::getenv("ORV_SOURCE_DIR");
    std::ifstream in(std::string(src && *src ? src : ORV_SOURCE_DIR) +
                     "/tests/db/cases/translate.txt");
    EXPECT_TRUE(in.good());
    CaseFile file;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        // Counted before any line is skipped, so the number kept in a case matches the file and
        // can be shown in a failure.
        ++line;
        if (text.empty() || text[0] == '#') continue;
        // Only the first colon splits the line: "row: 2024-01-02 10:00:00" gives the key "row" and
        // keeps the colons of the time.
        const size_t colon = text.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = text.substr(0, colon);
        std::string value = text.substr(colon + 1);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        if (key == "setup" || key == "setup-sqlite" || key == "setup-pgsql") {
            // substr(6) cuts off "setup-" and leaves "sqlite" or "pgsql", the names the row test
            // compares with.
            file.setup.emplace_back(key == "setup" ? "" : key.substr(6), value);
        } else if (key == "case") {
            file.cases.push_back(Case{value, line, {}});
        } else if (!file.cases.empty()) {
            // A key that comes before the first "case" line has no case to belong to and is
            // dropped.
            file.cases.back().keys.emplace(key, value);
        }
    }
    return file;
}

// Two parts "a" and "b" give "a ;; b". No parts give an empty string, which equals Get for a
// missing key, so a case without a "before-" or "after-" line demands that there are none.
std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " ;; ") + p;
    return out;
}

// Timestamps read as text differ only in the fraction SQLite keeps.
std::string Normalise(std::string value) {
    static const std::regex stamp(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\.000$)");
    return std::regex_replace(value, stamp, "$1");
}

// Runs one case and returns each row as its columns joined by "|", with NULL written out. Without
// fetch the statement still runs, but the result is empty.
std::vector<std::string> RunRows(CODBCQuery& q, const Case& c, const std::string& sql, bool fetch) {
    q.Initialize(1, 0);
    std::vector<std::string> params;
    std::vector<int32_t> ints;
    const std::string list = c.Get("params");
    if (!list.empty()) {
        size_t start = 0;
        while (true) {
            size_t bar = list.find('|', start);
            // After the last bar, find returns npos and the count is larger than what is left, so
            // substr takes the rest: "5|ab|" gives "5", "ab" and an empty text.
            params.push_back(list.substr(start, bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
    // Reserved up front so that push_back does not move the earlier integers: ODBC reads bound
    // parameters by address when the statement executes.
    ints.reserve(params.size());
    for (const auto& p : params) {
        // Digits and minus signs alone make an integer, so "-7" is bound as a number, while "7.5"
        // and an empty value are bound as text.
        if (!p.empty() && p.find_first_not_of("-0123456789") == std::string::npos) {
            ints.push_back(std::stoi(p));
            q.BindParam(ints.back());
        } else {
            q.BindParam(p.c_str());
        }
    }
    q.Execute(sql.c_str());
    std::vector<std::string> rows;
    if (!fetch) return rows;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(q.GetHandle(), &columns);
    while (q.Fetch() == 0) {
        std::string row;
        for (int i = 0; i < columns; ++i) {
            char* buffer = nullptr;
            int allocated = 0;
            SQLLEN indicator = 0;
            q.GetData(SQL_C_CHAR, &buffer, &allocated, &indicator);
            row += (i ? "|" : "") +
                   (indicator == SQL_NULL_DATA ? std::string("NULL") : Normalise(buffer));
            // Each column starts with a null buffer that GetData allocates, so it is released
            // here, once its text has been copied into the row.
            std::free(buffer);
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(SqlDialect, TranslationTable) {
    const CaseFile file = ReadCases();
    ASSERT_FALSE(file.cases.empty());
    for (SqlDialect dialect : {SqlDialect::SQLite, SqlDialect::PostgreSQL}) {
        const std::string d = dialect == SqlDialect::SQLite ? "sqlite" : "pgsql";
        for (const Case& c : file.cases) {
            SCOPED_TRACE(d + ": " + c.name + " (line " + std::to_string(c.line) + ")");
            const TranslatedSql t = CSqlTranslator::TranslateText(dialect, c.Get("sql"));
            // For an error case only the presence of an error counts; its wording is not compared.
            if (c.Has("error")) {
                EXPECT_FALSE(t.error.empty());
                continue;
            }
            EXPECT_EQ(t.error, "");
            // A text given for the dialect goes before the one under "both".
            EXPECT_EQ(t.main, c.Has(d) ? c.Get(d) : c.Get("both"));
            EXPECT_EQ(Joined(t.before), c.Get("before-" + d));
            EXPECT_EQ(Joined(t.after), c.Get("after-" + d));
            EXPECT_EQ(t.rowLimit, c.Has("rowlimit") ? std::stoi(c.Get("rowlimit")) : -1);
        }
    }
}

TEST(SqlDialect, PassThroughKeepsTheText) {
    const char* sql =
        "SET IDENTITY_INSERT T ON INSERT INTO T (ID) VALUES(?) SET IDENTITY_INSERT T OFF";
    const TranslatedSql t = CSqlTranslator::TranslateText(SqlDialect::PassThrough, sql);
    EXPECT_EQ(t.main, sql);
    EXPECT_TRUE(t.before.empty());
    EXPECT_TRUE(t.after.empty());
}

TEST(SqlDialect, CacheReturnsTheSameTranslation) {
    CSqlTranslator translator(SqlDialect::SQLite);
    // Kept as an address, because equal text alone would not show that the second call reused the
    // cached entry.
    const TranslatedSql* first = &translator.Translate("SELECT TOP 3 a FROM t");
    EXPECT_EQ(first->main, "SELECT a FROM t LIMIT 3");
    EXPECT_EQ(first, &translator.Translate("SELECT TOP 3 a FROM t"));
    EXPECT_EQ(translator.CacheSize(), 1u);
    // Changing the dialect empties the cache, so the pointer taken above must not be used from
    // here on.
    translator.SetDialect(SqlDialect::PostgreSQL);
    EXPECT_EQ(translator.CacheSize(), 0u);
}

class DialectRows : public ::testing::TestWithParam<CTestDb::Kind> {};

TEST_P(DialectRows, TranslatedTextsReturnTheExpectedRows) {
    if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
        GTEST_SKIP() << "ORV_TEST_PG not set";
    CTestDb db(GetParam());
    const std::string d = GetParam() == CTestDb::Kind::SQLite ? "sqlite" : "pgsql";
    const CaseFile file = ReadCases();
    for (const auto& [dialect, text] : file.setup) {
        if (dialect.empty())
            db.Exec(text.c_str());
        else if (dialect == d)
            db.ExecRaw(text);
    }
    for (const Case& c : file.cases) {
        // A case that lists only translated texts is not run. One with "params" alone is executed
        // without fetching, and "norows" demands an empty result, since All("row") is then empty.
        if (c.Has("error") || !(c.Has("row") || c.Has("norows") || c.Has("params"))) continue;
        SCOPED_TRACE(c.name + " (line " + std::to_string(c.line) + ")");
        try {
            const bool fetch = c.Has("row") || c.Has("norows");
            EXPECT_EQ(RunRows(db.Query(), c, c.Get("sql"), fetch), c.All("row"));
        } catch (const ODBCError_t& e) {
            ADD_FAILURE() << e.m_code << " " << e.m_sqlState << " " << e.m_message;
        }
        // The cases share one connection, so a row limit left by one would cut the rows of the
        // next.
        db.Conn().SetRowLimit(0);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, DialectRows,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const auto& info) {
                             return std::string(CTestDb::KindName(info.param));
                         });
