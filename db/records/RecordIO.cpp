// Binding and running of the record statements: one implementation for all tables, driven by
// the descriptors that schema/gen_records.py generates from the table catalogue.
#include "db/records/RecordIO.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "db/ODBCQuery.h"

namespace {

constexpr int kInitialTextSize = 32;

char* AllocZeroed(size_t size) {
    char* p = static_cast<char*>(std::calloc(size, 1));
    if (!p) throw std::bad_alloc();
    return p;
}

template <typename T>
T& Field(void* record, unsigned int offset) {
    return *reinterpret_cast<T*>(static_cast<char*>(record) + offset);
}

SQLLEN* Indicator(void* record, const RecColumn_t& c) {
    return &Field<SQLLEN>(record, c.indicator);
}

void BindParamField(CODBCQuery& q, void* record, const RecColumn_t& c) {
    switch (c.kind) {
        case RK_INT:
            q.BindParam(Field<int32_t>(record, c.offset));
            break;
        case RK_BIT:
            q.BindParamBit(Field<unsigned char>(record, c.offset));
            break;
        case RK_TINYINT:
            q.BindParamTinyInt(Field<unsigned char>(record, c.offset));
            break;
        case RK_CHAR:
            q.BindParam(&Field<char>(record, c.offset));
            break;
        case RK_TIMESTAMP: {
            // A zero-filled date that nobody set is no date: it is stored as NULL (and the
            // indicator says so) instead of failing the statement as out of range.
            const TIMESTAMP_STRUCT& ts = Field<TIMESTAMP_STRUCT>(record, c.offset);
            SQLLEN* ind = Indicator(record, c);
            if (*ind != SQL_NULL_DATA && ts.year == 0 && ts.month == 0 && ts.day == 0)
                *ind = SQL_NULL_DATA;
            q.BindParam(ts, ind);
            break;
        }
        case RK_TEXT: {
            // The length member takes the text's length (1 for an empty text), as the driver
            // reads the value up to its NUL either way.
            LongText_t& text = Field<LongText_t>(record, c.offset);
            SQLLEN len = static_cast<SQLLEN>(std::strlen(text.m_pBuf));
            text.m_nLen = len > 0 ? len : 1;
            q.BindParamLongText(text.m_pBuf);
            break;
        }
    }
}

void BindColumnField(CODBCQuery& q, void* record, const RecColumn_t& c) {
    switch (c.kind) {
        case RK_INT:
            q.BindCol(Field<int32_t>(record, c.offset), Indicator(record, c));
            break;
        case RK_BIT:
            q.BindColBit(Field<unsigned char>(record, c.offset), Indicator(record, c));
            break;
        case RK_TINYINT:
            q.BindColTinyInt(Field<unsigned char>(record, c.offset), Indicator(record, c));
            break;
        case RK_CHAR:
            q.BindCol(&Field<char>(record, c.offset), static_cast<SQLLEN>(c.width) + 1,
                      Indicator(record, c));
            break;
        case RK_TIMESTAMP:
            q.BindCol(Field<TIMESTAMP_STRUCT>(record, c.offset), Indicator(record, c));
            break;
        case RK_TEXT:
            break;  // read after the fetch
    }
}

void BindParams(CODBCQuery& q, void* record, const RecTable_t& t, const RecStatement_t& s) {
    for (unsigned i = 0; i < s.paramCount; ++i) BindParamField(q, record, t.columns[s.params[i]]);
}

void BindColumns(CODBCQuery& q, void* record, const RecTable_t& t, const RecStatement_t& s) {
    for (unsigned i = 0; i < s.columnCount; ++i)
        BindColumnField(q, record, t.columns[s.columns[i]]);
}

void ReadTexts(CODBCQuery& q, void* record, const RecTable_t& t, const RecStatement_t& s) {
    for (unsigned i = 0; i < s.columnCount; ++i) {
        const RecColumn_t& c = t.columns[s.columns[i]];
        if (c.kind != RK_TEXT) continue;
        LongText_t& text = Field<LongText_t>(record, c.offset);
        q.GetData(SQL_C_CHAR, &text.m_pBuf, &text.m_nAlloc, &text.m_nLen);
    }
}

bool UseShortForm(void* record, const RecTable_t& t) {
    if (t.shortWhen[0] < 0) return false;
    return !(*Indicator(record, t.columns[t.shortWhen[0]]) > 0 &&
             *Indicator(record, t.columns[t.shortWhen[1]]) > 0);
}

int RunWrite(CODBCQuery& q, void* record, const RecTable_t& t, const RecStatement_t& s) {
    q.Initialize(1, 0);
    BindParams(q, record, t, s);
    if (q.Execute(s.sql) == 100) return 0;
    return static_cast<int>(q.GetRowCount());
}

}  // namespace

LongText_t::LongText_t()
    : m_pBuf(AllocZeroed(kInitialTextSize)), m_nAlloc(kInitialTextSize), m_nLen(0) {}

LongText_t::~LongText_t() {
    if (m_nAlloc > 0) std::free(m_pBuf);
}

LongText_t::LongText_t(const LongText_t& other)
    : m_pBuf(AllocZeroed(other.m_nAlloc > 0 ? other.m_nAlloc : kInitialTextSize)),
      m_nAlloc(other.m_nAlloc > 0 ? other.m_nAlloc : kInitialTextSize),
      m_nLen(other.m_nLen) {
    if (other.m_nAlloc > 0) std::memcpy(m_pBuf, other.m_pBuf, other.m_nAlloc);
}

