// Multi-row inserts for the restore: a statement text per number of rows, the rows copied out of
// the routines' records, and the fall-back to one row at a time when the database refuses one.
#include "backup/RestoreBatch.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "archive/ArchiveFile.h"
#include "archive/BackupTables.h"
#include "backup/QuietScope.h"
#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/records/RecordCatalogue.h"

namespace {

// Up to this many rows or placeholders per statement, and about this many bytes of values held:
// past a few hundred rows a statement gains no more, while its text and bindings keep growing.
// SQLite takes 32,766 placeholders; the PostgreSQL driver loses its connection somewhere past
// 6,000 in one statement.
constexpr int kMostRows = 500;
constexpr int kMostParametersSQLite = 10000;
constexpr int kMostParameters = 2000;
constexpr size_t kMostBytes = size_t(8) << 20;

// Splits "INSERT INTO T (...) VALUES (?,...)" into the text up to VALUES and the row's
// parenthesised placeholders; false for any other shape of statement.
bool SplitInsert(const char* sql, std::string* head, std::string* row) {
    if (!sql) return false;
    const std::string_view text(sql);
    const size_t values = text.find(" VALUES (");
    if (text.substr(0, text.find(' ')) != "INSERT" || values == std::string_view::npos)
        return false;
    const size_t open = values + 8;
    // One group of placeholders that ends the text: nothing nested, nothing after it.
    if (text.find_first_of("()", open + 1) != text.size() - 1 || text.back() != ')') return false;
    if (head) head->assign(text.substr(0, open));
    if (row) row->assign(text.substr(open));
    return true;
}

size_t ValueBytes(const void* row, const RecTable_t& t) {
    size_t bytes = 0;
    for (unsigned i = 0; i < t.columnCount; ++i) {
        const RecColumn_t& c = t.columns[i];
        if (c.kind == RK_CHAR || c.kind == RK_TEXT)
            bytes += reinterpret_cast<const std::string*>(static_cast<const char*>(row) + c.offset)
                         ->size();
        else
            bytes += sizeof(TIMESTAMP_STRUCT);
    }
    return bytes;
}

}  // namespace

CRestoreBatch::CRestoreBatch(CODBCQuery& query) : m_query(query) {}

CRestoreBatch::~CRestoreBatch() {
    ReleaseRecords();
}

bool CRestoreBatch::CanHold(const CArchiveFile& archive, const BackupLayout_t& layout,
                            const RecStatement_t& insert) {
    if (layout.flags & (BKF_QUIET | BKF_QUIET_INSERT | BKF_FILE)) return false;
    // The ID the database chooses is wanted by the ID maps, and by the claims of a restore
    // that looks rows up.
    if ((layout.flags & BKF_NEW_ID) &&
        ((layout.flags & (BKF_MAP | BKF_OBJECTS | BKF_LOOKUP_ALWAYS)) || !archive.ClearedTarget()))
        return false;
    return insert.params && SplitInsert(insert.sql, nullptr, nullptr);
}

void CRestoreBatch::Add(const BackupLayout_t& layout, const RecStatement_t& insert,
                        const void* record, int archivedID) {
    if (m_layout != &layout || m_insert != &insert) {
        Flush();
        ReleaseRecords();
        m_layout = &layout;
        m_insert = &insert;
        SplitInsert(insert.sql, &m_head, &m_row);
        const int parameters = m_query.GetConnection()->GetDialect() == SqlDialect::SQLite
                                   ? kMostParametersSQLite
                                   : kMostParameters;
        m_rowsPerStatement =
            std::max(1, std::min(kMostRows, parameters / std::max<int>(1, insert.paramCount)));
    }
    const RecTable_t& t = layout.record->table();
    if (m_count == int(m_records.size())) {
        m_records.push_back(t.create());
        m_archivedIDs.push_back(0);
    }
    t.copy(m_records[m_count], record);
    m_archivedIDs[m_count] = archivedID;
    ++m_count;
    m_bytes += ValueBytes(record, t);
    if (m_count >= m_rowsPerStatement || m_bytes >= kMostBytes) Flush();
}

void CRestoreBatch::Flush() {
    if (m_count == 0) return;
    const int count = m_count;
    m_count = 0;
    m_bytes = 0;
    const RecTable_t& t = m_layout->record->table();
    if (count > 1) {
        CQuietScope scope(m_query);
        try {
            RecWriteRows(m_query, m_records.data(), count, t, *m_insert, RowsText(count).c_str());
            return;
        } catch (const ODBCError_t&) {
            scope.Failed();
        }
    }
    for (int i = 0; i < count; ++i) {
        try {
            RecWrite(m_query, m_records[i], t, *m_insert);
        } catch (const ODBCError_t& e) {
            throw RefusedRow_t{m_layout->number, m_archivedIDs[i], e};
        }
    }
}

void CRestoreBatch::ReleaseRecords() {
    for (void* record : m_records) m_layout->record->table().destroy(record);
    m_records.clear();
    m_archivedIDs.clear();
    m_count = 0;
    m_bytes = 0;
}

std::string CRestoreBatch::RowsText(int rows) const {
    std::string text;
    text.reserve(m_head.size() + size_t(rows) * (m_row.size() + 1));
    text = m_head;
    for (int i = 0; i < rows; ++i) {
        if (i > 0) text += ',';
        text += m_row;
    }
    return text;
}
