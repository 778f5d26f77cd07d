// CODBCQuery: one reusable statement handle with binding by running number, execution through
// the dialect translator, fetches, long-data reads and the identity of inserted rows.
#include "db/ODBCQuery.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/Utf8.h"

namespace {

// A filled buffer whose last character lacks bytes ends before that character.
void DropCutCharacter(char* text, size_t size) {
    // A buffer of 8 bytes holding 7 bytes of text counts as filled and may have been cut; one
    // holding 5 was not and stays as it is. strnlen stops at the size, so a missing terminator is
    // never read past, and such a buffer is left alone too.
    const size_t length = strnlen(text, size);
    if (length + 1 == size) text[Utf8WholeLength({text, length})] = '\0';
}
constexpr const char* kNoScrollMessage =
    "Error -- Scrollable cursors must be enabled to call FetchScroll\n";
}  // namespace

// The connection is borrowed, so the destructor leaves it open. It must outlive the query, because
// Close still reads its generation and gives the prepared statement back to it.
CODBCQuery::CODBCQuery(CODBCConn* connection) : m_connection(connection) {}

// Opens a connection of its own from the configuration store. Running out of memory is turned into
// ODBCError_t, so callers catch the same type as for a refused connection.
CODBCQuery::CODBCQuery() {
    CODBCConn* connection = new (std::nothrow) CODBCConn();
    if (!connection) throw MakeODBCError(kErrDbHandle, "");
    try {
        connection->Connect();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the connection has to be deleted
        // here.
        delete connection;
        throw;
    }
    m_connection = connection;
    m_ownsConnection = true;
}

// No exception may leave a destructor, so failures of Close are swallowed. An owned connection
// goes last, after the statement handles that belong to it.
CODBCQuery::~CODBCQuery() {
    try {
        Close();
    } catch (...) {
    }
    if (m_ownsConnection) delete m_connection;
}

// Always throws. Without a handle it falls back to the active one, and with no active statement to
// the connection's diagnostics, so the error carries the most specific record there is.
void CODBCQuery::Fail(int code, SQLHSTMT handle) {
    ODBCError_t error;
    if (!handle) handle = Active();
    if (handle) {
        FillODBCError(error, code, SQL_HANDLE_STMT, handle);
    } else {
        error.m_code = code;
        m_connection->GetDiagnostics(error);
    }
    throw error;
}

// Statements die with their connection: after a disconnect the old handles are forgotten.
void CODBCQuery::DropStaleHandles() {
    // The connected flag alone is not enough: after a disconnect and a new Connect the connection
    // is up again, but the handles belong to the earlier generation.
    if (m_generation != m_connection->Generation() || !m_connection->IsConnected()) {
        m_stmt.Release();
        m_side.Release();
        if (m_prepared) m_prepared->handle.Release();
        m_prepared.reset();
        m_active = nullptr;
        m_stmtState = CStatementState();
        // The bindings go with the handles, so after a reconnect the caller binds from number 1
        // again.
        m_params.clear();
        m_columns.clear();
        m_nextParam = 1;
        m_nextColumn = 1;
        m_scrollable = false;
        m_timeoutSet = false;
        m_rowArraySize = 1;
        m_bindType = 0;
        m_longColumns.clear();
        m_longParams.clear();
    }
}

// Starts a new statement: the first use allocates the handle, later ones close the running result
// and drop every binding. Numbering of parameters and columns begins at 1 again.
void CODBCQuery::Initialize(int rowArraySize, int bindType) {
    if (rowArraySize < 1) rowArraySize = 1;
    // The stale check comes before the choice below, so a handle lost with its connection leads to
    // a new allocation and not to a Reset on a dead handle.
    if (m_stmt) DropStaleHandles();
    if (m_stmt) {
        Reset(true);
    } else {
        if (!m_connection->IsConnected()) m_connection->Connect();
        // Noted after Connect, as connecting may itself disconnect first and so change the
        // generation.
        m_generation = m_connection->Generation();
        if (!SQL_SUCCEEDED(m_stmt.Allocate(m_connection->GetHandle()))) {
            ODBCError_t error;
            error.m_code = kErrDbHandle;
            m_connection->GetDiagnostics(error);
            throw error;
        }
        m_stmtState = CStatementState();
        m_nextParam = 1;
        m_nextColumn = 1;
        m_rowsFetched = 0;
    }
    // Applied to the handle that runs the next text.
    m_rowArraySize = rowArraySize;
    m_bindType = bindType;
    // A scrollable cursor lasts for one statement. The type is put back only now, after Reset has
    // closed the cursor, since ODBC refuses to change it while a cursor is open.
    if (m_scrollable) {
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(m_stmt.Get(), SQL_ATTR_CURSOR_TYPE,
                                          reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY),
                                          0)))
            Fail(kErrDbStatementOption, m_stmt.Get());
        m_scrollable = false;
    }
    m_atEnd = false;
    // -2 means that no count is saved and GetRowCount must ask the driver; -1 cannot serve for
    // this because it is a count callers may be given.
    m_savedRowCount = -2;
}

