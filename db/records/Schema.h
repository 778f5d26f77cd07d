// Creation of the database: every table of the catalogue, its indexes and the built-in rows,
// in the dialect of the connected database.
#pragma once

#include <string>
#include <vector>

class CODBCQuery;

// Creates the missing tables and indexes and adds the missing built-in rows; on a complete
// database it changes nothing, so setup may run it again. A SQLite database of an earlier version
// first takes the collation and text indexes that ignore case in every script (its indexes over
// text are built again). Returns the number of rows added. Database failures propagate as
// ODBCError_t.
int CreateSchema(CODBCQuery& query);

// After rows were inserted with explicit ids: moves the table's identity past its largest id
// (PostgreSQL sequences do not follow explicit ids; SQLite's AUTOINCREMENT does by itself).
void SyncIdentity(CODBCQuery& query, const char* table, const char* key);

// A transaction that writes whole tables (a restore) leaves the counts tables that triggers keep
// alone meanwhile and counts them afresh at its end. On PostgreSQL it must: each update of a
// count row leaves a version that every later update in the same transaction walks past, so
// keeping them row by row costs the square of the rows written; on SQLite it saves a trigger run
// per row. SuspendCounts stops the upkeep and answers the statements that resume it;
// RecountCounts empties and fills the counts again and runs them. Both belong to the caller's
// transaction.
std::vector<std::string> SuspendCounts(CODBCQuery& query);
void RecountCounts(CODBCQuery& query, const std::vector<std::string>& resume);

// SQLite's text indexes are kept by triggers that flush the index at the end of every statement;
// a transaction that writes whole tables (a restore) stops them and has each index built once
// from its table at its end, with the same contents. SuspendTextIndexes answers the statements
// that make the triggers again (none on PostgreSQL, whose indexes need no upkeep of ours);
// RebuildTextIndexes fills the indexes and runs them. Both belong to the caller's transaction.
std::vector<std::string> SuspendTextIndexes(CODBCQuery& query);
void RebuildTextIndexes(CODBCQuery& query, const std::vector<std::string>& triggers);

// The indexes of a table that a bulk load may build once at its end instead of row by row: those
// that enforce no key and no uniqueness (so a duplicate row still fails alone). Dropped in the
// caller's transaction, which gets them back if it rolls back; the answer holds the statements
// that CreateIndexes runs to make them again.
std::vector<std::string> DropSecondaryIndexes(CODBCQuery& query, const char* table);
void CreateIndexes(CODBCQuery& query, const std::vector<std::string>& statements);

// Number of catalogue tables that exist in the connected database (for checks after setup).
int CountSchemaTables(CODBCQuery& query);
