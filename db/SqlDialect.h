// The SQL dialect layer: statements are written in SQL Server's dialect and translated here,
// once per text and connection, into what the connected database understands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class SqlDialect {
    PassThrough,  // SQL Server (and unknown databases): texts go to the driver unchanged
    SQLite,
    PostgreSQL,
};

// One SQL Server text after translation. Several statements in one text become separate
// statements: those before the main one and after it must not hold placeholders, since the
// bound parameters belong to the main statement.
struct TranslatedSql {
    std::vector<std::string> before;  // run first, results discarded
    std::string main;                 // keeps its result set and row count; may be empty
    std::vector<std::string> after;   // run after the main statement, results discarded
    int rowLimit = -1;                // "SET ROWCOUNT n": the connection's new limit; -1 unchanged
    bool isWrite = false;             // main is an UPDATE or DELETE
    bool isQuery = false;             // main is a SELECT
    bool reusable = false;            // main may be prepared once and executed again (DML)
    std::string error;                // non-empty: the text cannot be translated
};

class CSqlTranslator {
public:
    explicit CSqlTranslator(SqlDialect dialect = SqlDialect::PassThrough) : m_dialect(dialect) {}

    SqlDialect Dialect() const { return m_dialect; }
    // Drops the cache when the dialect changes (a reconnect to another database).
    void SetDialect(SqlDialect dialect);

    // The cached translation of `sql`. The reference stays valid until the next call.
    const TranslatedSql& Translate(const char* sql);

    // The translation itself, without the cache.
    static TranslatedSql TranslateText(SqlDialect dialect, std::string_view sql);

    size_t CacheSize() const { return m_cache.size(); }

private:
    // Texts formatted with ids would grow the cache without end; it is dropped when full.
    static constexpr size_t kMaxCacheEntries = 4096;
    SqlDialect m_dialect;
    std::unordered_map<std::string, TranslatedSql> m_cache;
};

// The statement that reads the identity of the last row inserted on this connection.
const char* LastInsertIdSql(SqlDialect dialect);