// Lets callers bind or execute without calling Initialize. A live statement keeps its bindings and
// row array size; only a missing or stale one is set up, for single rows.
void CODBCQuery::EnsureStatement() {
    if (m_stmt) DropStaleHandles();
    if (!m_stmt) Initialize(1, 0);
}

// Only notes the binding. Which handle runs the text is known once Execute has translated it, so
// ApplyTo does the real binding then. The list keeps addresses: value and indicator must stay
// alive and in place until the text has run.
void CODBCQuery::BindParameter(SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize,
                               SQLSMALLINT decimalDigits, SQLPOINTER value, SQLLEN bufferLength,
                               SQLLEN* indicator) {
    EnsureStatement();
    m_params.push_back({cType, sqlType, columnSize, decimalDigits, value, bufferLength, indicator});
    ++m_nextParam;
}

void CODBCQuery::BindColumn(SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLength,
                            SQLLEN* indicator) {
    EnsureStatement();
    m_columns.push_back({cType, buffer, bufferLength, indicator});
    // A column bound after Execute belongs to the result already running.
    if (m_active) {
        // ApplyTo has already run for this result, so the driver is told directly, under the
        // number the column has in the list. Marking the state lets the next run unbind it.
        if (!SQL_SUCCEEDED(
                SQLBindCol(m_active, m_nextColumn, cType, buffer, bufferLength, indicator)))
            Fail(kErrDbStatement);
        (m_prepared && m_active == m_prepared->handle.Get() ? m_prepared->state : m_stmtState)
            .columnsBound = true;
    }
    // Ends one past the last bound column, which is where AfterFetch lets GetData begin.
    ++m_nextColumn;
}

// Brings a handle to the settings and bindings of this query. A cached prepared handle may arrive
// with those of an earlier user, so its state records what the driver was last told, and only
// differences are sent. Each field changes after the driver has accepted the value, so a failure
// leaves the record true.
void CODBCQuery::ApplyTo(SQLHSTMT handle, CStatementState& state) {
    auto set = [&](SQLINTEGER attribute, SQLPOINTER value) {
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(handle, attribute, value, 0)))
            Fail(kErrDbStatementOption, handle);
    };
    if (state.rowArraySize != m_rowArraySize) {
        set(SQL_ATTR_ROW_ARRAY_SIZE,
            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_rowArraySize)));
        state.rowArraySize = m_rowArraySize;
    }
    // With one row per fetch neither the distance between rows nor the fetched count is used, so
    // older values may stay on the handle.
    if (m_rowArraySize > 1) {
        if (state.bindType != m_bindType) {
            set(SQL_ATTR_ROW_BIND_TYPE,
                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_bindType)));
            state.bindType = m_bindType;
        }
        if (state.rowsFetched != &m_rowsFetched) {
            set(SQL_ATTR_ROWS_FETCHED_PTR, &m_rowsFetched);
            state.rowsFetched = &m_rowsFetched;
        }
    }
    // "SET ROWCOUNT" holds for the connection, so every statement applies its current value.
    const long limit = m_connection->GetRowLimit();
    if (state.maxRows != limit) {
        set(SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(limit)));
        state.maxRows = limit;
    }
    // Earlier bindings are removed before the new ones are made. If the last run bound three
    // parameters and this one binds one, numbers 2 and 3 would otherwise still point at the
    // earlier caller's variables.
    if (state.paramsBound) {
        if (!SQL_SUCCEEDED(SQLFreeStmt(handle, SQL_RESET_PARAMS))) Fail(kErrDbFree, handle);
        state.paramsBound = false;
    }
    if (state.columnsBound) {
        if (!SQL_SUCCEEDED(SQLFreeStmt(handle, SQL_UNBIND))) Fail(kErrDbFree, handle);
        state.columnsBound = false;
    }
    SQLUSMALLINT number = 1;
    for (const ParamBinding& p : m_params) {
        if (!SQL_SUCCEEDED(SQLBindParameter(handle, number++, SQL_PARAM_INPUT, p.cType, p.sqlType,
                                            p.columnSize, p.decimalDigits, p.value, p.bufferLength,
                                            p.indicator)))
            Fail(kErrDbStatement, handle);
        // Set after each binding and not after the loop: if the second one fails, the next run
        // still knows that the first must be reset.
        state.paramsBound = true;
    }
    number = 1;
    for (const ColumnBinding& c : m_columns) {
        if (!SQL_SUCCEEDED(
                SQLBindCol(handle, number++, c.cType, c.buffer, c.bufferLength, c.indicator)))
            Fail(kErrDbStatement, handle);
        state.columnsBound = true;
    }
}

