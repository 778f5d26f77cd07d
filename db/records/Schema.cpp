// Applies the generated DDL and built-in rows (SchemaData.cpp) through the caller's statement.
#include "db/records/Schema.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/OdbcHandle.h"
#include "db/records/RecordCatalogue.h"
#include "db/records/SchemaData.h"
#include "foundation/Utf8.h"

namespace {

void Run(CODBCQuery& q, const std::string& sql) {
    q.Initialize(1, 0);
    q.Execute(sql.c_str());
}

void RunUnchanged(CODBCConn& conn, const char* sql) {
    COdbcStmt stmt;
    if (!SQL_SUCCEEDED(stmt.Allocate(conn.GetHandle()))) throw MakeODBCError(kErrDbHandle, "");
    SQLRETURN rc = SQLExecDirect(stmt.Get(), (SQLCHAR*)sql, SQL_NTS);
    while (SQL_SUCCEEDED(rc)) rc = SQLMoreResults(stmt.Get());
    if (rc != SQL_NO_DATA) {
        ODBCError_t error;
        FillODBCError(error, kErrDbStatement, SQL_HANDLE_STMT, stmt.Get());
        throw error;
    }
}

std::set<int> ExistingIds(CODBCQuery& q, const char* table, const char* key) {
    std::set<int> ids;
    int32_t id = 0;
    SQLLEN ind = 0;
    std::string sql = std::string("SELECT ") + key + " FROM " + table;
    q.Initialize(1, 0);
    q.BindCol(id, &ind);
    q.Execute(sql.c_str());
    while (q.Fetch() == 0) ids.insert(id);
    return ids;
}

// The identity of a PostgreSQL table must move past ids inserted explicitly, and never back.
void RaisePgSequence(CODBCQuery& q, const char* table, const char* key, int atLeast) {
    std::string seq =
        "pg_get_serial_sequence('" + AsciiLower(table) + "','" + AsciiLower(key) + "')";
    Run(q, "SELECT setval(" + seq + ", GREATEST(" + std::to_string(atLeast) +
               ", (SELECT COALESCE(MAX(" + key + "),0) FROM " + table +
               "), COALESCE(pg_sequence_last_value(CAST(" + seq + " AS regclass)),0)))");
}

void ReserveSqlite(CODBCQuery& q, const char* table, int id) {
    Run(q, std::string("INSERT INTO sqlite_sequence (name,seq) SELECT '") + table + "'," +
               std::to_string(id) +
               " WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name='" + table + "')");
    Run(q, std::string("UPDATE sqlite_sequence SET seq=") + std::to_string(id) + " WHERE name='" +
               table + "' AND seq<" + std::to_string(id));
}

// Two setups (or test processes) creating a database at once both see the extension missing;
// the loser's error is harmless when the extension is there afterwards.
void CreateExtension(CODBCQuery& q, const char* sql) {
    try {
        Run(q, sql);
    } catch (const ODBCError_t&) {
        q.Initialize(1, 0);
        int32_t n = 0;
        q.BindCol(n);
        q.Execute("SELECT COUNT(*) FROM pg_extension WHERE extname='citext'");
        if (q.Fetch() != 0 || n == 0) throw;
    }
}

// The names and definitions a catalogue query answers; argument fills its one parameter, if any.
// A definition cut at the buffer's end would make another object: that one is left out.
std::vector<std::pair<std::string, std::string>> Definitions(CODBCConn& conn, const char* sql,
                                                             const char* argument) {
    std::vector<std::pair<std::string, std::string>> found;
    COdbcStmt stmt;
    if (!SQL_SUCCEEDED(stmt.Allocate(conn.GetHandle()))) throw MakeODBCError(kErrDbHandle, "");
    SQLLEN argumentLength = SQL_NTS;
    if (argument)
        SQLBindParameter(stmt.Get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 128, 0,
                         const_cast<char*>(argument), 0, &argumentLength);
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt.Get(), (SQLCHAR*)sql, SQL_NTS))) {
        ODBCError_t error;
        FillODBCError(error, kErrDbStatement, SQL_HANDLE_STMT, stmt.Get());
        throw error;
    }
    while (SQL_SUCCEEDED(SQLFetch(stmt.Get()))) {
        char name[256] = {}, definition[4096] = {};
        SQLLEN nameLength = 0, definitionLength = 0;
        SQLGetData(stmt.Get(), 1, SQL_C_CHAR, name, sizeof name, &nameLength);
        SQLGetData(stmt.Get(), 2, SQL_C_CHAR, definition, sizeof definition, &definitionLength);
        if (definitionLength >= SQLLEN(sizeof definition) - 1) continue;
        found.emplace_back(name, definition);
    }
    return found;
}

