// CTestDb: a throw-away help-desk database for tests, reached through the configuration
// store like the real system.
//
// Usage:
//   CTestDb db;                                 // SQLite in a fresh temporary folder
//   CTestDb pg(CTestDb::Kind::PostgreSQL);      // needs ORV_TEST_PG; check PgAvailable()
//   db.Exec("CREATE TABLE t (id INTEGER)");     // statements in SQL Server's dialect
//   CODBCQuery& q = db.Query();                 // an open statement on db.Conn()
//
// Each object points ORV_CONFIG at its own configuration file (with "DBType", an enciphered
// "DBLogin", "KeyFile" and "SqliteExtension") and restores the previous value when destroyed,
// so keep one alive at a time per test. On PostgreSQL each object gets its own schema (with
// the SQL functions of sqlext/pg_functions.sql), dropped again at the end.
// Tests that need PostgreSQL: `if (!CTestDb::PgAvailable()) GTEST_SKIP();`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"

class CTestDb {
public:
    enum class Kind { SQLite, PostgreSQL };

    static bool PgAvailable();
    // SQLite, and PostgreSQL when it is available: for tests that run on both.
    static std::vector<Kind> AvailableKinds();
    static const char* KindName(Kind kind);

    explicit CTestDb(Kind kind = Kind::SQLite);
    ~CTestDb();
    CTestDb(const CTestDb&) = delete;
    CTestDb& operator=(const CTestDb&) = delete;

    Kind GetKind() const { return m_kind; }
    CODBCConn& Conn() { return *m_conn; }
    CODBCQuery& Query() { return *m_query; }
    // Temporary folder of this database (configuration, key file, SQLite file).
    const std::string& Folder() const { return m_folder; }
    // The plain connection string written (enciphered) into "DBLogin".
    const std::string& ConnectionString() const { return m_connectionString; }

    // Runs one text through the statement (translated like every statement); returns 0 or 100.
    int Exec(const char* sql);
    // Runs a text on the driver unchanged (DDL scripts, dialect-specific set-up).
    void ExecRaw(const std::string& sql);
    // The first column of the first row of a query, whole, as text ("" for no row or NULL).
    std::string Text(const std::string& sql);
    // Opens another connection to the same database (for tests with several threads).
    std::unique_ptr<CODBCConn> NewConnection() const;

private:
    Kind m_kind;
    std::string m_folder;
    std::string m_connectionString;
    std::string m_schema;
    std::string m_oldConfig;
    bool m_hadConfig = false;
    std::unique_ptr<CODBCConn> m_conn;
    std::unique_ptr<CODBCQuery> m_query;
};

// n characters of Cyrillic, CJK, emoji, the euro sign and typographic quotes in turn (2, 3 and 4
// bytes each): a text of every width for tests of lengths counted in characters.
std::string MixedText(size_t characters);

// "" when the ticket counts the database keeps (TicketCounts) equal a count of the tickets not
// deleted, per box, owner, folder and state; otherwise the first difference.
std::string TicketCountsMismatch(CODBCQuery& q);