// Leaves in m_prepared a statement ready to run this text: the one already held, else one from the
// connection's cache, else a newly prepared one. The match is on the exact translated text.
void CODBCQuery::TakePrepared(const std::string& text) {
    if (m_prepared && m_prepared->text == text) {
        // The same text again without Initialize: only the last run's cursor goes.
        if (!SQL_SUCCEEDED(SQLFreeStmt(m_prepared->handle.Get(), SQL_CLOSE)))
            Fail(kErrDbFree, m_prepared->handle.Get());
        return;
    }
    GiveBackPrepared();
    m_prepared = m_connection->Statements().Take(text);
    if (m_prepared) return;
    auto fresh = std::make_unique<CPreparedStatement>();
    fresh->text = text;
    // Lets GiveBackPrepared tell later whether the handle still belongs to the connection as it is
    // then.
    fresh->generation = m_connection->Generation();
    if (!SQL_SUCCEEDED(fresh->handle.Allocate(m_connection->GetHandle()))) {
        ODBCError_t error;
        error.m_code = kErrDbHandle;
        m_connection->GetDiagnostics(error);
        throw error;
    }
    if (!SQL_SUCCEEDED(SQLPrepare(fresh->handle.Get(),
                                  reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                                  SQL_NTS)))
        Fail(kErrDbStatement, fresh->handle.Get());
    // Stored only once the preparation has succeeded. Until then the local pointer owns the
    // handle, so a failure frees it and nothing half made reaches the cache.
    m_prepared = std::move(fresh);
}

void CODBCQuery::GiveBackPrepared() {
    if (!m_prepared) return;
    // Taken out of the member first, so that every early return below destroys the statement and
    // leaves m_prepared empty.
    std::unique_ptr<CPreparedStatement> statement = std::move(m_prepared);
    SQLHSTMT handle = statement->handle.Get();
    // The cached handle may soon run for another query, so this one must no longer fetch from it.
    if (m_active == handle) m_active = nullptr;
    if (statement->generation != m_connection->Generation() || !m_connection->IsConnected()) {
        // The disconnect has already ended this handle; it is forgotten, so that destroying the
        // statement does not free it a second time.
        statement->handle.Release();
        return;
    }
    // A handle that cannot be closed cleanly is freed instead of kept.
    if (!SQL_SUCCEEDED(SQLFreeStmt(handle, SQL_CLOSE))) return;
    // The rows-fetched field is this statement's member: the next user must not write into it.
    if (statement->state.rowsFetched) {
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(handle, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0))) return;
        statement->state.rowsFetched = nullptr;
    }
    // Parameter and column bindings may still be on the handle. The state travels with it, and
    // ApplyTo clears them before the next run.
    m_connection->Statements().Give(std::move(statement));
}

// Keeps the address, not the value: a variable changed between two runs is sent with its new
// value, and a temporary must not be passed.
void CODBCQuery::BindParam(const int32_t& value) {
    BindParameter(SQL_C_LONG, SQL_INTEGER, 10, 0, const_cast<int32_t*>(&value), 0, nullptr);
}

void CODBCQuery::BindParam(const long& value) {
    // SQL_C_LONG is 32 bits wide; a 64-bit long goes through a 32-bit copy made at Execute.
    // The copy lives in a list that initialising the statement clears, so that comes first.
    EnsureStatement();
    // Each copy is allocated on its own because its address is bound: a growing vector would move
    // elements stored directly in it. The source address is kept too, so that Execute can refresh
    // the copy.
    m_longParams.push_back(
        std::make_unique<LongParam>(LongParam{static_cast<int32_t>(value), &value}));
    BindParameter(SQL_C_LONG, SQL_INTEGER, 10, 0, &m_longParams.back()->value, 0, nullptr);
}

