// Every declared statement, prepared (not run) on SQLite and PostgreSQL after translation: the
// database must accept the text and describe as many parameters and columns as the declaration
// binds and reads. This program links the whole core so that every statement is in the catalogue.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "archive/BackupTables.h"
#include "db/OdbcHandle.h"
#include "db/Statement.h"
#include "db/records/RecordCatalogue.h"
#include "db/records/Schema.h"
#include "foundation/Exceptions.h"
#include "tests/support/TestDb.h"

namespace {

std::string Diagnostic(SQLHSTMT handle) {
    ODBCError_t error;
    FillODBCError(error, 513, SQL_HANDLE_STMT, handle);
    return std::string(error.m_sqlState) + " " + error.m_message;
}

std::string WithNulls(const std::string& sql) {
    std::string out;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            out += "NULL";
            continue;
        }
        out += c;
    }
    return out;
}

// "" when the database accepts the text; else what is wrong.
std::string PrepareOne(CODBCConn& conn, const std::string& sql, int params, int columns) {
    COdbcStmt stmt;
    if (!SQL_SUCCEEDED(stmt.Allocate(conn.GetHandle()))) return "no statement handle";
    SQLHSTMT h = stmt.Get();
    if (!SQL_SUCCEEDED(
            SQLPrepare(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)))
        return "prepare: " + Diagnostic(h);
    // Describing makes the server parse and plan the text where preparing alone does not.
    SQLSMALLINT described = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(h, &described))) return "describe: " + Diagnostic(h);
    if (columns >= 0 && described != columns)
        return "the text has " + std::to_string(described) + " columns, the row reads " +
               std::to_string(columns);
    // SQLite's driver compiles only queries when preparing; EXPLAIN compiles any text and runs
    // nothing of it. The driver wants no placeholders there: NULL stands in for each.
    if (conn.GetDialect() == SqlDialect::SQLite) {
        COdbcStmt explain;
        explain.Allocate(conn.GetHandle());
        const std::string text = "EXPLAIN " + WithNulls(sql);
        if (!SQL_SUCCEEDED(SQLExecDirect(
                explain.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                SQL_NTS)))
            return "compile: " + Diagnostic(explain.Get());
    }
    SQLSMALLINT placeholders = 0;
    if (params >= 0 && SQL_SUCCEEDED(SQLNumParams(h, &placeholders)) && placeholders != params)
        return "the text has " + std::to_string(placeholders) + " placeholders, " +
               std::to_string(params) + " are bound";
    return "";
}

// Fills the slots, translates to the connection's dialect and prepares each resulting text.
std::string Check(CODBCConn& conn, const StatementInfo& info) {
    static const std::regex slot(R"(\{[A-Za-z_][A-Za-z0-9_]*\})");
    const std::string text = info.sample.empty() ? info.sql : info.sample;
    if (std::regex_search(text, slot)) return "a slot has no sample fill";
    const TranslatedSql translated = CSqlTranslator::TranslateText(conn.GetDialect(), text);
    if (!translated.error.empty()) return "translation: " + translated.error;
    for (const std::string& side : translated.before)
        if (std::string problem = PrepareOne(conn, side, 0, -1); !problem.empty()) return problem;
    if (!translated.main.empty())
        if (std::string problem =
                PrepareOne(conn, translated.main, info.paramCount, info.columnCount);
            !problem.empty())
            return problem;
    for (const std::string& side : translated.after)
        if (std::string problem = PrepareOne(conn, side, 0, -1); !problem.empty()) return problem;
    return "";
}

class Catalogue : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG not set";
        m_db = std::make_unique<CTestDb>(GetParam());
        CreateSchema(m_db->Query());
    }
    std::unique_ptr<CTestDb> m_db;
};

TEST_P(Catalogue, EveryDeclaredStatementPrepares) {
    ASSERT_FALSE(StatementCatalogue().empty());
    for (const StatementInfo* info : StatementCatalogue()) {
        const std::string problem = Check(m_db->Conn(), *info);
        EXPECT_EQ(problem, "") << info->name << ": "
                               << (info->sample.empty() ? info->sql : info->sample);
    }
}

// The statements generated from the table catalogue: the record methods of every table and the
// backup list's statements over each table's fields.
TEST_P(Catalogue, EveryGeneratedStatementPrepares) {
    std::vector<std::pair<std::string, const RecStatement_t*>> statements;
    for (const RecEntry_t& entry : g_RecordCatalogue) {
        const RecTable_t& t = entry.table();
        for (const RecStatement_t* s :
             {t.insert, t.update, t.remove, t.query, t.insertShort, t.updateShort})
            if (s) statements.emplace_back(t.name, s);
        for (unsigned i = 0; i < t.listCount; ++i)
            statements.emplace_back(std::string(t.name) + "." + t.lists[i].method,
                                    &t.lists[i].statement);
    }
    for (const BackupTableDef& def : g_BackupTables)
        if (def.layout)
            for (const RecStatement_t* s :
                 {&def.layout->scan, &def.layout->match, &def.layout->matchAlt, &def.layout->insert,
                  &def.layout->insertKeyed, &def.layout->update})
                if (s->sql) statements.emplace_back(std::string("Backup.") + def.tableName, s);
    ASSERT_GT(statements.size(), size_t(kBackupTableCount));
    for (const auto& [name, s] : statements) {
        const StatementInfo info{name.c_str(), s->sql, "", s->paramCount, s->columnCount};
        EXPECT_EQ(Check(m_db->Conn(), info), "") << name << ": " << s->sql;
    }
}

// The check itself catches the faults it is there for, on each database.
TEST_P(Catalogue, BrokenStatementsAreCaught) {
    struct Case {
        const char* sql;
        int params;
        int columns;
    } cases[] = {
        {"DELETE TicketNotesRead WHERE", 0, 0},
        {"SELECT NoSuchColumn FROM Tickets", 0, 1},
        {"SELECT TicketID FROM NoSuchTable", 0, 1},
        {"SELECT TicketID, Subject FROM Tickets", 0, 1},
        {"SELECT TicketID FROM Tickets WHERE TicketID=? AND OwnerID=?", 1, 1},
    };
    for (const Case& c : cases) {
        const StatementInfo info{"broken", c.sql, "", c.params, c.columns};
        EXPECT_NE(Check(m_db->Conn(), info), "") << c.sql;
    }
    const StatementInfo good{"good", "SELECT TicketID FROM Tickets WHERE TicketID=?", "", 1, 1};
    EXPECT_EQ(Check(m_db->Conn(), good), "");
}

// A statement for another schema's database stays out of the catalogue: preparing it here would
// fail on a table this schema does not have.
TEST(CatalogueForeign, ForeignStatementsAreNotEntered) {
    const CStatement<std::string()> foreign{"Test.Foreign", "SELECT U_Mailbox FROM Users",
                                            kForeignDatabase};
    for (const StatementInfo* info : StatementCatalogue()) EXPECT_NE(info, &foreign.Info());
    EXPECT_EQ(foreign.Info().columnCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Databases, Catalogue,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const auto& info) {
                             return std::string(CTestDb::KindName(info.param));
                         });

}  // namespace
