// The shape shared by every table record (T<Table>): long-text buffers, the descriptors that the
// generated records carry, and the few functions that bind and run every record statement.
#pragma once

#include <sqltypes.h>

#include <cstddef>
#include <string_view>

class CODBCQuery;

// A long text column: a C-heap buffer (the statement's GetData grows it with calloc/free),
// its allocated size and its length or NULL indicator. The buffer is never null while in use.
struct LongText_t {
    char* m_pBuf;
    int m_nAlloc;
    SQLLEN m_nLen;

    LongText_t();  // 32 zero bytes
    ~LongText_t();
    LongText_t(const LongText_t& other);
    LongText_t& operator=(const LongText_t& other);
    LongText_t(LongText_t&& other) noexcept;
    LongText_t& operator=(LongText_t&& other) noexcept;

    const char* c_str() const { return m_pBuf; }
    // Replaces the text (the buffer grows when needed); the length member follows.
    void Set(std::string_view text);
};

// Column kinds of the tables.
enum RecKind : unsigned char { RK_INT, RK_BIT, RK_TINYINT, RK_CHAR, RK_TIMESTAMP, RK_TEXT };

enum RecColumnFlags : unsigned char {
    RCF_COMPUTED = 1,  // read by Query only, no column of the table
    RCF_INSERT = 2,    // written by Insert
    RCF_UPDATE = 4,    // written by Update
};

// One field of a record: column 0 is the key; a computed value follows it where there is one.
struct RecColumn_t {
    const char* name;
    RecKind kind;
    unsigned char flags;
    unsigned short width;    // char(N): N (the field holds N + 1 bytes)
    unsigned int offset;     // of the value (for texts: of the LongText_t)
    unsigned int indicator;  // of the SQLLEN indicator; unused for texts
};

// One fixed statement: its text, the fields bound as parameters (in placeholder order) and the
// fields of the select list (in order; texts last, read after the fetch).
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
    const RecStatement_t* insert;  // each null when the record has no such method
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
};

// The statements behind every record method. Each begins with Initialize(1, 0) on the caller's
// statement and binds the record's own fields, so the record must outlive the fetching.
int RecInsert(CODBCQuery& query, void* record, const RecTable_t& table);
int RecUpdate(CODBCQuery& query, void* record, const RecTable_t& table);
int RecDelete(CODBCQuery& query, void* record, const RecTable_t& table);
int RecQuery(CODBCQuery& query, void* record, const RecTable_t& table);
void RecList(CODBCQuery& query, void* record, const RecTable_t& table, const RecList_t& list);
void RecGetLongData(CODBCQuery& query, void* record, const RecTable_t& table);

// Any statement of a table's descriptors (the record methods' statements and those generated
// elsewhere from the catalogue): RecExecute binds the columns and parameters and runs it; after
// each Fetch RecFetchTexts reads the long texts of the select list. RecWrite
// runs a statement without a select list and answers the rows it changed (0 when none).
void RecExecute(CODBCQuery& query, void* record, const RecTable_t& table,
                const RecStatement_t& statement);
void RecFetchTexts(CODBCQuery& query, void* record, const RecTable_t& table,
                   const RecStatement_t& statement);
int RecWrite(CODBCQuery& query, void* record, const RecTable_t& table,
             const RecStatement_t& statement);
// One statement over several records: sql holds the statement's placeholders once per record
// (a multi-row INSERT), bound record after record. Answers the rows it changed.
int RecWriteRows(CODBCQuery& query, void* const* records, int count, const RecTable_t& table,
                 const RecStatement_t& statement, const char* sql);
// The values of every column of one record into another of the same table (texts copied).
void RecCopy(void* to, const void* from, const RecTable_t& table);
