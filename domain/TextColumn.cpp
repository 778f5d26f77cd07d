#include "domain/TextColumn.h"

#include <cmath>
#include <vector>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/TextColumn.sql.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"

namespace domain {

namespace {

// The FTS5 trigram index finds a text of at least three characters; a shorter one matches
// nothing there, so the plain LIKE has to read the rows.
constexpr size_t kShortestIndexed = 3;

// Complete UTF-8 characters only: a term clipped in the middle of a character would otherwise
// look for a character no text holds.
std::string WholeCharacters(const std::string& text, size_t& characters) {
    characters = 0;
    size_t end = 0;
    while (end < text.size()) {
        const Utf8Char next = NextUtf8(text, end);
        if (!next.valid) break;
        end += next.length;
        ++characters;
    }
    return text.substr(0, end);
}

// The index's query for term in column: the term as one phrase of trigrams.
std::string Phrase(const char* column, const std::string& term) {
    size_t characters = 0;
    std::string quoted;
    for (char c : WholeCharacters(term, characters))
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return std::string(column) + " : \"" + quoted + "\"";
}

}  // namespace

bool CTextColumn::Indexed(const std::string& term) {
    size_t characters = 0;
    WholeCharacters(term, characters);
    return characters >= kShortestIndexed;
}

bool CTextColumn::FindsFew(CODBCConn& db, const std::string& term, int few) const {
    if (!Indexed(term)) return false;
    CORVString escaped(term);
    escaped.EscapeLikePattern();
    const std::string pattern = "%" + escaped.str() + "%";
    CSqlFragment rows;
    rows.Add(m_table);
    if (db.GetDialect() == SqlDialect::PostgreSQL) {
        // The planner cannot tell how many rows hold a word from its trigrams. A word most rows
        // hold shows in a sample of the newest rows, which costs what the search's own walk of
        // them costs; the index, which gathers every row of a word before the first, is asked
        // only about the others.
        if (CommonInNewest(db, pattern, few)) return false;
        rows.Add(" WHERE ").Add(Folded(CSqlFragment().Add(m_column), pattern));
    } else if (db.GetDialect() == SqlDialect::SQLite) {
        rows.Add("Text WHERE ").Add(m_table).Add("Text MATCH ?", Phrase(m_column.c_str(), term));
    } else {
        return true;
    }
    return Few(db, rows, few);
}

bool CTextColumn::CommonInNewest(CODBCConn& db, const std::string& pattern, int few) const {
    // A word held by `few` rows of the table is expected kExpected times in the sample; one
    // held more than twice that often is plainly common.
    constexpr double kExpected = 8;
    if (few <= 0) return true;
    CSqlBuilder size;
    size.Text("key", m_key).Text("table", m_table);
    const int32_t largest = kLargestKey.One(db, size, {}).value_or(std::nullopt).value_or(0);
    const double sample = std::ceil(kExpected * largest / few);
    if (sample >= largest) return false;  // the sample would be the table: the index answers
    CSqlBuilder slots;
    slots.Text("text", m_column).Text("table", m_table).Text("key", m_key);
    const std::vector<SqlValue> values{static_cast<int32_t>(largest - sample), pattern};
    return kNewestHolding.One(db, slots, values).value_or(0) > 2 * kExpected;
}

bool CTextColumn::HoldsFew(CODBCConn& db, const std::string& whole, int few) const {
    if (db.GetDialect() != SqlDialect::SQLite && db.GetDialect() != SqlDialect::PostgreSQL)
        return true;
    CSqlFragment rows;
    rows.Add(m_table).Add(" WHERE ").Add(m_column).Add(" = ?", whole);
    return Few(db, rows, few);
}

bool CTextColumn::Few(CODBCConn& db, const CSqlFragment& rows, int few) {
    if (few < 0) return false;
    CSqlBuilder slots;
    slots.Integer("limit", static_cast<long long>(few) + 1).Fragment("rows", rows);
    const auto& first = db.GetDialect() == SqlDialect::PostgreSQL ? kFirstRowsOfAll : kFirstRows;
    return first.All(db, slots, rows.Values()).size() <= static_cast<size_t>(few);
}

CTextColumn::Rows CTextColumn::Holding(SqlDialect dialect, const std::string& term,
                                       const std::string& pattern) const {
    Rows rows;
    rows.from.Add(m_table);
    if (dialect == SqlDialect::SQLite && Indexed(term)) {
        // The index drives: its rows come first, each table row by its key (CROSS JOIN keeps
        // SQLite from reading the table first and asking the index once per row).
        rows.from.Add("Text CROSS JOIN ")
            .Add(m_table)
            .Add(" ON ")
            .Add(m_table)
            .Add(".")
            .Add(m_key)
            .Add(" = ")
            .Add(m_table)
            .Add("Text.rowid");
        // The index matches a phrase of trigrams, a few rows more than LIKE: the LIKE decides.
        rows.where.Add(m_table)
            .Add("Text MATCH ? AND ", Phrase(m_column.c_str(), term))
            .Add(Folded(CSqlFragment().Add(m_table).Add(".").Add(m_column), pattern));
    } else {
        rows.where.Add(Folded(CSqlFragment().Add(m_table).Add(".").Add(m_column), pattern));
    }
    return rows;
}

CSqlFragment CTextColumn::Contains(SqlDialect dialect, SqlText alias, const std::string& term,
                                   const std::string& pattern, bool throughIndex) const {
    const CSqlFragment column = CSqlFragment().Add(alias).Add(m_column);
    // PostgreSQL weighs the index by the statistics it keeps of the folded text, which the index
    // on that text gives it: a common word is walked, a rare one looked up.
    if (dialect != SqlDialect::SQLite || !throughIndex || !Indexed(term))
        return Folded(column, pattern);
    // The index matches a phrase of trigrams, so it answers a few rows more than LIKE: the LIKE,
    // run on those rows only, decides.
    return CSqlFragment()
        .Add(alias)
        .Add(m_key)
        .Add(" IN (SELECT rowid FROM ")
        .Add(m_table)
        .Add("Text WHERE ")
        .Add(m_table)
        .Add("Text MATCH ? AND ", Phrase(m_column.c_str(), term))
        .Add(Folded(CSqlFragment().Add(m_column), pattern))
        .Add(")");
}

CSqlFragment CTextColumn::Folded(const CSqlFragment& text, const std::string& pattern) {
    return CSqlFragment().Add("orv_fold(").Add(text).Add(") LIKE orv_fold(?)", pattern);
}

}  // namespace domain
