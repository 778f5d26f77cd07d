// Throw-away SQLite files and PostgreSQL schemas behind a temporary configuration store.
#include "tests/support/TestDb.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "foundation/Cipher.h"
#include "foundation/Registry.h"

namespace {

// Gives a test its own database, a SQLite file or a PostgreSQL schema, and the configuration that
// leads to it. The constructor points ORV_CONFIG at a store in a temporary folder, writes the key
// file and the encrypted login there, then opens the connection and the query that Exec and Text
// share. The destructor closes both before it drops the schema and restores the old setting.
// ORV_CONFIG belongs to the whole process, so databases alive together must be destroyed in
// reverse order. TicketCountsMismatch works on any query it is given.
std::string BinaryDir() {
    const char* env = std::getenv("ORV_BINARY_DIR");
    return env && *env ? env : ORV_BINARY_DIR;
}
std::string SourceDir() {
    const char* env = std::getenv("ORV_SOURCE_DIR");
    // An empty variable counts as unset, so the compiled-in path applies then too.
    return env && *env ? env : ORV_SOURCE_DIR;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void RunRaw(CODBCConn& conn, const std::string& sql) {
    COdbcStmt stmt;
    if (!SQL_SUCCEEDED(stmt.Allocate(conn.GetHandle()))) throw MakeODBCError(515, "");
    SQLRETURN rc = SQLExecDirect(
        stmt.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    // ODBC reports SQL_NO_DATA for an update or delete that touches no rows, which is no failure.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        ODBCError_t error;
        FillODBCError(error, 513, SQL_HANDLE_STMT, stmt.Get());
        throw error;
    }
    // Drain every result of a multi-statement text so that errors in later ones surface.
    while (true) {
        rc = SQLMoreResults(stmt.Get());
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) {
            ODBCError_t error;
            FillODBCError(error, 513, SQL_HANDLE_STMT, stmt.Get());
            throw error;
        }
    }
}

std::atomic<int> g_counter{0};

}  // namespace

bool CTestDb::PgAvailable() {
    const char* pg = std::getenv("ORV_TEST_PG");
    return pg && *pg;
}

std::vector<CTestDb::Kind> CTestDb::AvailableKinds() {
    std::vector<Kind> kinds{Kind::SQLite};
    if (PgAvailable()) kinds.push_back(Kind::PostgreSQL);
    return kinds;
}

const char* CTestDb::KindName(Kind kind) {
    return kind == Kind::SQLite ? "SQLite" : "PostgreSQL";
}

CTestDb::CTestDb(Kind kind) : m_kind(kind) {
    if (kind == Kind::PostgreSQL && !PgAvailable())
        throw std::runtime_error("ORV_TEST_PG is not set");
    // Together with the process ID this makes the schema name unique among running programs: the
    // second database of process 4711 gets orvt_4711_1.
    const int serial = g_counter++;
    char pattern[] = "/tmp/orv-testdb.XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    m_folder = pattern;

    if (const char* old = std::getenv("ORV_CONFIG")) {
        m_hadConfig = true;
        m_oldConfig = old;
    }
    // Has to come before the first RegWrite call, so that the settings land in the temporary
    // store.
    setenv("ORV_CONFIG", (m_folder + "/tidewell.conf").c_str(), 1);
    const std::string keyFile = m_folder + "/cipher.key";
    CreateCipherKeyFile(keyFile);
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "KeyFile", keyFile.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "SqliteExtension",
                   (BinaryDir() + "/sqlext/orvsqlext.so").c_str());

    if (kind == Kind::SQLite) {
        m_connectionString =
            "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" + m_folder +
            "/helpdesk.sqlite;";
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBType", "SQLITE");
    } else {
        m_schema = "orvt_" + std::to_string(getpid()) + "_" + std::to_string(serial);
        const std::string base = std::getenv("ORV_TEST_PG");
        CODBCConn admin;
        admin.Connect(base.c_str());
        // The extensions live in public so that every test schema sees them; two programs may
        // race to create them.
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                RunRaw(admin, "CREATE EXTENSION IF NOT EXISTS citext SCHEMA public");
                RunRaw(admin, "CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public");
                break;
            } catch (const ODBCError_t&) {
                // The first two failures are retried; the third is passed on.
                if (attempt == 2) throw;
            }
        }
        // An earlier process with the same ID may have left its schema behind.
        RunRaw(admin, "DROP SCHEMA IF EXISTS " + m_schema + " CASCADE");
        RunRaw(admin, "CREATE SCHEMA " + m_schema);
        // Makes the unqualified names in the function script land in the test schema. It holds for
        // this session only, so the connection string below repeats it for later ones.
        RunRaw(admin, "SET search_path TO " + m_schema + ",public");
        RunRaw(admin, ReadFile(SourceDir() + "/sqlext/pg_functions.sql"));
        m_connectionString = base;
        // Without the separator ConnSettings would run into the last value: "DSN=pg" becomes
        // "DSN=pg;ConnSettings={...};".
        if (!m_connectionString.empty() && m_connectionString.back() != ';')
            m_connectionString += ';';
        m_connectionString += "ConnSettings={SET search_path TO " + m_schema + ",public};";
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBType", "PGSQL");
    }
    CORVString login(m_connectionString);
    login.Encrypt();
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", login.c_str());
    RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DbUseWIA", 0);

    m_conn = std::make_unique<CODBCConn>();
    m_conn->Connect();
    m_query = std::make_unique<CODBCQuery>(m_conn.get());
    m_query->Initialize(1, 0);
}