// Bits and tiny integers both come as unsigned char, so the method's name, and not overloading,
// selects the SQL type.
void CODBCQuery::BindParamBit(const unsigned char& value) {
    BindParameter(SQL_C_BIT, SQL_BIT, 1, 0, const_cast<unsigned char*>(&value), 0, nullptr);
}

void CODBCQuery::BindParamTinyInt(const unsigned char& value) {
    BindParameter(SQL_C_UTINYINT, SQL_TINYINT, 3, 0, const_cast<unsigned char*>(&value), 0,
                  nullptr);
}

// With no indicator ODBC reads the text up to its terminator, so its length is found when the
// statement runs.
void CODBCQuery::BindParam(const char* text) {
    BindParameter(SQL_C_CHAR, SQL_VARCHAR, 256, 0, const_cast<char*>(text), 0, nullptr);
}

void CODBCQuery::BindParamBit(const bool& value) {
    static_assert(sizeof(bool) == 1, "a bit parameter is read as one byte");
    BindParameter(SQL_C_BIT, SQL_BIT, 1, 0, const_cast<bool*>(&value), 0, nullptr);
}

// The string must be neither changed nor destroyed before Execute, as its inner pointer is bound.
// An empty text declares size 1, since 0 is no valid length for a varchar.
void CODBCQuery::BindParam(const std::string& text) {
    BindParameter(SQL_C_CHAR, SQL_VARCHAR, text.empty() ? 1 : text.size(), 0,
                  const_cast<char*>(text.c_str()), 0, nullptr);
}

void CODBCQuery::BindParam(const std::optional<TIMESTAMP_STRUCT>& value) {
    // The driver only reads these; they stand for every NULL date bound.
    static const TIMESTAMP_STRUCT kNoDate{};
    static SQLLEN nullIndicator = SQL_NULL_DATA;
    const bool none = !value || (value->year == 0 && value->month == 0 && value->day == 0);
    BindParam(none ? kNoDate : *value, none ? &nullIndicator : nullptr);
}

// The length is measured now to declare the column size, so the text must not be null and should
// have its final content already.
void CODBCQuery::BindParamLongText(const char* text) {
    const size_t length = std::strlen(text);
    BindParameter(SQL_C_CHAR, SQL_LONGVARCHAR, length ? length : 1, 0, const_cast<char*>(text), 0,
                  nullptr);
}

// 23 is the width of a timestamp with three decimals: 19 characters for "yyyy-mm-dd hh:mm:ss", the
// point and 3 digits.
void CODBCQuery::BindParam(const TIMESTAMP_STRUCT& value, SQLLEN* indicator) {
    // Milliseconds, as the columns keep them: a time read from the database and written back
    // (or compared) must not lose its fraction on the way.
    BindParameter(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3,
                  const_cast<TIMESTAMP_STRUCT*>(&value), sizeof(TIMESTAMP_STRUCT), indicator);
}

void CODBCQuery::BindCol(int32_t& value, SQLLEN* indicator) {
    BindColumn(SQL_C_LONG, &value, sizeof(value), indicator);
}

void CODBCQuery::BindCol(long& value, SQLLEN* indicator) {
    EnsureStatement();
    // The driver writes 32 bits, which would fill only half of a 64-bit long. It writes into this
    // shadow, and AfterFetch widens the value into the caller's variable.
    m_longColumns.push_back(std::make_unique<LongShadow>(LongShadow{0, &value, indicator}));
    BindColumn(SQL_C_LONG, &m_longColumns.back()->value, sizeof(int32_t), indicator);
}

void CODBCQuery::BindColBit(unsigned char& value, SQLLEN* indicator) {
    BindColumn(SQL_C_BIT, &value, 1, indicator);
}

void CODBCQuery::BindColTinyInt(unsigned char& value, SQLLEN* indicator) {
    BindColumn(SQL_C_UTINYINT, &value, 1, indicator);
}

// The size counts the terminator. AfterFetch uses it again to tell whether a text was cut.
void CODBCQuery::BindCol(char* buffer, SQLLEN size, SQLLEN* indicator) {
    BindColumn(SQL_C_CHAR, buffer, size, indicator);
}

void CODBCQuery::BindCol(TIMESTAMP_STRUCT& value, SQLLEN* indicator) {
    BindColumn(SQL_C_TYPE_TIMESTAMP, &value, sizeof(value), indicator);
}