LongText_t& LongText_t::operator=(const LongText_t& other) {
    if (this != &other) {
        LongText_t copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LongText_t::LongText_t(LongText_t&& other) noexcept
    : m_pBuf(other.m_pBuf), m_nAlloc(other.m_nAlloc), m_nLen(other.m_nLen) {
    other.m_pBuf = nullptr;
    other.m_nAlloc = 0;
    other.m_nLen = 0;
}

LongText_t& LongText_t::operator=(LongText_t&& other) noexcept {
    if (this != &other) {
        if (m_nAlloc > 0) std::free(m_pBuf);
        m_pBuf = std::exchange(other.m_pBuf, nullptr);
        m_nAlloc = std::exchange(other.m_nAlloc, 0);
        m_nLen = std::exchange(other.m_nLen, 0);
    }
    return *this;
}

void LongText_t::Set(std::string_view text) {
    size_t need = text.size() + 1;
    if (m_nAlloc <= 0 || static_cast<size_t>(m_nAlloc) < need) {
        char* p = AllocZeroed(need < kInitialTextSize ? kInitialTextSize : need);
        if (m_nAlloc > 0) std::free(m_pBuf);
        m_pBuf = p;
        m_nAlloc = static_cast<int>(need < kInitialTextSize ? kInitialTextSize : need);
    }
    std::memcpy(m_pBuf, text.data(), text.size());
    m_pBuf[text.size()] = '\0';
    m_nLen = static_cast<SQLLEN>(text.size());
}

int RecInsert(CODBCQuery& q, void* record, const RecTable_t& t) {
    const RecStatement_t& s = UseShortForm(record, t) ? *t.insertShort : *t.insert;
    q.Initialize(1, 0);
    BindParams(q, record, t, s);
    q.Execute(s.sql);
    int id = q.GetLastInsertID();
    Field<int32_t>(record, t.columns[0].offset) = id;
    return id;
}

int RecUpdate(CODBCQuery& q, void* record, const RecTable_t& t) {
    return RunWrite(q, record, t, UseShortForm(record, t) ? *t.updateShort : *t.update);
}

int RecDelete(CODBCQuery& q, void* record, const RecTable_t& t) {
    return RunWrite(q, record, t, *t.remove);
}

int RecQuery(CODBCQuery& q, void* record, const RecTable_t& t) {
    const RecStatement_t& s = *t.query;
    RecExecute(q, record, t, s);
    int rc = q.Fetch();
    if (rc != 0) return rc;
    RecFetchTexts(q, record, t, s);
    return 0;
}

void RecExecute(CODBCQuery& q, void* record, const RecTable_t& t, const RecStatement_t& s) {
    q.Initialize(1, 0);
    BindColumns(q, record, t, s);
    BindParams(q, record, t, s);
    q.Execute(s.sql);
}

void RecFetchTexts(CODBCQuery& q, void* record, const RecTable_t& t, const RecStatement_t& s) {
    ReadTexts(q, record, t, s);
}

int RecWrite(CODBCQuery& q, void* record, const RecTable_t& t, const RecStatement_t& s) {
    return RunWrite(q, record, t, s);
}

int RecWriteRows(CODBCQuery& q, void* const* records, int count, const RecTable_t& t,
                 const RecStatement_t& s, const char* sql) {
    q.Initialize(1, 0);
    for (int i = 0; i < count; ++i) BindParams(q, records[i], t, s);
    if (q.Execute(sql) == 100) return 0;
    return static_cast<int>(q.GetRowCount());
}

void RecCopy(void* to, const void* from, const RecTable_t& t) {
    auto* source = const_cast<void*>(from);
    for (unsigned i = 0; i < t.columnCount; ++i) {
        const RecColumn_t& c = t.columns[i];
        size_t bytes = 0;
        switch (c.kind) {
            case RK_TEXT:
                Field<LongText_t>(to, c.offset).Set(Field<LongText_t>(source, c.offset).m_pBuf);
                continue;
            case RK_INT:
                bytes = sizeof(int32_t);
                break;
            case RK_BIT:
            case RK_TINYINT:
                bytes = 1;
                break;
            case RK_CHAR:
                bytes = size_t(c.width) + 1;
                break;
            case RK_TIMESTAMP:
                bytes = sizeof(TIMESTAMP_STRUCT);
                break;
        }
        std::memcpy(&Field<char>(to, c.offset), &Field<char>(source, c.offset), bytes);
        *Indicator(to, c) = *Indicator(source, c);
    }
}

void RecList(CODBCQuery& q, void* record, const RecTable_t& t, const RecList_t& list) {
    q.Initialize(1, 0);
    BindColumns(q, record, t, list.statement);
    BindParams(q, record, t, list.statement);
    q.Execute(list.statement.sql);
}

void RecGetLongData(CODBCQuery& q, void* record, const RecTable_t& t) {
    for (unsigned i = 0; i < t.columnCount; ++i) {
        const RecColumn_t& c = t.columns[i];
        if (c.kind != RK_TEXT) continue;
        LongText_t& text = Field<LongText_t>(record, c.offset);
        q.GetData(SQL_C_CHAR, &text.m_pBuf, &text.m_nAlloc, &text.m_nLen);
    }
}