CTestDb::~CTestDb() {
    // The query was built on a plain pointer to the connection, so it goes first. Both are closed
    // before the drop, which could otherwise wait for their locks.
    m_query.reset();
    m_conn.reset();
    if (!m_schema.empty()) {
        // An exception leaving a destructor would end the test program, so a failed drop is
        // ignored.
        try {
            CODBCConn admin;
            admin.Connect(std::getenv("ORV_TEST_PG"));
            RunRaw(admin, "DROP SCHEMA IF EXISTS " + m_schema + " CASCADE");
        } catch (...) {
        }
    }
    if (m_hadConfig)
        setenv("ORV_CONFIG", m_oldConfig.c_str(), 1);
    else
        unsetenv("ORV_CONFIG");
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

int CTestDb::Exec(const char* sql) {
    m_query->Initialize(1, 0);
    return m_query->Execute(sql);
}

void CTestDb::ExecRaw(const std::string& sql) {
    RunRaw(*m_conn, sql);
}

// Returns the first column of the first row. No row and a NULL both give "", so a caller cannot
// tell them apart.
std::string CTestDb::Text(const std::string& sql) {
    m_query->Initialize(1, 0);
    m_query->Execute(sql.c_str());
    if (m_query->Fetch() != 0) return "";
    // GetData takes the addresses of the pointer and the size so that it can enlarge the buffer,
    // hence heap memory and std::free instead of an array.
    char* buffer = static_cast<char*>(std::calloc(32, 1));
    int allocated = 32;
    SQLLEN length = 0;
    m_query->GetData(SQL_C_CHAR, &buffer, &allocated, &length);
    std::string text = length == SQL_NULL_DATA ? "" : buffer;
    std::free(buffer);
    m_query->Initialize(1, 0);
    return text;
}

std::string MixedText(size_t characters) {
    // These take 2, 3, 4, 3, 3 and 3 bytes, 18 a round, so 7 characters are 20 bytes.
    static const char* const kCharacters[] = {"\xD0\x96",     "\xE6\xBC\xA2", "\xF0\x9F\x98\x80",
                                              "\xE2\x82\xAC", "\xE2\x80\x9C", "\xE2\x80\x9D"};
    std::string out;
    for (size_t i = 0; i < characters; ++i) out += kCharacters[i % std::size(kCharacters)];
    return out;
}

std::unique_ptr<CODBCConn> CTestDb::NewConnection() const {
    auto conn = std::make_unique<CODBCConn>();
    // The login comes from the process-wide configuration, so with two databases alive this
    // reaches the one built last.
    conn->Connect();
    return conn;
}

std::string TicketCountsMismatch(CODBCQuery& q) {
    // Every table of ticket counts the database keeps, by its key columns: each must equal a count
    // of the live tickets by that key.
    const std::pair<const char*, std::vector<const char*>> kKept[] = {
        {"TicketCounts", {"TicketBoxID", "OwnerID", "FolderID", "TicketStateID"}},
        {"TicketCategoryCounts", {"TicketCategoryID", "TicketStateID"}},
    };
    using Key = std::vector<int32_t>;
    for (const auto& [table, columns] : kKept) {
        std::string key;
        for (const char* column : columns) key += std::string(key.empty() ? "" : ",") + column;
        auto read = [&](const std::string& sql) {
            std::map<Key, int32_t> rows;
            // Sized before binding and never resized, because the query writes into its elements
            // on every fetch.
            Key values(columns.size());
            int32_t count = 0;
            q.Initialize(1, 0);
            for (int32_t& v : values) q.BindCol(v);
            q.BindCol(count);
            q.Execute(sql.c_str());
            while (q.Fetch() == 0) rows[values] = count;
            q.Close();
            return rows;
        };
        // A kept row of zero is left out because GROUP BY yields no row for a key without tickets.
        const auto kept =
            read("SELECT " + key + ",ItemCount FROM " + table + " WHERE ItemCount <> 0");
        // PostgreSQL counts in 64 bits; the cast matches the 32-bit variable bound.
        const auto counted = read("SELECT " + key + ",CAST(COUNT(*) AS INT) FROM Tickets WHERE " +
                                  "IsDeleted = 0 GROUP BY " + key);
        if (kept == counted) continue;
        auto name = [&](const Key& k) {
            std::string text = table;
            for (size_t i = 0; i < k.size(); ++i)
                text += std::string(" ") + columns[i] + " " + std::to_string(k[i]);
            return text;
        };
        // Reports the first difference, such as "TicketCategoryCounts TicketCategoryID 4
        // TicketStateID 1: kept 2, counted 3".
        for (const auto& [k, n] : counted) {
            auto it = kept.find(k);
            if (it == kept.end() || it->second != n)
                return name(k) + ": kept " + std::to_string(it == kept.end() ? 0 : it->second) +
                       ", counted " + std::to_string(n);
        }
        // Finds what the loop above cannot: kept counts for keys that no live ticket has.
        for (const auto& [k, n] : kept)
            if (!counted.count(k)) return name(k) + ": kept " + std::to_string(n) + ", counted 0";
    }
    return "";
}
