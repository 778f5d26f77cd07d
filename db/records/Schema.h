// Creation of the database: every table of the catalogue, its indexes and the built-in rows,
// in the dialect of the connected database.
#pragma once

class CODBCQuery;

// Creates the missing tables and indexes and adds the missing built-in rows; on a complete
// database it changes nothing, so setup may run it again. Returns the number of rows added.
// Database failures propagate as ODBCError_t.
int CreateSchema(CODBCQuery& query);

// After rows were inserted with explicit ids: moves the table's identity past its largest id
// (PostgreSQL sequences do not follow explicit ids; SQLite's AUTOINCREMENT does by itself).
void SyncIdentity(CODBCQuery& query, const char* table, const char* key);

// Number of catalogue tables that exist in the connected database (for checks after setup).
int CountSchemaTables(CODBCQuery& query);