// Runs the texts that the translation puts before or after the main one. They have a handle of
// their own, so they do not disturb the main statement's cursor or row count.
void CODBCQuery::RunSide(const std::string& sql) {
    if (!m_side && !SQL_SUCCEEDED(m_side.Allocate(m_connection->GetHandle()))) {
        ODBCError_t error;
        error.m_code = kErrDbHandle;
        m_connection->GetDiagnostics(error);
        throw error;
    }
    SQLRETURN rc = SQLExecDirect(
        m_side.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        ODBCError_t error;
        // Read before the handle is closed, because the next ODBC call on it replaces its
        // diagnostics.
        FillODBCError(error, kErrDbStatement, SQL_HANDLE_STMT, m_side.Get());
        SQLFreeStmt(m_side.Get(), SQL_CLOSE);
        throw error;
    }
    SQLFreeStmt(m_side.Get(), SQL_CLOSE);
}

// Translates the text, runs its preliminary texts, the main one and then its follow-ups. Returns
// 0, or SQL_NO_DATA when a write touched no row; every other failure is thrown.
int CODBCQuery::Execute(const char* sql) {
    EnsureStatement();
    const TranslatedSql& translated = m_connection->Translator().Translate(sql);
    if (!translated.error.empty()) throw MakeODBCError(kErrDbStatement, translated.error.c_str());
    // A negative value means that the text sets no limit; 0 is a real setting and removes it. It
    // is stored before the main text runs, so the choice of handle and ApplyTo see the new value.
    if (translated.rowLimit >= 0) m_connection->SetRowLimit(translated.rowLimit);
    for (const std::string& text : translated.before) RunSide(text);

    int result = 0;
    m_savedRowCount = -2;
    // A text may translate to no main statement at all. Then no result is active, and a following
    // Fetch fails instead of reading an earlier result.
    if (translated.main.empty()) {
        GiveBackPrepared();
        m_active = nullptr;
    } else {
        // Scrollable cursors and time-outs are set on the statement's own handle before the
        // text runs, so those texts run there; so do texts under a row limit, which the SQLite
        // driver does not count afresh when a prepared statement runs again.
        const bool prepared = translated.reusable && !m_scrollable && !m_timeoutSet &&
                              m_connection->GetRowLimit() == 0;
        SQLHSTMT handle = m_stmt.Get();
        CStatementState* state = &m_stmtState;
        if (prepared) {
            TakePrepared(translated.main);
            handle = m_prepared->handle.Get();
            state = &m_prepared->state;
        } else {
            GiveBackPrepared();
        }
        m_active = handle;
        ApplyTo(handle, *state);
        // The caller may have changed its variables since binding them or since the last run, so
        // the 32-bit copies are refreshed just before the driver reads them.
        for (const auto& param : m_longParams) param->value = static_cast<int32_t>(*param->source);
        SQLRETURN rc =
            prepared ? SQLExecute(handle)
                     : SQLExecDirect(
                           handle,
                           reinterpret_cast<SQLCHAR*>(const_cast<char*>(translated.main.c_str())),
                           SQL_NTS);
        if (rc == SQL_NO_DATA) {
            result = SQL_NO_DATA;
        } else if (!SQL_SUCCEEDED(rc)) {
            ODBCError_t error;
            // Copies the diagnostics out while the handle exists; dropping the prepared statement
            // below frees it.
            FillODBCError(error, kErrDbStatement, SQL_HANDLE_STMT, handle);
            // A handle that failed is not kept: the next run prepares the text afresh.
            if (prepared) {
                m_prepared.reset();
                m_active = nullptr;
            }
            throw error;
        } else if (translated.isWrite) {
            // Not every driver reports SQL_NO_DATA for an UPDATE or DELETE that touched nothing.
            SQLLEN rows = -1;
            if (SQL_SUCCEEDED(SQLRowCount(handle, &rows)) && rows == 0) result = SQL_NO_DATA;
        }
        // SQL Server reports -1 rows for a query; callers rely on it never being 0.
        if (translated.isQuery && m_connection->GetDialect() != SqlDialect::PassThrough)
            m_savedRowCount = -1;
        if (!translated.after.empty()) {
            // Saved before the follow-up texts run, so GetRowCount answers for the main statement.
            SQLLEN rows = -1;
            if (SQL_SUCCEEDED(SQLRowCount(handle, &rows))) m_savedRowCount = rows;
        }
    }
    for (const std::string& text : translated.after) RunSide(text);
    m_atEnd = false;
    return result;
}

