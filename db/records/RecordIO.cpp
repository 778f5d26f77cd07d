// Binding and running of the record statements over any table's row: one implementation for all
// tables, driven by the descriptors that schema/gen_records.py generates from the table catalogue.
// Parameters are bound from the row's fields; a fetched row is read column by column, each value
// whole, so that no column's width decides how much of a text arrives.
#include "db/records/RecordIO.h"

#include <cstdint>
#include <optional>
#include <string>

#include "db/ColumnValue.h"
#include "db/ODBCQuery.h"

namespace {

using Timestamp = std::optional<TIMESTAMP_STRUCT>;

// The cast is unchecked, so T must be the type that RecKind pairs with the column's kind, and row
// must point to the row struct the descriptor was made for. Any other pairing reads or writes
// foreign memory.
template <typename T>
T& Field(void* row, const RecColumn_t& c) {
    return *reinterpret_cast<T*>(static_cast<char*>(row) + c.offset);
}

template <typename T>
const T& Field(const void* row, const RecColumn_t& c) {
    return *reinterpret_cast<const T*>(static_cast<const char*>(row) + c.offset);
}

void BindParamField(CODBCQuery& q, const void* row, const RecColumn_t& c) {
    switch (c.kind) {
        case RK_INT:
            q.BindParam(Field<int32_t>(row, c));
            break;
        case RK_BIT:
            q.BindParamBit(Field<bool>(row, c));
            break;
        case RK_TINYINT:
            q.BindParamTinyInt(Field<unsigned char>(row, c));
            break;
        case RK_CHAR:
            q.BindParam(Field<std::string>(row, c));
            break;
        case RK_TIMESTAMP:
            q.BindParam(Field<Timestamp>(row, c));
            break;
        case RK_TEXT:
            // An empty text is written as an empty string, never as NULL.
            q.BindParamLongText(Field<std::string>(row, c).c_str());
            break;
    }
}

void ReadField(SQLHSTMT handle, SQLUSMALLINT column, void* row, const RecColumn_t& c) {
    switch (c.kind) {
        case RK_INT:
            ReadColumn(handle, column, Field<int32_t>(row, c));
            break;
        case RK_BIT:
            ReadColumn(handle, column, Field<bool>(row, c));
            break;
        case RK_TINYINT:
            ReadColumn(handle, column, Field<unsigned char>(row, c));
            break;
        // Both kinds share a case because both fields are std::string.
        case RK_CHAR:
        case RK_TEXT:
            ReadColumn(handle, column, Field<std::string>(row, c));
            break;
        case RK_TIMESTAMP: {
            TIMESTAMP_STRUCT value{};
            Timestamp& field = Field<Timestamp>(row, c);
            // An optional has to be emptied explicitly here, or a row reused for several fetches
            // would keep the date of the record before.
            if (ReadColumn(handle, column, value))
                field = value;
            else
                field.reset();
            break;
        }
    }
}

// The entries of s.params are indexes into t.columns: params {2, 0} binds field 2 to the first
// placeholder and the key to the second. Initialize is left to the callers, so that RecWriteRows
// can add one row's parameters after another's.
void BindParams(CODBCQuery& q, const void* row, const RecTable_t& t, const RecStatement_t& s) {
    for (unsigned i = 0; i < s.paramCount; ++i) BindParamField(q, row, t.columns[s.params[i]]);
}

// True when at least one of the two timestamps is empty: one set and one empty still gives the
// short form. A table with a negative shortWhen[0] never gets it, so its short statements may be
// null.
bool UseShortForm(const void* row, const RecTable_t& t) {
    if (t.shortWhen[0] < 0) return false;
    return !(Field<Timestamp>(row, t.columns[t.shortWhen[0]]) &&
             Field<Timestamp>(row, t.columns[t.shortWhen[1]]));
}

}  // namespace

int RecInsert(CODBCQuery& q, void* row, const RecTable_t& t) {
    const RecStatement_t& s = UseShortForm(row, t) ? *t.insertShort : *t.insert;
    q.Initialize(1, 0);
    BindParams(q, row, t, s);
    q.Execute(s.sql);
    const int id = q.GetLastInsertID();
    Field<int32_t>(row, t.columns[0]) = id;
    return id;
}

int RecUpdate(CODBCQuery& q, const void* row, const RecTable_t& t) {
    return RecWrite(q, row, t, UseShortForm(row, t) ? *t.updateShort : *t.update);
}

int RecDelete(CODBCQuery& q, const void* row, const RecTable_t& t) {
    return RecWrite(q, row, t, *t.remove);
}

// The row supplies the parameters and then receives the result. RecFetch's true becomes 0 here, so
// callers must not test the answer as a success flag.
int RecQuery(CODBCQuery& q, void* row, const RecTable_t& t) {
    RecExecute(q, row, t, *t.query);
    return RecFetch(q, row, t, *t.query) ? 0 : 1;
}

// To read the rows, pass the same list.statement to RecFetch, since its columns decide which field
// each value goes to.
void RecList(CODBCQuery& q, const void* row, const RecTable_t& t, const RecList_t& list) {
    RecExecute(q, row, t, list.statement);
}

void RecGetLongData(CODBCQuery& q, void* row, const RecTable_t& t) {
    SQLSMALLINT columns = 0;
    SQLNumResultCols(q.GetHandle(), &columns);
    SQLUSMALLINT texts = 0;
    for (unsigned i = 0; i < t.columnCount; ++i) texts += t.columns[i].kind == RK_TEXT;
    // Starts just before the first text column. With 7 result columns and 2 text fields it is 5,
    // and the increment before each read gives columns 6 and 7.
    SQLUSMALLINT column = SQLUSMALLINT(columns - texts);
    for (unsigned i = 0; i < t.columnCount; ++i)
        if (t.columns[i].kind == RK_TEXT) ReadField(q.GetHandle(), ++column, row, t.columns[i]);
}

void RecExecute(CODBCQuery& q, const void* row, const RecTable_t& t, const RecStatement_t& s) {
    q.Initialize(1, 0);
    BindParams(q, row, t, s);
    q.Execute(s.sql);
}

bool RecFetch(CODBCQuery& q, void* row, const RecTable_t& t, const RecStatement_t& s) {
    if (q.Fetch() != 0) return false;
    // Result columns count from 1, while s.columns holds field indexes: columns {0, 3} puts result
    // column 2 into field 3. Fields outside the select list keep their values.
    for (unsigned i = 0; i < s.columnCount; ++i)
        ReadField(q.GetHandle(), SQLUSMALLINT(i + 1), row, t.columns[s.columns[i]]);
    return true;
}

int RecWrite(CODBCQuery& q, const void* row, const RecTable_t& t, const RecStatement_t& s) {
    q.Initialize(1, 0);
    BindParams(q, row, t, s);
    if (q.Execute(s.sql) == 100) return 0;
    return static_cast<int>(q.GetRowCount());
}

// Only the parameter list of s is used; the text run is sql, which needs count times paramCount
// placeholders. Three rows of 4 parameters bind 12, the second row filling 5 to 8. The short form
// is not chosen here, so one s must suit all the rows.
int RecWriteRows(CODBCQuery& q, const void* const* rows, int count, const RecTable_t& t,
                 const RecStatement_t& s, const char* sql) {
    q.Initialize(1, 0);
    for (int i = 0; i < count; ++i) BindParams(q, rows[i], t, s);
    if (q.Execute(sql) == 100) return 0;
    return static_cast<int>(q.GetRowCount());
}
