// CODBCQuery: the statement every page and record runs its SQL through. Parameters and
// columns are bound by running number; texts are translated to the connected dialect.
//
// Use for one SQL text: Initialize, bind parameters (in the order of the '?' placeholders) and
// columns (in the order of the select list), Execute, Fetch until it returns 1. A statement is
// never unusable: binding, executing or setting a cursor option on a statement that has no live
// handle yet (never initialised, closed, or its connection reconnected since) first initialises
// it as Initialize(1, 0) would, connecting the connection when needed. Initialize is still what
// ends the previous text: without it, bindings and numbers carry on from the last statement.
//
// Queries and row changes run on handles the connection keeps prepared per translated text
// (CStatementCache), so a text is parsed once per connection however often pages run it. The
// bindings are therefore noted when made and handed to the handle that runs the text; binding
// errors surface at Execute, as kErrDbStatement like every other.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/ODBCConn.h"
#include "db/StatementCache.h"

class CODBCQuery {
public:
    // Runs on the caller's connection (not owned).
    explicit CODBCQuery(CODBCConn* connection);
    explicit CODBCQuery(CODBCConn& connection) : CODBCQuery(&connection) {}
    // Creates and connects its own connection from the configuration store.
    CODBCQuery();
    virtual ~CODBCQuery();
    CODBCQuery(const CODBCQuery&) = delete;
    CODBCQuery& operator=(const CODBCQuery&) = delete;

    // Readies the statement for a new text: closes the cursor, clears bindings, parameter and
    // column numbers and the time-out. rowArraySize > 1 with bindType = sizeof(row struct)
    // gives row-wise block fetches.
    void Initialize(int rowArraySize = 1, int bindType = 0);

    // Binds the next parameter (numbered from 1). Failures throw ODBCError_t kErrDbStatement.
    void BindParameter(SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize,
                       SQLSMALLINT decimalDigits, SQLPOINTER value, SQLLEN bufferLength,
                       SQLLEN* indicator);
    // Binds the next result column (numbered from 1). Failures throw ODBCError_t kErrDbStatement.
    void BindColumn(SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLength, SQLLEN* indicator);

    // Typed helpers over BindParameter/BindColumn with the bindings records use. Values must
    // stay valid until Execute; column buffers until the next Initialize.
    void BindParam(const int32_t& value);               // SQL_C_LONG / SQL_INTEGER
    void BindParam(const long& value);                  // sent as a 32-bit integer
    void BindParamBit(const unsigned char& value);      // SQL_C_BIT / SQL_BIT
    void BindParamTinyInt(const unsigned char& value);  // SQL_C_UTINYINT / SQL_TINYINT
    void BindParamBit(const bool& value);               // SQL_C_BIT / SQL_BIT
    void BindParam(const char* text);                   // SQL_VARCHAR, NUL-terminated
    void BindParam(const std::string& text);            // SQL_VARCHAR sized to the text
    void BindParamLongText(const char* text);           // SQL_LONGVARCHAR, NUL-terminated
    void BindParam(const TIMESTAMP_STRUCT& value, SQLLEN* indicator);  // -1 sends NULL
    // No value, or a zero-filled date that nobody set, sends NULL.
    void BindParam(const std::optional<TIMESTAMP_STRUCT>& value);

    void BindCol(int32_t& value, SQLLEN* indicator = nullptr);
    void BindCol(long& value, SQLLEN* indicator = nullptr);  // read as a 32-bit integer
    void BindColBit(unsigned char& value, SQLLEN* indicator = nullptr);
    void BindColTinyInt(unsigned char& value, SQLLEN* indicator = nullptr);
    void BindCol(char* buffer, SQLLEN size, SQLLEN* indicator = nullptr);
    void BindCol(TIMESTAMP_STRUCT& value, SQLLEN* indicator = nullptr);

    // Runs the whole text. Returns 0, or 100 when nothing matched (an UPDATE or DELETE that
    // touched no row). Failures throw ODBCError_t kErrDbStatement.
    int Execute(const char* sql);
    // 0 = a row (or block) fetched, 1 = end of the result (and on every later call).
    int Fetch();
    int FetchScroll(SQLSMALLINT orientation, SQLLEN offset);
    // Reads the next unbound column of the current row completely into a calloc'd buffer that
    // grows as needed (*buffer may be null: a 1024-byte buffer is made). Throws kErrDbLongData.
    void GetData(SQLSMALLINT cType, char** buffer, int* allocated, SQLLEN* indicator);
    void Reset(bool unbind);
    SQLLEN GetRowCount();
    void EnableScrollableCursor();
    void SetQueryTimeout(int seconds);
    // Identity of the last row inserted on this connection; re-initialises the statement.
    int GetLastInsertID();
    void Close();

