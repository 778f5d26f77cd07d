// SQL that must be completed at run time (sort columns, id batches "IN (?,?,?)") is declared with
// named slots, "{sort}", and completed here from integers and from column names chosen out of a
// fixed list. No text from a request can reach a statement this way: the only strings the builder
// accepts are compile-time constants (SqlText).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A text the compiler knows. The constructor is consteval, so a string read at run time cannot
// be passed where SqlText is expected.
class SqlText {
public:
    consteval SqlText(const char* text) : m_text(text) {}
    constexpr const char* c_str() const { return m_text; }

private:
    const char* m_text;
};

// The column names a slot may take, in a fixed order (a page's sort choices, for instance).
class CColumnList {
public:
    CColumnList(std::initializer_list<SqlText> columns);

    // The column at index, or nullptr outside the list.
    const char* At(int index) const;
    // The listed column spelt like name (case-insensitive), or nullptr when it is not listed.
    const char* Find(std::string_view name) const;
    size_t Size() const { return m_columns.size(); }

private:
    std::vector<const char*> m_columns;
};

class CSqlFragment;

class CSqlBuilder {
public:
    // count placeholders "?,?,?" (count >= 1: an empty list has no valid SQL form).
    CSqlBuilder& Placeholders(const char* slot, size_t count);
    // rows groups of columns placeholders each, "(?,?),(?,?)", for a multi-row VALUES list
    // (rows, columns >= 1).
    CSqlBuilder& Rows(const char* slot, size_t rows, size_t columns);
    CSqlBuilder& Integer(const char* slot, long long value);
    // The listed column at index; an index outside the list throws kErrInvalid.
    CSqlBuilder& Column(const char* slot, const CColumnList& columns, int index);
    // The listed column spelt like name; a name not in the list throws kErrInvalid.
    CSqlBuilder& Column(const char* slot, const CColumnList& columns, std::string_view name);
    // A fixed piece of SQL ("ASC", "DESC", a join chosen by a switch).
    CSqlBuilder& Text(const char* slot, SqlText text);
    // A piece put together at run time (db/SqlFragment.h); its values are bound by the caller.
    CSqlBuilder& Fragment(const char* slot, const CSqlFragment& fragment);
    // The longest the statement may run, in seconds; 0 leaves the connection's own limit.
    CSqlBuilder& Timeout(int seconds) {
        m_timeout = seconds;
        return *this;
    }
    int Timeout() const { return m_timeout; }

    // sql with every "{slot}" replaced by its fill. A slot without a fill throws ODBCError_t
    // kErrDbStatement naming it.
    std::string Complete(std::string_view sql) const;
    bool Empty() const { return m_fills.empty(); }

private:
    CSqlBuilder& Fill(const char* slot, std::string text);

    std::vector<std::pair<std::string, std::string>> m_fills;
    int m_timeout = 0;
};
