// Completing slotted statement texts from integers and listed column names.
#include "db/SqlBuilder.h"

#include <strings.h>

#include "db/ODBCConn.h"
#include "db/SqlFragment.h"

namespace {

// Accepts one or more ASCII letters, digits or underscores. An empty name is refused, so "{}" in a
// statement is left as written.
bool IsSlotName(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (c >= '0' && c <= '9')))
            return false;
    return true;
}

}  // namespace

// Keeps only the pointers, not copies, so the characters behind each text must outlive the list.
CColumnList::CColumnList(std::initializer_list<SqlText> columns) {
    m_columns.reserve(columns.size());
    for (const SqlText& column : columns) m_columns.push_back(column.c_str());
}

const char* CColumnList::At(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_columns.size()) return nullptr;
    return m_columns[static_cast<size_t>(index)];
}

// Returns the list's own spelling rather than the caller's, so the text of `name` never reaches
// the statement.
const char* CColumnList::Find(std::string_view name) const {
    for (const char* column : m_columns)
        if (name.size() == std::char_traits<char>::length(column) &&
            strncasecmp(column, name.data(), name.size()) == 0)
            return column;
    return nullptr;
}

CSqlBuilder& CSqlBuilder::Fill(const char* slot, std::string text) {
    for (auto& [name, fill] : m_fills)
        if (name == slot) {
            fill = std::move(text);
            return *this;
        }
    m_fills.emplace_back(slot, std::move(text));
    return *this;
}

// A count of 3 gives "?,?,?". Both 0 and 1 give a single "?", which still needs a bound parameter.
CSqlBuilder& CSqlBuilder::Placeholders(const char* slot, size_t count) {
    std::string text = "?";
    for (size_t i = 1; i < count; ++i) text += ",?";
    return Fill(slot, std::move(text));
}

// Two rows of three columns give "(?,?,?),(?,?,?)", so the parameters are bound row after row.
CSqlBuilder& CSqlBuilder::Rows(const char* slot, size_t rows, size_t columns) {
    std::string one = "(?";
    for (size_t i = 1; i < columns; ++i) one += ",?";
    one += ')';
    std::string text = one;
    for (size_t i = 1; i < rows; ++i) text += "," + one;
    return Fill(slot, std::move(text));
}

CSqlBuilder& CSqlBuilder::Integer(const char* slot, long long value) {
    return Fill(slot, std::to_string(value));
}

CSqlBuilder& CSqlBuilder::Column(const char* slot, const CColumnList& columns, int index) {
    const char* column = columns.At(index);
    // An index outside the list throws before Fill, leaving the builder's fills as they were.
    if (!column) {
        CORVString message;
        message.Format("The column choice %d is not valid.", index);
        ORV_THROW(kErrInvalid, message, 0, slot);
    }
    return Fill(slot, column);
}

CSqlBuilder& CSqlBuilder::Column(const char* slot, const CColumnList& columns,
                                 std::string_view name) {
    const char* column = columns.Find(name);
    if (!column) ORV_THROW(kErrInvalid, "The column choice is not valid.", 0, slot);
    return Fill(slot, column);
}

CSqlBuilder& CSqlBuilder::Text(const char* slot, SqlText text) {
    return Fill(slot, text.c_str());
}

CSqlBuilder& CSqlBuilder::Fragment(const char* slot, const CSqlFragment& fragment) {
    return Fill(slot, fragment.Text());
}

// Goes through the text once, from left to right. Fills are appended without being scanned again,
// so braces inside a fill stay literal.
std::string CSqlBuilder::Complete(std::string_view sql) const {
    std::string out;
    out.reserve(sql.size() + 32);
    size_t at = 0;
    while (at < sql.size()) {
        const size_t open = sql.find('{', at);
        if (open == std::string_view::npos) break;
        const size_t close = sql.find('}', open);
        // A brace that is never closed ends the search, and the rest is copied unchanged below.
        if (close == std::string_view::npos) break;
        const std::string_view slot = sql.substr(open + 1, close - open - 1);
        out.append(sql, at, open - at);
        if (!IsSlotName(slot)) {
            // An ODBC escape such as "{fn NOW()}" stays as written.
            out += '{';
            // Steps past the opening brace only, so a slot inside an escape is still found: in
            // "{fn ABS({n})}" the first try reads "fn ABS({n", the next one "n".
            at = open + 1;
            continue;
        }
        const std::string* fill = nullptr;
        for (const auto& [name, text] : m_fills)
            if (name == slot) fill = &text;
        if (!fill) {
            const std::string message =
                "The statement slot {" + std::string(slot) + "} has no fill.";
            throw MakeODBCError(kErrDbStatement, message.c_str());
        }
        out += *fill;
        at = close + 1;
    }
    // Copies what follows the last slot; `at` may equal the size here, which appends nothing.
    out.append(sql, at, std::string_view::npos);
    return out;
}
