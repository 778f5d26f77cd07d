// CODBCConn: reads the database settings, enciphers a plain "DBLogin" once, and opens the
// ODBC connection.
#include "db/ODBCConn.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "db/ODBCQuery.h"
#include "db/SqliteSharedMap.h"
#include "platform/ConfigStore.h"
#include "platform/WinTypes.h"

namespace {

std::atomic<CODBCConn::NoteWriter> g_noteWriter{nullptr};

void WriteNote(const std::string& text) {
    if (CODBCConn::NoteWriter writer = g_noteWriter.load()) writer(text.c_str());
}

// The database settings: values under the product key of the configuration store. The readers
// give false for a missing value or one of the other type.
bool ReadSetting(const char* name, std::string& out) {
    ConfigStore::Value value;
    if (ConfigStore::ReadValue(ORV_PRODUCT_KEY, name, value) != 0 ||
        value.type != ConfigStore::ValueType::String)
        return false;
    out.assign(value.text.c_str());  // a stored text ends at its first zero byte
    return true;
}

bool ReadSetting(const char* name, DWORD& out) {
    ConfigStore::Value value;
    if (ConfigStore::ReadValue(ORV_PRODUCT_KEY, name, value) != 0 ||
        value.type != ConfigStore::ValueType::DWord)
        return false;
    out = value.dword;
    return true;
}

void WriteSetting(const char* name, const std::string& text) {
    ConfigStore::Value value;
    value.text = text;
    ConfigStore::WriteValue(ORV_PRODUCT_KEY, name, value);
}

void WriteSetting(const char* name, DWORD number) {
    ConfigStore::Value value;
    value.type = ConfigStore::ValueType::DWord;
    value.dword = number;
    ConfigStore::WriteValue(ORV_PRODUCT_KEY, name, value);
}

// Texts of the catalogue entries the connection errors carry, for when no catalogue is loaded.
constexpr unsigned kTextLoginMissing = 111;
constexpr unsigned kTextTypeUnsupported = 113;
constexpr const char* kFallbackLoginMissing =
    "The database connection string (DBLogin) could not be read from the configuration.";
constexpr const char* kFallbackTypeUnsupported =
    "The configured database type (DBType) is not supported.";

[[noreturn]] void ThrowNumbered(int code, unsigned textId, const char* fallback) {
    std::string text = fallback;
    try {
        CORVString loaded;
        loaded.LoadString(textId);
        if (!loaded.empty()) text = loaded.str();
    } catch (...) {
        // No text catalogue: the built-in wording stands in.
    }
    throw MakeODBCError(code, text.c_str());
}

// An exclusive lock file in the run folder, shared by every process of the installation.
class CFileLock {
public:
    explicit CFileLock(const std::string& path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~CFileLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

private:
    int m_fd = -1;
};

bool HasKey(const std::string& text, const char* key) {
    // Keys of a connection string compare without case; a key starts the text or follows ';'.
    const size_t keyLength = std::strlen(key);
    for (size_t pos = 0; pos + keyLength <= text.size(); ++pos) {
        if ((pos == 0 || text[pos - 1] == ';') &&
            strncasecmp(text.c_str() + pos, key, keyLength) == 0)
            return true;
    }
    return false;
}

std::string SqliteExtensionPath() {
    std::string path;
    if (ReadSetting("SqliteExtension", path) && !path.empty()) return path;
    // Next to the library this code is linked into.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SqliteExtensionPath), &info) && info.dli_fname) {
        std::filesystem::path candidate =
            std::filesystem::path(info.dli_fname).parent_path() / "orvsqlext.so";
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec)) return candidate.string();
    }
    return {};
}

// A SQLite connection serves one worker for the life of the process: give it a page cache, and
// let it read the database file through the process's one map of it (db/SqliteSharedMap.h), both
// sized by the configuration (megabytes; 0 turns mapping off). The map is address space, not
// memory: its default holds the file of any installation SQLite suits. The journal stays WAL,
// set by the connection string.
constexpr DWORD kDefaultSqliteCacheMB = 32;
constexpr DWORD kDefaultSqliteMmapMB = 65536;

DWORD ConfiguredMegabytes(const char* name, DWORD fallback) {
    DWORD value = fallback;
    if (!ReadSetting(name, value)) value = fallback;
    return value;
}

