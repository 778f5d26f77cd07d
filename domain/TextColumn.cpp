#include "domain/TextColumn.h"

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/TextColumn.sql.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"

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
    CSqlFragment rows;
    rows.Add(m_table);
    if (db.GetDialect() == SqlDialect::PostgreSQL) {
        // The planner cannot tell how many rows hold a word from its trigrams, and would read
        // every one of a common word's rows to sort them: the index is asked, as on SQLite.
        CORVString pattern(term);
        pattern.EscapeLikePattern();
        rows.Add(" WHERE CAST(").Add(m_column).Add(" AS text) ILIKE ?", "%" + pattern.str() + "%");
    } else if (db.GetDialect() == SqlDialect::SQLite) {
        rows.Add("Text WHERE ").Add(m_table).Add("Text MATCH ?", Phrase(m_column.c_str(), term));
    } else {
        return true;
    }
    return Few(db, rows, few);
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
    return kFirstRows.All(db, slots, rows.Values()).size() <= static_cast<size_t>(few);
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
        rows.where.Add(m_table).Add("Text MATCH ?", Phrase(m_column.c_str(), term));
    } else if (dialect == SqlDialect::PostgreSQL && Indexed(term)) {
        rows.where.Add("CAST(").Add(m_table).Add(".").Add(m_column).Add(" AS text) ILIKE ?",
                                                                        pattern);
    } else {
        rows.where.Add(m_table).Add(".").Add(m_column).Add(" LIKE ?", pattern);
    }
    return rows;
}

CSqlFragment CTextColumn::Contains(SqlDialect dialect, SqlText alias, const std::string& term,
                                   const std::string& pattern, bool throughIndex) const {
    CSqlFragment out;
    if (dialect == SqlDialect::PostgreSQL && throughIndex)
        // LIKE on a case-insensitive column is ILIKE on its text, and only the text form is
        // served by the trigram index.
        return out.Add("CAST(").Add(alias).Add(m_column).Add(" AS text) ILIKE ?", pattern);
    if (dialect != SqlDialect::SQLite || !throughIndex || !Indexed(term))
        return out.Add(alias).Add(m_column).Add(" LIKE ?", pattern);
    // The index folds case beyond ASCII and matches a phrase of trigrams, so it answers a few
    // rows more than LIKE: the LIKE, run on those rows only, decides.
    return out.Add(alias)
        .Add(m_key)
        .Add(" IN (SELECT rowid FROM ")
        .Add(m_table)
        .Add("Text WHERE ")
        .Add(m_table)
        .Add("Text MATCH ? AND ", Phrase(m_column.c_str(), term))
        .Add(m_column)
        .Add(" LIKE ?)", pattern);
}