void RunAll(CODBCConn& conn, const std::vector<std::string>& statements) {
    for (const std::string& sql : statements) RunUnchanged(conn, sql.c_str());
}

// A pragma's value as SQLite prints it, to set it back to; read as a catalogue row through the
// pragma's table-valued function.
std::string PragmaValue(CODBCConn& conn, const char* name) {
    const std::string sql = std::string("SELECT '") + name + "', * FROM pragma_" + name + "()";
    const auto rows = Definitions(conn, sql.c_str(), nullptr);
    if (rows.empty()) throw MakeODBCError(kErrDbStatement, sql.c_str());
    return rows.front().second;
}

// SQLite sorts an index's keys in runs as large as the page cache and, when allowed, sorts and
// merges the runs on worker threads: small runs on several threads build an index faster than one
// large run on one. These settings hold while the object lives; the connection's own come back.
class CIndexSortSettings {
public:
    explicit CIndexSortSettings(CODBCConn& conn)
        : m_conn(conn),
          m_cache(PragmaValue(conn, "cache_size")),
          m_threads(PragmaValue(conn, "threads")) {
        Set("threads", std::to_string(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
        Set("cache_size", "-1024");
    }
    ~CIndexSortSettings() {
        // A setting that cannot go back leaves the connection working, only differently sized.
        try {
            Set("cache_size", m_cache);
            Set("threads", m_threads);
        } catch (const ODBCError_t&) {
        }
    }
    CIndexSortSettings(const CIndexSortSettings&) = delete;
    CIndexSortSettings& operator=(const CIndexSortSettings&) = delete;

private:
    void Set(const char* name, const std::string& value) {
        RunUnchanged(m_conn, ("PRAGMA " + std::string(name) + "=" + value).c_str());
    }

    CODBCConn& m_conn;
    const std::string m_cache, m_threads;
};

// The text indexes' memory for terms not yet written: SQLite's own size, and the size a whole
// index built at once is given.
constexpr long kUsualHashBytes = 1L << 20;
constexpr long kBuildHashBytes = 128L << 20;

// A SQLite database made before text compared without case in every script names SQLite's own
// NOCASE (ASCII only) in its tables and the plain trigram tokenizer in its text indexes; one made
// before searches folded case has text indexes of the lower-case tokenizer unicase_trigram. The
// tables' definitions take UNOCASE, which changes no stored row, only the order of the indexes
// over text: those are built again in the same transaction, so that no index is ever left in the
// old order under the new name. The text indexes of either earlier tokenizer are dropped; the
// statements of CreateSchema that follow make them afresh and fill them from their tables.
void AdoptUnicodeCase(CODBCQuery& q) {
    CODBCConn& conn = *q.GetConnection();
    if (conn.GetDialect() != SqlDialect::SQLite) return;
    const auto tables = Definitions(conn,
                                    "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND "
                                    "sql LIKE '%COLLATE NOCASE%'",
                                    nullptr);
    const auto textIndexes = Definitions(conn,
                                         "SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                         "AND sql LIKE 'CREATE VIRTUAL TABLE % USING fts5(%' AND "
                                         "(sql LIKE '%tokenize=''trigram''%' OR "
                                         "sql LIKE '%tokenize=''unicase_trigram''%')",
                                         nullptr);
    if (tables.empty() && textIndexes.empty()) return;
    CDbTransaction transaction(q);
    for (const auto& index : textIndexes)
        RunUnchanged(conn, ("DROP TABLE \"" + index.first + "\"").c_str());
    if (!tables.empty()) {
        // The schema's version moves on, so that every connection reads the definitions again.
        const long version = std::stol(PragmaValue(conn, "schema_version"));
        RunUnchanged(conn, "PRAGMA writable_schema = ON");
        RunUnchanged(conn,
                     "UPDATE sqlite_master SET sql = replace(sql, 'COLLATE NOCASE', "
                     "'COLLATE UNOCASE') WHERE type = 'table' AND sql LIKE '%COLLATE NOCASE%'");
        RunUnchanged(conn, ("PRAGMA schema_version = " + std::to_string(version + 1)).c_str());
        RunUnchanged(conn, "PRAGMA writable_schema = OFF");
        // Read after the change, the list already knows the new collation.
        const auto ordered = Definitions(conn,
                                         "SELECT DISTINCT m.name, m.name FROM sqlite_master m, "
                                         "pragma_index_xinfo(m.name) x WHERE m.type = 'index' AND "
                                         "x.coll = 'UNOCASE'",
                                         nullptr);
        std::optional<CIndexSortSettings> settings;
        if (!ordered.empty()) settings.emplace(conn);
        for (const auto& index : ordered)
            RunUnchanged(conn, ("REINDEX \"" + index.first + "\"").c_str());
    }
    transaction.Commit();
}

}  // namespace

int CreateSchema(CODBCQuery& q) {
    const SqlDialect dialect = q.GetConnection()->GetDialect();
    AdoptUnicodeCase(q);
    const char* const* ddl = dialect == SqlDialect::SQLite       ? g_DdlSQLite
                             : dialect == SqlDialect::PostgreSQL ? g_DdlPostgreSQL
                                                                 : g_DdlSQLServer;
    for (const char* const* s = ddl; *s; ++s) {
        if (std::strncmp(*s, "CREATE EXTENSION", 16) == 0)
            CreateExtension(q, *s);
        else
            Run(q, *s);
    }

    const char* const* raw = dialect == SqlDialect::SQLite       ? g_DdlRawSQLite
                             : dialect == SqlDialect::PostgreSQL ? g_DdlRawPostgreSQL
                                                                 : g_DdlRawSQLServer;
    for (const char* const* s = raw; *s; ++s) RunUnchanged(*q.GetConnection(), *s);

    int added = 0;
    for (const SeedRow_t* row = g_SeedRows; row->table;) {
        const char* table = row->table;
        const char* key = row->key;
        std::set<int> existing = ExistingIds(q, table, key);
        int addedHere = 0;
        for (; row->table && std::string(row->table) == table; ++row) {
            if (existing.count(row->id)) continue;
            if (dialect == SqlDialect::PassThrough)
                Run(q, std::string("SET IDENTITY_INSERT ") + table + " ON " + row->sql +
                           " SET IDENTITY_INSERT " + table + " OFF");
            else
                Run(q, row->sql);
            ++addedHere;
        }
        if (addedHere && dialect == SqlDialect::PostgreSQL) RaisePgSequence(q, table, key, 0);
        added += addedHere;
    }

    // SQL Server reseeds differ before and after the first row; those installations are made
    // by their own setup, so ids are reserved here only on the databases we create.
    for (const SeedRow_t* r = g_ReservedIds; r->table; ++r) {
        if (dialect == SqlDialect::SQLite) ReserveSqlite(q, r->table, r->id);
        if (dialect == SqlDialect::PostgreSQL) RaisePgSequence(q, r->table, r->key, r->id);
    }
    return added;
}

void SyncIdentity(CODBCQuery& q, const char* table, const char* key) {
    if (q.GetConnection()->GetDialect() == SqlDialect::PostgreSQL)
        RaisePgSequence(q, table, key, 1);
}

std::vector<std::string> SuspendCounts(CODBCQuery& q) {
    CODBCConn& conn = *q.GetConnection();
    std::vector<std::string> resume;
    for (const CountsTable_t* c = g_CountsTables; c->name; ++c) {
        if (conn.GetDialect() == SqlDialect::PostgreSQL) {
            const std::string table = std::string("ALTER TABLE ") + c->source;
            RunUnchanged(conn, (table + " DISABLE TRIGGER " + c->pgTrigger).c_str());
            resume.push_back(table + " ENABLE TRIGGER " + c->pgTrigger);
        } else if (conn.GetDialect() == SqlDialect::SQLite) {
            // The catalogue names a counts table's triggers TR_<source>_<counts table>_<change>.
            const std::string pattern = std::string("TR!_") + c->source + "!_" + c->name + "!_%";
            for (const auto& [name, definition] :
                 Definitions(conn,
                             "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND "
                             "name LIKE ? ESCAPE '!'",
                             pattern.c_str())) {
                RunUnchanged(conn, ("DROP TRIGGER \"" + name + "\"").c_str());
                resume.push_back(definition);
            }
        }
    }
    return resume;
}

void RecountCounts(CODBCQuery& q, const std::vector<std::string>& resume) {
    for (const CountsTable_t* c = g_CountsTables; c->name; ++c) {
        Run(q, std::string("DELETE FROM ") + c->name);
        RunUnchanged(*q.GetConnection(), q.GetConnection()->GetDialect() == SqlDialect::SQLite
                                             ? c->sqliteFill
                                             : c->fill);
    }
    RunAll(*q.GetConnection(), resume);
}

std::vector<std::string> SuspendTextIndexes(CODBCQuery& q) {
    if (q.GetConnection()->GetDialect() != SqlDialect::SQLite) return {};
    // The triggers the catalogue makes for each text index are named TR_<table>_Text_<change>.
    const auto found = Definitions(*q.GetConnection(),
                                   "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' "
                                   "AND name LIKE 'TR!_%!_Text!_%' ESCAPE '!'",
                                   nullptr);
    std::vector<std::string> statements;
    for (const auto& [name, definition] : found) {
        RunUnchanged(*q.GetConnection(), ("DROP TRIGGER \"" + name + "\"").c_str());
        statements.push_back(definition);
    }
    return statements;
}

void RebuildTextIndexes(CODBCQuery& q, const std::vector<std::string>& triggers) {
    if (triggers.empty()) return;
    CODBCConn& conn = *q.GetConnection();
    const auto indexes = Definitions(conn,
                                     "SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                     "AND sql LIKE 'CREATE VIRTUAL TABLE % USING fts5(%'",
                                     nullptr);
    for (const auto& index : indexes) {
        const std::string command = "INSERT INTO \"" + index.first + "\" (\"" + index.first + "\"";
        // The index gathers terms in memory and writes a segment each time they fill the hash;
        // the segments are merged again and again as they pile up. Built whole, it gathers far
        // more at a time: half the work. Ordinary writes go back to the usual size.
        RunUnchanged(
            conn, (command + ", rank) VALUES ('hashsize', " + std::to_string(kBuildHashBytes) + ")")
                      .c_str());
        RunUnchanged(conn, (command + ") VALUES ('rebuild')").c_str());
        RunUnchanged(
            conn, (command + ", rank) VALUES ('hashsize', " + std::to_string(kUsualHashBytes) + ")")
                      .c_str());
    }
    RunAll(conn, triggers);
}

std::vector<std::string> DropSecondaryIndexes(CODBCQuery& q, const char* table) {
    const SqlDialect dialect = q.GetConnection()->GetDialect();
    const char* sql = nullptr;
    if (dialect == SqlDialect::PostgreSQL)
        sql =
            "SELECT CAST(x.indexrelid AS regclass), pg_get_indexdef(x.indexrelid) FROM pg_index x "
            "WHERE x.indrelid = to_regclass(?) AND NOT x.indisunique AND NOT x.indisprimary "
            "AND NOT x.indisexclusion";
    else if (dialect == SqlDialect::SQLite)
        sql =
            "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
            "COLLATE NOCASE AND sql IS NOT NULL AND sql NOT LIKE 'CREATE UNIQUE%'";
    if (!sql) return {};
    const auto found = Definitions(*q.GetConnection(), sql, table);
    std::vector<std::string> statements;
    for (const auto& [name, definition] : found) {
        // PostgreSQL names the index quoted where it must be; SQLite gives the bare name.
        std::string quoted = name;
        if (dialect == SqlDialect::SQLite) {
            quoted = "\"";
            for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            quoted += '"';
        }
        RunUnchanged(*q.GetConnection(), ("DROP INDEX " + quoted).c_str());
        statements.push_back(definition);
    }
    return statements;
}

void CreateIndexes(CODBCQuery& q, const std::vector<std::string>& statements) {
    CODBCConn& conn = *q.GetConnection();
    std::optional<CIndexSortSettings> settings;
    if (!statements.empty() && conn.GetDialect() == SqlDialect::SQLite) settings.emplace(conn);
    RunAll(conn, statements);
}

int CountSchemaTables(CODBCQuery& q) {
    int found = 0;
    for (const RecEntry_t& e : g_RecordCatalogue) {
        const RecTable_t& t = e.table();
        std::string sql = std::string("SELECT COUNT(*) FROM ") + t.name + " WHERE 1=0";
        try {
            Run(q, sql);
            ++found;
        } catch (const ODBCError_t&) {
        }
    }
    return found;
}