void CODBCQuery::AfterFetch() {
    // With two columns bound, the next number is 3, so GetData reads column 3 first and then 4.
    // Each fetched row starts there again.
    m_dataColumn = m_nextColumn;
    for (const auto& column : m_longColumns) {
        // A NULL leaves the caller's variable as it was; only the indicator tells.
        if (!column->indicator || *column->indicator != SQL_NULL_DATA)
            *column->target = column->value;
    }
    // A text longer than its buffer arrives cut at a byte, possibly inside a character: the
    // broken character is dropped, as half of one would make the page's XML unreadable.
    const SQLULEN rows = m_rowArraySize > 1 ? m_rowsFetched : 1;
    for (const ColumnBinding& c : m_columns) {
        if (c.cType != SQL_C_CHAR || c.bufferLength < 2) continue;
        // Bound by row, the bind type is the size of the caller's row structure; bound by column,
        // the texts lie one buffer length apart. For row 2 that is 128 bytes in with 64-byte
        // structures, or 40 with plain 20-byte buffers. Only fetched rows are visited.
        const SQLLEN stride = m_rowArraySize > 1 && m_bindType > 0 ? m_bindType : c.bufferLength;
        for (SQLULEN row = 0; row < rows; ++row)
            DropCutCharacter(static_cast<char*>(c.buffer) + row * stride,
                             static_cast<size_t>(c.bufferLength));
    }
}

// Returns 0 for data and 1 at the end. With a row array one call fills several rows, and
// m_rowsFetched tells how many.
int CODBCQuery::Fetch() {
    if (!Active()) Fail(kErrDbStatement);
    // Once the end is reached, further calls answer from the flag and do not ask the driver again.
    if (m_atEnd) {
        m_rowsFetched = 0;
        return 1;
    }
    SQLRETURN rc = SQLFetch(Active());
    if (rc == SQL_NO_DATA) {
        m_rowsFetched = 0;
        m_atEnd = true;
        return 1;
    }
    if (!SQL_SUCCEEDED(rc)) Fail(kErrDbStatement);
    AfterFetch();
    return 0;
}

// Needs EnableScrollableCursor before Execute. Unlike Fetch it does not mark the end when no row
// is found, since another orientation may still reach rows.
int CODBCQuery::FetchScroll(SQLSMALLINT orientation, SQLLEN offset) {
    if (!m_scrollable) {
        m_rowsFetched = 0;
        throw MakeODBCError(kErrDbStatement, kNoScrollMessage);
    }
    SQLRETURN rc = SQLFetchScroll(Active(), orientation, offset);
    if (rc == SQL_NO_DATA) {
        m_rowsFetched = 0;
        return 1;
    }
    if (!SQL_SUCCEEDED(rc)) Fail(kErrDbStatement);
    m_atEnd = false;
    AfterFetch();
    return 0;
}

// Reads the next unbound column whole, whatever its length. The buffer belongs to the caller and
// is replaced when too small, so it must be null or come from malloc or calloc. It can be reused
// for further values, with its size kept in allocated.
void CODBCQuery::GetData(SQLSMALLINT cType, char** buffer, int* allocated, SQLLEN* indicator) {
    SQLHSTMT handle = Active();
    if (!handle) Fail(kErrDbLongData);
    if (!*buffer) {
        *buffer = static_cast<char*>(std::calloc(1024, 1));
        if (!*buffer) throw MakeODBCError(kErrDbLongData, "Out of memory");
        *allocated = 1024;
    }
    // Character data ends in a terminator that the next piece overwrites.
    const SQLLEN terminator = (cType == SQL_C_CHAR) ? 1 : 0;
    SQLRETURN rc = SQLGetData(handle, m_dataColumn, cType, *buffer, *allocated, indicator);
    if (!SQL_SUCCEEDED(rc)) Fail(kErrDbLongData);
    // The driver's warning may have other causes, so the loop goes on only if the indicator shows
    // that data is missing.
    while (rc == SQL_SUCCESS_WITH_INFO && *indicator != SQL_NULL_DATA &&
           (*indicator == SQL_NO_TOTAL || *indicator > *allocated - terminator)) {
        // The next piece starts on the terminator. For 3000 characters and a 1024-byte buffer,
        // 1023 are held; the new size is 3001 and the second read gets 1978 bytes, 1977 characters
        // and the terminator.
        const SQLLEN held = *allocated - terminator;
        SQLLEN newSize;
        SQLLEN readLength;
        if (*indicator == SQL_NO_TOTAL) {
            // With an unknown total the buffer grows step by step: 1023 characters held plus a
            // read of 1025 bytes fill exactly the new 2048.
            newSize = *allocated + 1024;
            readLength = 1024 + terminator;
        } else {
            // The indicator holds the total length still unread plus what this call held.
            newSize = *indicator + terminator;
            readLength = newSize - held;
        }
        char* grown = static_cast<char*>(std::calloc(static_cast<size_t>(newSize), 1));
        // The old buffer has not been touched yet, so the caller still holds a valid one after
        // this error.
        if (!grown) throw MakeODBCError(kErrDbLongData, "Out of memory");
        std::memcpy(grown, *buffer, static_cast<size_t>(*allocated));
        std::free(*buffer);
        *buffer = grown;
        *allocated = static_cast<int>(newSize);
        rc = SQLGetData(handle, m_dataColumn, cType, *buffer + held, readLength, indicator);
        if (!SQL_SUCCEEDED(rc)) Fail(kErrDbLongData);
        // Each call reports only what was left before it. Adding the part already held gives the
        // full length again, 1977 + 1023 = 3000; the negative marker for an unknown total stays as
        // it is.
        if (*indicator >= 0) *indicator += held;
    }
    ++m_dataColumn;
}

