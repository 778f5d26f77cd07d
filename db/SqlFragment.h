// A piece of SQL put together at run time, such as the optional conditions of a search, from
// the same parts a slot takes (compile-time texts, integers, listed column names) and the values
// of its placeholders, kept in the order of the text. It fills a slot (CSqlBuilder::Fragment);
// its values go to a SqlValues parameter of the statement at the place of the slot:
//
//   CSqlFragment where;
//   if (owner >= 0) where.Join(" AND ").Add("T.OwnerID = ?", owner);
//   if (!subject.empty()) where.Join(" AND ").Add("T.Subject = ?", subject);
//   CSqlBuilder slots;
//   slots.Fragment("where", where);
//   kFind.All(Db(), slots, where.Values());
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/SqlBuilder.h"
#include "db/Statement.h"

class CSqlFragment {
public:
    // A constant text whose placeholders take the values given, in order; a count of values
    // that does not match the text's placeholders throws ODBCError_t kErrDbStatement.
    template <class... Values>
    CSqlFragment& Add(SqlText text, const Values&... values) {
        Append(text, sizeof...(Values));
        (m_values.emplace_back(values), ...);
        return *this;
    }
    // Another fragment, text and values.
    CSqlFragment& Add(const CSqlFragment& other);
    CSqlFragment& Integer(long long value);
    // The listed column at index; an index outside the list throws kErrInvalid.
    CSqlFragment& Column(const CColumnList& columns, int index);
    // separator, unless the fragment is still empty: for lists of conditions.
    CSqlFragment& Join(SqlText separator);

    bool Empty() const { return m_text.empty(); }
    const std::string& Text() const { return m_text; }
    SqlValues Values() const { return m_values; }

private:
    void Append(SqlText text, size_t values);

    std::string m_text;
    std::vector<SqlValue> m_values;
};
