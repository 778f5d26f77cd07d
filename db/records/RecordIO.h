// What code that walks every table (backups, archives, tests) knows of a table: its columns, each
// with its kind and where it lies in the table's row (db/rows/Rows.h), and the fixed statements of
// the record methods; and the few functions that bind and run them over any table's row. A text
// is read whole into its std::string, whatever the column's width: a char(N) column holds N
// characters of any script, so no buffer sized from N could hold it in bytes.
#pragma once

#include <sqltypes.h>

#include <cstddef>
#include <string>
#include <string_view>

class CODBCQuery;

// Column kinds of the tables, with the type of their field in the row: int int32_t, bit bool,
// tinyint unsigned char, char and text std::string, timestamp std::optional<TIMESTAMP_STRUCT>.
enum RecKind : unsigned char { RK_INT, RK_BIT, RK_TINYINT, RK_CHAR, RK_TIMESTAMP, RK_TEXT };

enum RecColumnFlags : unsigned char {
    RCF_INSERT = 2,  // written by Insert
    RCF_UPDATE = 4,  // written by Update
};

// One field of a row: field 0 is the key.
struct RecColumn_t {
    const char* name;
    RecKind kind;
    unsigned char flags;
    unsigned short width;  // char(N): N characters
    unsigned int offset;   // of the field in the row
};

// One fixed statement: its text, the fields bound as parameters (in placeholder order) and the
// fields of the select list (in order).
struct RecStatement_t {
    const char* sql;
    const unsigned char* params;
    unsigned char paramCount;
    const unsigned char* columns;
    unsigned char columnCount;
};

struct RecList_t {
    const char* method;  // "List" or "ListBy<Column>"
    RecStatement_t statement;
    int filter;  // field bound as the parameter of a ListBy, -1 for List
};

struct RecTable_t {
    const char* name;
    const RecColumn_t* columns;
    unsigned char columnCount;
    const RecStatement_t* insert;  // each null when the table has no such method
    const RecStatement_t* update;
    const RecStatement_t* remove;
    const RecStatement_t* query;
    const RecList_t* lists;
    unsigned char listCount;
    bool getLongData;
    // Notes write the call times only when both timestamps hold values; otherwise the short
    // statements run. shortWhen is -1 for the other tables.
    const RecStatement_t* insertShort;
    const RecStatement_t* updateShort;
    int shortWhen[2];
    // A new row of the table (with the defaults a restored row starts from), its deletion, and
    // the copy of one row into another.
    void* (*create)();
    void (*destroy)(void* row);
    void (*copy)(void* to, const void* from);
};

// The descriptors of a row type of db/rows/Rows.h (specialised in db/records/Records.h).
template <class Row>
const RecTable_t& RecordTable();

// The record methods over any table's row. Each begins with Initialize(1, 0) on the caller's
// statement. Insert stores the new key into the row and answers it; Update and Delete answer the
// rows changed (0 when none); Query answers 0 with the row read, 1 when there is none (the row
// then stays as it was). List and ListBy leave the rows to RecFetch; GetLongData reads the text
// columns of the current row, in row order, from the caller's own statement whose last columns
// they are.
int RecInsert(CODBCQuery& query, void* row, const RecTable_t& table);
int RecUpdate(CODBCQuery& query, const void* row, const RecTable_t& table);
int RecDelete(CODBCQuery& query, const void* row, const RecTable_t& table);
int RecQuery(CODBCQuery& query, void* row, const RecTable_t& table);
void RecList(CODBCQuery& query, const void* row, const RecTable_t& table, const RecList_t& list);
void RecGetLongData(CODBCQuery& query, void* row, const RecTable_t& table);

// Any statement of a table's descriptors (the record methods' and those generated elsewhere from
// the catalogue): RecExecute binds the row's fields as its parameters and runs it; RecFetch reads
// the next row of its result into the fields of its select list (NULL as 0, "", no date) and
// answers false at the end. RecWrite runs a statement without a select list and answers the rows
// it changed (0 when none).
void RecExecute(CODBCQuery& query, const void* row, const RecTable_t& table,
                const RecStatement_t& statement);
bool RecFetch(CODBCQuery& query, void* row, const RecTable_t& table,
              const RecStatement_t& statement);
int RecWrite(CODBCQuery& query, const void* row, const RecTable_t& table,
             const RecStatement_t& statement);
// One statement over several rows: sql holds the statement's placeholders once per row (a
// multi-row INSERT), bound row after row. Answers the rows it changed.
int RecWriteRows(CODBCQuery& query, const void* const* rows, int count, const RecTable_t& table,
                 const RecStatement_t& statement, const char* sql);