void ApplySqliteSettings(SQLHDBC dbc) {
    const unsigned long long cacheKB = static_cast<unsigned long long>(ConfiguredMegabytes(
                                           "SqliteCacheMB", kDefaultSqliteCacheMB)) *
                                       1024;
    const unsigned long long mmapBytes =
        static_cast<unsigned long long>(ConfiguredMegabytes("SqliteMmapMB", kDefaultSqliteMmapMB)) *
        1024 * 1024;
    const std::string pragmas[] = {"PRAGMA cache_size=-" + std::to_string(cacheKB),
                                   "PRAGMA mmap_size=" + std::to_string(mmapBytes)};
    COdbcStmt stmt;
    if (!SQL_SUCCEEDED(stmt.Allocate(dbc))) return;
    for (const std::string& pragma : pragmas) {
        // A setting the library refuses leaves its default; the connection still works.
        if (!SQL_SUCCEEDED(SQLExecDirect(
                stmt.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(pragma.c_str())),
                SQL_NTS)))
            WriteNote("CODBCConn::Connect - not applied: " + pragma);
        SQLFreeStmt(stmt.Get(), SQL_CLOSE);
    }
}

// Before the library's first connection in the process, the only time it takes them: SQLite
// keeps process-wide memory statistics behind one mutex that every allocation of every connection
// takes, so the workers' connections queued on it, and nothing here reads them; and the file
// layer with the shared map becomes the default. The driver links the same library.
void PrepareSqliteLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        if (!InstallSqliteSharedMap())
            WriteNote("CODBCConn::Connect - SQLite maps the database for each connection");
    });
}

SqlDialect DialectFromDriver(SQLHDBC dbc) {
    SQLCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof(name), &length)))
        return SqlDialect::PassThrough;
    const std::string dbms(reinterpret_cast<const char*>(name));
    if (strncasecmp(dbms.c_str(), "SQLite", 6) == 0) return SqlDialect::SQLite;
    if (strncasecmp(dbms.c_str(), "PostgreSQL", 10) == 0) return SqlDialect::PostgreSQL;
    return SqlDialect::PassThrough;
}

}  // namespace

CODBCConn::CODBCConn() = default;

CODBCConn::~CODBCConn() {
    if (m_dbc) Disconnect();
}

void CODBCConn::ReadDBSettings(CORVString& connectionString) {
    std::string stored;
    if (!ReadSetting("DBLogin", stored))
        ThrowNumbered(kErrDbNoConnectionString, kTextLoginMissing, kFallbackLoginMissing);
    connectionString = stored;
    connectionString.Decrypt();
    ReadDatabaseType();
}

void CODBCConn::ReadDatabaseType() {
    std::string type;
    ReadSetting("DBType", type);
    m_databaseType = DBTYPE_UNKNOWN;
    if (strcasecmp(type.c_str(), "MSSQL") == 0)
        m_databaseType = DBTYPE_MSSQL;
    else if (strcasecmp(type.c_str(), "SQLITE") == 0)
        m_databaseType = DBTYPE_SQLITE;
    else if (strcasecmp(type.c_str(), "PGSQL") == 0)
        m_databaseType = DBTYPE_PGSQL;
    if (m_databaseType == DBTYPE_UNKNOWN)
        ThrowNumbered(kErrDbType, kTextTypeUnsupported, kFallbackTypeUnsupported);
}

// A "DBLogin" written by hand holds the plain connection string and no "DbUseWIA" exists yet:
// encipher it in place, once, however many threads and processes connect at the same time.
void CODBCConn::UpgradePlainLogin(CORVString& connectionString) {
    CFileLock lock(ConfigStore::RunFolder() + "/ORV_DBLOGIN_UPGRADE.lock");
    DWORD useWIA = 0;
    std::string stored;
    if (ReadSetting("DbUseWIA", useWIA)) {
        // Another thread or process upgraded it while we waited.
        ReadDBSettings(connectionString);
        return;
    }
    if (!ReadSetting("DBLogin", stored))
        ThrowNumbered(kErrDbNoConnectionString, kTextLoginMissing, kFallbackLoginMissing);
    ReadDatabaseType();
    CORVString enciphered(stored);
    enciphered.Encrypt();
    WriteSetting("DBLogin", enciphered.str());
    WriteSetting("DbUseWIA", DWORD{0});
    connectionString = stored;
}