// Ends the running result. Without unbind the noted bindings stay, so the next Execute applies
// them again; with it, both lists are emptied.
void CODBCQuery::Reset(bool unbind) {
    if (!m_stmt && !m_prepared) return;
    m_rowsFetched = 0;
    m_atEnd = false;
    m_savedRowCount = -2;
    GiveBackPrepared();
    m_active = nullptr;
    if (m_stmt) {
        SQLHSTMT stmt = m_stmt.Get();
        if (!SQL_SUCCEEDED(SQLFreeStmt(stmt, SQL_CLOSE))) Fail(kErrDbFree, stmt);
        // A time-out holds for one statement; 0 means waiting without limit. Clearing the flag
        // also lets later texts run prepared again.
        if (m_timeoutSet) {
            if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, 0, 0)))
                Fail(kErrDbOption, stmt);
            m_timeoutSet = false;
        }
        if (unbind && m_stmtState.columnsBound) {
            if (!SQL_SUCCEEDED(SQLFreeStmt(stmt, SQL_UNBIND))) Fail(kErrDbFree, stmt);
            m_stmtState.columnsBound = false;
        }
        if (unbind && m_stmtState.paramsBound) {
            if (!SQL_SUCCEEDED(SQLFreeStmt(stmt, SQL_RESET_PARAMS))) Fail(kErrDbFree, stmt);
            m_stmtState.paramsBound = false;
        }
    }
    // The lists are emptied after the statement's own handle is unbound, because its bindings
    // point into the copies made for long values.
    if (unbind) {
        m_params.clear();
        m_columns.clear();
        m_nextColumn = 1;
        m_nextParam = 1;
        m_longColumns.clear();
        m_longParams.clear();
    }
}

// A count saved by Execute wins, including the -1 for queries; only without one is the driver
// asked about the active statement.
SQLLEN CODBCQuery::GetRowCount() {
    if (m_savedRowCount != -2) return m_savedRowCount;
    if (!Active()) Fail(kErrDbRowCount);
    SQLLEN rows = 0;
    if (!SQL_SUCCEEDED(SQLRowCount(Active(), &rows))) Fail(kErrDbRowCount);
    return rows;
}

void CODBCQuery::EnableScrollableCursor() {
    EnsureStatement();
    // Only a plain success counts: a driver that substitutes another cursor type fails here.
    if (SQLSetStmtAttr(m_stmt.Get(), SQL_ATTR_CURSOR_TYPE,
                       reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0) != SQL_SUCCESS)
        Fail(kErrDbStatementOption, m_stmt.Get());
    // Makes Execute run on the statement's own handle, where the cursor type was set. It holds
    // until the next Initialize, so this call belongs between Initialize and Execute.
    m_scrollable = true;
}

// Call it after Initialize, which clears the time-out through Reset, and before Execute.
void CODBCQuery::SetQueryTimeout(int seconds) {
    EnsureStatement();
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(m_stmt.Get(), SQL_ATTR_QUERY_TIMEOUT,
                                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)),
                                      0)))
        Fail(kErrDbOption, m_stmt.Get());
    m_timeoutSet = true;
}

// Uses this same statement, so the current result and bindings are given up. The text goes through
// the translator like any other, and finding no row is an error.
int CODBCQuery::GetLastInsertID() {
    Initialize(1, 0);
    int32_t id = 0;
    BindColumn(SQL_C_LONG, &id, sizeof(id), nullptr);
    Execute("SELECT @@identity");
    if (Fetch() != 0) Fail(kErrDbStatement);
    return id;
}

