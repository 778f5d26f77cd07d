// Run-time pieces of SQL from constant texts, integers and listed columns.
#include "db/SqlFragment.h"

#include <algorithm>
#include <cstring>

#include "db/ODBCConn.h"

// Grows a text and its placeholder values side by side, so that the nth placeholder of the text
// belongs to the nth value. The '?' characters of a constant piece are counted before anything is
// appended, so a mismatch throws with the fragment unchanged. Integers and listed columns go into
// the text itself and add no value.
void CSqlFragment::Append(SqlText text, size_t values) {
    const char* sql = text.c_str();
    const auto placeholders = static_cast<size_t>(std::count(sql, sql + std::strlen(sql), '?'));
    if (placeholders != values) {
        const std::string message = "The SQL piece \"" + std::string(sql) + "\" has " +
                                    std::to_string(placeholders) + " placeholders for " +
                                    std::to_string(values) + " values.";
        throw MakeODBCError(kErrDbStatement, message.c_str());
    }
    m_text += sql;
}

CSqlFragment& CSqlFragment::Add(const CSqlFragment& other) {
    m_text += other.m_text;
    m_values.insert(m_values.end(), other.m_values.begin(), other.m_values.end());
    return *this;
}

CSqlFragment& CSqlFragment::Integer(long long value) {
    m_text += std::to_string(value);
    return *this;
}

CSqlFragment& CSqlFragment::Column(const CColumnList& columns, int index) {
    const char* column = columns.At(index);
    if (!column) {
        CORVString message;
        message.Format("The column choice %d is not valid.", index);
        ORV_THROW(kErrInvalid, message, 0, "column");
    }
    m_text += column;
    return *this;
}

// The separator's placeholders are not counted, so it must hold none. After "A = ?", Join(" AND ")
// leaves "A = ? AND ".
CSqlFragment& CSqlFragment::Join(SqlText separator) {
    if (!m_text.empty()) m_text += separator.c_str();
    return *this;
}