void CODBCConn::Impersonate(const char* user, const char*, const char* domain) {
    // Windows accounts cannot be taken on here: the process's own identity connects.
    std::string text = "CODBCConn::Impersonate: connecting as the process account instead of ";
    if (domain && *domain) text += std::string(domain) + "\\";
    text += user ? user : "";
    WriteNote(text);
}

std::string CODBCConn::CompleteConnectionString(int databaseType, const std::string& text) {
    if (databaseType != DBTYPE_SQLITE) return text;
    std::string out = text;
    auto append = [&out](const std::string& item) {
        if (!out.empty() && out.back() != ';') out += ';';
        out += item + ";";
    };
    if (!HasKey(out, "Timeout=")) append("Timeout=5000");
    if (!HasKey(out, "JournalMode=")) append("JournalMode=WAL");
    if (!HasKey(out, "LoadExt=")) {
        const std::string ext = SqliteExtensionPath();
        if (!ext.empty()) append("LoadExt=" + ext);
    }
    return out;
}

void CODBCConn::Connect(const char* connectionString, const char* user, const char* password,
                        const char* domain) {
    if (m_dbc) Disconnect();

    CORVString text;
    if (connectionString) {
        text = connectionString;
        if (user) Impersonate(user, password, domain);
    } else {
        DWORD useWIA = 0;
        if (!ReadSetting("DbUseWIA", useWIA)) {
            UpgradePlainLogin(text);
            useWIA = 0;
        } else {
            ReadDBSettings(text);
        }
        if (useWIA == 1) {
            std::string runAs;
            CORVString account, domainName;
            if (ReadSetting("RunAsUser", runAs)) {
                account = runAs;
                account.Decrypt();
            }
            if (ReadSetting("RunAsDomain", runAs)) {
                domainName = runAs;
                domainName.Decrypt();
            }
            Impersonate(account.c_str(), nullptr, domainName.c_str());
        }
        text = CompleteConnectionString(m_databaseType, text.str());
    }

    SQLHANDLE env = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(m_env.Allocate(SQL_NULL_HANDLE))) throw MakeODBCError(kErrDbHandle, "");
    env = m_env.Get();
    if (!SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        Fail(kErrDbEnvironment, SQL_HANDLE_ENV, env);
    if (!SQL_SUCCEEDED(m_dbc.Allocate(env))) Fail(kErrDbHandle, SQL_HANDLE_ENV, env);
    // The read-only access-mode hint is left alone: writes share this connection.

    // Also before a connection string of unknown type, which may name a SQLite database.
    PrepareSqliteLibrary();
    SQLCHAR out[1024] = {};
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQLDriverConnect(
        m_dbc.Get(), nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
        static_cast<SQLSMALLINT>(text.size()), out, sizeof(out), &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) Fail(kErrDbConnect, SQL_HANDLE_DBC, m_dbc.Get());
    m_dbc.SetConnected(true);
    m_rowLimit = 0;

    switch (m_databaseType) {
        case DBTYPE_MSSQL:
            m_translator.SetDialect(SqlDialect::PassThrough);
            break;
        case DBTYPE_SQLITE:
            m_translator.SetDialect(SqlDialect::SQLite);
            break;
        case DBTYPE_PGSQL:
            m_translator.SetDialect(SqlDialect::PostgreSQL);
            break;
        default:
            m_translator.SetDialect(DialectFromDriver(m_dbc.Get()));
            break;
    }
    if (m_translator.Dialect() == SqlDialect::SQLite) ApplySqliteSettings(m_dbc.Get());
    // PostgreSQL compiles a statement whose estimated cost is high before running it. A search
    // bounded by its page is estimated as if it read every row it might, and the compiling took
    // 0.65 s where running took 0.1 s; no statement of the help desk runs long enough to gain.
    if (m_translator.Dialect() == SqlDialect::PostgreSQL) RunSessionText(*this, "SET jit = off");
    // LIKE patterns are escaped for the help desk's own database; other connections (the mail
    // server's user table) leave the process-wide form alone.
    if (m_databaseType != DBTYPE_UNKNOWN)
        CORVString::SetDefaultLikeDialect(m_databaseType == DBTYPE_MSSQL
                                              ? CORVString::LikeDialect::Brackets
                                              : CORVString::LikeDialect::BackslashEscape);
}

void CODBCConn::SetNoteWriter(NoteWriter writer) {
    g_noteWriter.store(writer);
}