void CODBCQuery::Close() {
    // Comes first, so that the frees below never reach handles that ended with their connection.
    if (m_connection) DropStaleHandles();
    if (m_connection) GiveBackPrepared();
    m_prepared.reset();
    m_active = nullptr;
    m_side.Free();
    // The connection stays open: the next binding or Initialize allocates a new handle on it.
    m_stmt.Free();
    m_stmtState = CStatementState();
    m_params.clear();
    m_columns.clear();
    m_nextParam = 1;
    m_nextColumn = 1;
    m_rowsFetched = 0;
    m_scrollable = false;
    m_timeoutSet = false;
    m_rowArraySize = 1;
    m_bindType = 0;
    m_atEnd = false;
    m_longColumns.clear();
    m_longParams.clear();
}

CDbTransaction::CDbTransaction(CODBCQuery& query, TransactionReads reads)
    : m_query(query), m_db(*query.GetConnection()) {
    const bool snapshot = reads == TransactionReads::Snapshot;
    // Only the outermost guard sends a BEGIN; nested ones join its transaction. One without a
    // snapshot may join one that has it, but not the reverse, since the transaction's earlier
    // reads did not share one view.
    if (m_db.m_transactionDepth > 0) {
        if (snapshot && !m_db.m_transactionSnapshot)
            throw MakeODBCError(kErrDbStatement,
                                "A transaction that reads one snapshot cannot join one that "
                                "does not.");
    } else {
        m_query.Initialize(1, 0);
        // The isolation goes with the BEGIN: the driver may run each later statement in a
        // savepoint of its own, where it can no longer be set.
        if (snapshot && m_db.GetDialect() == SqlDialect::PostgreSQL)
            RunSessionText(m_db, "BEGIN ISOLATION LEVEL REPEATABLE READ");
        else
            m_query.Execute("BEGIN TRANSACTION");
        // Reached only if the BEGIN succeeded. If it throws, the depth is unchanged and no
        // destructor will try to roll back.
        m_outermost = true;
        m_db.m_transactionSnapshot = snapshot;
        m_db.m_transactionFailed = false;
        m_db.m_afterCommit.clear();
    }
    ++m_db.m_transactionDepth;
}

// Leaving the scope without Commit, as when an exception passes, undoes the work.
CDbTransaction::~CDbTransaction() {
    if (m_open) {
        try {
            Rollback();
        } catch (...) {
            // A lost connection ends the transaction on the server side anyway.
        }
    }
}

void CDbTransaction::Commit() {
    End(true);
}

void CDbTransaction::Rollback() {
    End(false);
}

void CDbTransaction::End(bool commit) {
    if (!m_open) return;
    // Cleared before anything can throw, so that the destructor does not try to end the same
    // transaction again.
    m_open = false;
    --m_db.m_transactionDepth;
    if (!m_outermost) {
        // A nested guard cannot undo its part alone, so it marks the whole. If the inner one of
        // two rolls back, the depth falls from 2 to 1, and the outer Commit then sends a ROLLBACK
        // and throws.
        if (!commit) m_db.m_transactionFailed = true;
        return;
    }
    // Taken out before the database is called: if the transaction is rolled back or the commit
    // throws, the actions vanish with this local list and cannot run after a later commit.
    std::vector<std::function<void()>> afterCommit = std::move(m_db.m_afterCommit);
    m_db.m_afterCommit.clear();
    const bool doomed = m_db.m_transactionFailed;
    m_db.m_transactionFailed = false;

    // Closes any result still open on the query and drops its bindings, so that the closing text
    // runs without parameters.
    m_query.Initialize(1, 0);
    if (!commit || doomed) {
        m_query.Execute("ROLLBACK TRANSACTION");
        // A requested rollback ends quietly; only a caller that asked to commit must learn that
        // nothing was kept.
        if (commit)
            throw MakeODBCError(kErrDbStatement,
                                "Nothing was saved: a step of the change failed and was undone.");
        return;
    }
    try {
        m_query.Execute("COMMIT TRANSACTION");
    } catch (...) {
        // A refused commit may leave the transaction open (SQLite, when busy): end it, so that
        // the connection's next statements do not run inside it.
        try {
            m_query.Initialize(1, 0);
            m_query.Execute("ROLLBACK TRANSACTION");
        } catch (...) {
            // Ended already.
        }
        throw;
    }
    // Run in the order they were added, once the commit has succeeded and the depth is back to 0.
    for (const std::function<void()>& action : afterCommit) action();
}