    SQLULEN GetRowsFetched() const { return m_rowsFetched; }
    CODBCConn* GetConnection() const { return m_connection; }
    // The handle that ran the last text (until the next Initialize), else the statement's own.
    SQLHSTMT GetHandle() const { return Active(); }

private:
    struct LongShadow {
        int32_t value;
        long* target;
        SQLLEN* indicator;
    };

    struct ParamBinding {
        SQLSMALLINT cType, sqlType;
        SQLULEN columnSize;
        SQLSMALLINT decimalDigits;
        SQLPOINTER value;
        SQLLEN bufferLength;
        SQLLEN* indicator;
    };
    struct ColumnBinding {
        SQLSMALLINT cType;
        SQLPOINTER buffer;
        SQLLEN bufferLength;
        SQLLEN* indicator;
    };

    // Diagnostics from `handle` (the active handle when null).
    [[noreturn]] void Fail(int code, SQLHSTMT handle = nullptr);
    // Gives the statement a live handle on its connection, initialising it when it has none.
    void EnsureStatement();
    SQLHSTMT Active() const { return m_active ? m_active : m_stmt.Get(); }
    // Brings a handle's row-array size, rows-fetched field, row limit and bindings in line with
    // this statement's.
    void ApplyTo(SQLHSTMT handle, CStatementState& state);
    // The connection's prepared handle for `text`, prepared now when there is none idle.
    void TakePrepared(const std::string& text);
    // Closes the cursor of the prepared handle in use and gives it back to the connection.
    void GiveBackPrepared();
    void RunSide(const std::string& sql);
    void AfterFetch();
    void DropStaleHandles();

    CODBCConn* m_connection = nullptr;
    bool m_ownsConnection = false;
    bool m_scrollable = false;
    COdbcStmt m_stmt;                                // texts that are not kept prepared run here
    CStatementState m_stmtState;                     // what m_stmt has been given
    std::unique_ptr<CPreparedStatement> m_prepared;  // taken from the connection for the text
    SQLHSTMT m_active = nullptr;                     // the handle the last Execute ran on
    std::vector<ParamBinding> m_params;
    std::vector<ColumnBinding> m_columns;
    SQLUSMALLINT m_nextParam = 1;
    SQLUSMALLINT m_nextColumn = 1;
    SQLULEN m_rowsFetched = 0;
    SQLUSMALLINT m_dataColumn = 1;
    int m_rowArraySize = 1;
    int m_bindType = 0;
    bool m_timeoutSet = false;
    bool m_atEnd = false;
    SQLLEN m_savedRowCount = -2;  // row count of the main statement when side statements ran
    COdbcStmt m_side;             // runs the statements before/after the main one
    unsigned m_generation = 0;    // connection generation the handles were allocated in
    std::vector<std::unique_ptr<LongShadow>> m_longColumns;
    struct LongParam {
        int32_t value;
        const long* source;  // copied into value when the statement runs
    };
    std::vector<std::unique_ptr<LongParam>> m_longParams;
};

// A transaction on the query's connection that rolls back unless committed. The statements
// run on the query, so its bindings are reset by Begin, Commit and the rollback.
//
// Guards nest: one made while another is open on the same connection joins that transaction
// instead of beginning its own. Only the outermost guard begins, commits or rolls back; an inner
// Commit leaves the work to it. An inner guard that ends without committing (a failure on its
// way out) dooms the whole transaction: the outermost Commit then rolls everything back and
// throws, so no part of a failed step is ever committed with the rest. A domain call that writes
// more than one row therefore opens its own guard, whether or not its caller has one.
//
// What the reads of a transaction see: Committed, what was committed when each statement began;
// Snapshot, for work that writes by what it read earlier in the transaction (removes the rows
// whose ids it read), what was committed when the transaction began, and a write to a row that
// another transaction changed since then fails, so that the transaction commits nothing. SQLite
// lets one write transaction in at a time, from its beginning, so that both are the same there; a
// guard that joins an open transaction takes that one's as it is, and must not ask for Snapshot
// inside one that was begun Committed.
enum class TransactionReads { Committed, Snapshot };

class CDbTransaction {
public:
    explicit CDbTransaction(CODBCQuery& query,
                            TransactionReads reads = TransactionReads::Committed);
    // On the statement of typed statements, for pages that run only those.
    explicit CDbTransaction(CODBCConn& db, TransactionReads reads = TransactionReads::Committed)
        : CDbTransaction(db.StatementQuery(), reads) {}
    ~CDbTransaction();
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;
    void Commit();
    void Rollback();

private:
    void End(bool commit);

    CODBCQuery& m_query;
    CODBCConn& m_db;
    bool m_outermost = false;
    bool m_open = true;
};