void CODBCConn::Disconnect() {
    if (m_dbc) ++m_generation;
    m_statementQuery.reset();
    m_statements.Clear();
    m_dbc.Free();
    m_env.Free();
    m_rowLimit = 0;
}

void CODBCConn::AfterCommit(std::function<void()> action) {
    if (m_transactionDepth == 0)
        action();
    else
        m_afterCommit.push_back(std::move(action));
}

CODBCQuery& CODBCConn::StatementQuery() {
    if (!m_statementQuery) m_statementQuery = std::make_unique<CODBCQuery>(this);
    return *m_statementQuery;
}

void CODBCConn::GetDiagnostics(ODBCError_t& error) const {
    const int code = error.m_code;
    if (m_dbc)
        FillODBCError(error, code, SQL_HANDLE_DBC, m_dbc.Get());
    else
        FillODBCError(error, code, SQL_HANDLE_ENV, m_env.Get());
}

void CODBCConn::Fail(int code, SQLSMALLINT handleType, SQLHANDLE handle) {
    ODBCError_t error;
    FillODBCError(error, code, handleType, handle);
    m_dbc.Free();
    m_env.Free();
    throw error;
}

CDbSnapshot::CDbSnapshot(CODBCConn& connection) : m_connection(connection) {
    switch (connection.GetDialect()) {
        case SqlDialect::SQLite:
            // The snapshot is taken by the first read, so one follows at once.
            RunRaw("BEGIN DEFERRED");
            RunRaw("SELECT COUNT(*) FROM sqlite_master");
            break;
        case SqlDialect::PostgreSQL:
            RunRaw("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            break;
        default:
            RunRaw("SET TRANSACTION ISOLATION LEVEL SNAPSHOT BEGIN TRANSACTION");
            break;
    }
}

CDbSnapshot::~CDbSnapshot() {
    try {
        RunRaw(m_connection.GetDialect() == SqlDialect::PassThrough ? "ROLLBACK TRANSACTION"
                                                                    : "ROLLBACK");
    } catch (...) {
        // A lost connection has ended the transaction already.
    }
}

void CDbSnapshot::RunRaw(const char* sql) {
    RunSessionText(m_connection, sql);
}

void RunSessionText(CODBCConn& connection, const char* sql) {
    COdbcStmt stmt;
    if (!SQL_SUCCEEDED(stmt.Allocate(connection.GetHandle()))) {
        ODBCError_t error;
        connection.GetDiagnostics(error);
        error.m_code = kErrDbStatement;
        throw error;
    }
    SQLRETURN rc = SQLExecDirect(stmt.Get(), (SQLCHAR*)sql, SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        ODBCError_t error;
        FillODBCError(error, kErrDbStatement, SQL_HANDLE_STMT, stmt.Get());
        throw error;
    }
    // Read results to their end so that the statement leaves no cursor open.
    while (SQL_SUCCEEDED(SQLFetch(stmt.Get()))) {
    }
}

void CODBCConn::LimitLockWait(int milliseconds) {
    const std::string ms = std::to_string(milliseconds);
    switch (GetDialect()) {
        case SqlDialect::SQLite:
            RunSessionText(*this, ("PRAGMA busy_timeout=" + ms).c_str());
            break;
        case SqlDialect::PostgreSQL:
            RunSessionText(*this, ("SET lock_timeout=" + ms).c_str());
            break;
        default:
            RunSessionText(*this, ("SET LOCK_TIMEOUT " + ms).c_str());
            break;
    }
}

bool CODBCConn::IsLockRefusal(const ODBCError_t& error) const {
    switch (GetDialect()) {
        case SqlDialect::SQLite:
            return error.m_nativeError == SQLITE_BUSY || error.m_nativeError == SQLITE_LOCKED;
        case SqlDialect::PostgreSQL:
            return std::strcmp(error.m_sqlState, "55P03") == 0;  // lock_not_available
        default:
            return error.m_nativeError == 1222;  // lock request time-out
    }
}

void CODBCConn::TruncateLog() {
    if (GetDialect() != SqlDialect::SQLite) return;
    try {
        RunSessionText(*this, "PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const ODBCError_t& e) {
        // A reader that holds the log keeps it; the next checkpoint takes it.
        WriteNote(std::string("CODBCConn::TruncateLog - ") + e.m_message);
    }
}
