// CODBCConn: one ODBC connection to the help desk's database, configured from the
// configuration store ("DBLogin", "DBType") or from a connection string given by the caller.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "db/OdbcHandle.h"
#include "db/SqlDialect.h"
#include "db/StatementCache.h"
#include "foundation/Exceptions.h"

// Values of the database type: SQL Server as configured, not yet known (connections made
// from a passed connection string), and the two databases this platform adds.
class CODBCQuery;

enum DatabaseType { DBTYPE_MSSQL = 0, DBTYPE_UNKNOWN = 2, DBTYPE_SQLITE = 3, DBTYPE_PGSQL = 4 };

class CODBCConn {
public:
    CODBCConn();
    virtual ~CODBCConn();
    CODBCConn(const CODBCConn&) = delete;
    CODBCConn& operator=(const CODBCConn&) = delete;

    // All arguments null: everything comes from the configuration store. Throws ODBCError_t
    // (kErrDbConnect, kErrDbNoConnectionString, kErrDbHandle, kErrDbEnvironment, kErrDbOption,
    // kErrDbType). Connecting a connected object disconnects it first.
    void Connect(const char* connectionString = nullptr, const char* user = nullptr,
                 const char* password = nullptr, const char* domain = nullptr);
    void Disconnect();

    bool IsConnected() const { return m_dbc.IsConnected(); }
    // Changes with every disconnect: statements allocated before it are gone with the
    // connection and must not be freed again.
    unsigned Generation() const { return m_generation; }
    SQLHDBC GetHandle() const { return m_dbc.Get(); }
    int GetDatabaseType() const { return m_databaseType; }
    // The dialect the statements are translated into, known once connected (from the
    // driver's own database name, so passed connection strings get it too).
    SqlDialect GetDialect() const { return m_translator.Dialect(); }
    CSqlTranslator& Translator() { return m_translator; }
    // Prepared statements kept for this connection; freed when it disconnects.
    CStatementCache& Statements() { return m_statements; }

    // Row limit set by "SET ROWCOUNT n" (0 = none); it holds for the connection until reset,
    // and the statements apply it to every query.
    long GetRowLimit() const { return m_rowLimit; }
    void SetRowLimit(long limit) { m_rowLimit = limit; }

    // The statement typed statements run on (db/Statement.h). It is apart from every other
    // statement of the connection, so running one never ends a cursor a caller still reads.
    CODBCQuery& StatementQuery();

    // Where connections write their notes for the debug log (the debug log sits above the data
    // layer: the extension sets the writer when it starts). Without a writer notes are dropped.
    using NoteWriter = void (*)(const char* text);
    static void SetNoteWriter(NoteWriter writer);

    // First diagnostic record of the connection handle (or of the environment when there is
    // no connection handle yet).
    void GetDiagnostics(ODBCError_t& error) const;

    // Statements of this connection wait at most this long for a row or a database another
    // connection holds, then fail with the database's lock error instead of waiting on.
    void LimitLockWait(int milliseconds);
    // The error is this connection's database refusing to wait longer for a lock.
    bool IsLockRefusal(const ODBCError_t& error) const;
    // After a bulk write, on SQLite: copies the write-ahead log into the database and empties
    // its file, which otherwise keeps the size of the largest transaction. Nothing elsewhere; a
    // log that readers still hold stays (noted, no failure).
    void TruncateLog();

    // Runs action once the connection's transaction (CDbTransaction) has committed, and at once
    // when none is open; a rollback drops it. For what the database cannot take back, such as
    // removing a file whose row a transaction deletes: the file goes only when the row has gone
    // for good. The action must not throw.
    void AfterCommit(std::function<void()> action);

    // The connection string the configured database type needs: for SQLite the WAL journal,
    // a busy time-out and our SQL function extension are added when the string lacks them.
    static std::string CompleteConnectionString(int databaseType, const std::string& text);

private:
    void ReadDBSettings(CORVString& connectionString);
    void ReadDatabaseType();
    void Impersonate(const char* user, const char* password, const char* domain);
    void UpgradePlainLogin(CORVString& connectionString);
    [[noreturn]] void Fail(int code, SQLSMALLINT handleType, SQLHANDLE handle);

    int m_databaseType = DBTYPE_UNKNOWN;
    COdbcEnv m_env;
    COdbcDbc m_dbc;
    long m_rowLimit = 0;
    unsigned m_generation = 0;
    CSqlTranslator m_translator;
    CStatementCache m_statements;  // its handles go before the connection's
    // After the cache: the query gives its prepared statement back to it when it goes.
    std::unique_ptr<CODBCQuery> m_statementQuery;

    // The transaction the guards share (CDbTransaction): how many guards are open, whether its
    // reads see one snapshot, whether a nested one ended without committing, and what waits for
    // the commit.
    friend class CDbTransaction;
    int m_transactionDepth = 0;
    bool m_transactionSnapshot = false;
    bool m_transactionFailed = false;
    std::vector<std::function<void()>> m_afterCommit;
};

// A read-only view of the whole database as it stood when the object was made, kept until it
// ends, while other connections go on writing: a deferred read transaction on SQLite (its
// write-ahead log keeps the old pages), a repeatable-read transaction on PostgreSQL. The
// connection runs nothing but reads meanwhile. Throws ODBCError_t kErrDbStatement when it cannot
// begin.
class CDbSnapshot {
public:
    explicit CDbSnapshot(CODBCConn& connection);
    ~CDbSnapshot();
    CDbSnapshot(const CDbSnapshot&) = delete;
    CDbSnapshot& operator=(const CDbSnapshot&) = delete;

private:
    // Runs a text unchanged: these statements are no SQL Server texts the translator knows.
    void RunRaw(const char* sql);
    CODBCConn& m_connection;
};

// Runs a text as it is (a setting of the connection's session, no SQL the translator knows),
// reading any rows to their end. Throws ODBCError_t kErrDbStatement.
void RunSessionText(CODBCConn& connection, const char* sql);

// Fills `error` from the first diagnostic record of `handle` (zero-filled when there is none)
// and sets its code.
void FillODBCError(ODBCError_t& error, int code, SQLSMALLINT handleType, SQLHANDLE handle);
// An error with a fixed message, no SQLSTATE and no native error.
ODBCError_t MakeODBCError(int code, const char* message);
