// The generated DDL and built-in rows (SchemaData.cpp) that CreateSchema applies.
#pragma once

// One built-in row: its table, key column, id and INSERT text. The lists end with a null table.
struct SeedRow_t {
    const char* table;
    const char* key;
    int id;
    const char* sql;
};

// CREATE statements, each safe to run again; the lists end with nullptr.
extern const char* const g_DdlSQLite[];
extern const char* const g_DdlPostgreSQL[];
extern const char* const g_DdlSQLServer[];
// Run after those, each unchanged (trigger bodies are no texts for the translator); also safe
// to run again.
extern const char* const g_DdlRawSQLite[];
extern const char* const g_DdlRawPostgreSQL[];
extern const char* const g_DdlRawSQLServer[];
extern const SeedRow_t g_SeedRows[];
// Tables whose new rows start after an id that no row holds (sql is null).
extern const SeedRow_t g_ReservedIds[];
// The tables the database keeps by triggers on another (item counts): the table, its source, the
// PostgreSQL trigger that keeps it, and the statement that fills it while it is empty (SQLite's
// names the index to count from). The list ends with a null table.
struct CountsTable_t {
    const char* name;
    const char* source;
    const char* pgTrigger;
    const char* fill;
    const char* sqliteFill;
};
extern const CountsTable_t g_CountsTables[];
