#include "services/TextColumn.h"

namespace {

// The FTS5 trigram index finds a text of at least three characters; a shorter one matches
// nothing there, so the plain LIKE has to read the rows.
constexpr size_t kShortestIndexed = 3;

// Complete UTF-8 characters only: a term clipped in the middle of a character would otherwise
// look for a character no text holds.
std::string WholeCharacters(const std::string& text, size_t& characters) {
    characters = 0;
    size_t end = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (i + length > text.size()) break;
        i += length;
        end = i;
        ++characters;
    }
    return text.substr(0, end);
}

}  // namespace

bool CTextColumn::Indexed(const std::string& term) {
    size_t characters = 0;
    WholeCharacters(term, characters);
    return characters >= kShortestIndexed;
}

CSqlFragment CTextColumn::Contains(SqlDialect dialect, SqlText alias, const std::string& term,
                                   const std::string& pattern) const {
    CSqlFragment out;
    if (dialect == SqlDialect::PostgreSQL)
        // LIKE on a case-insensitive column is ILIKE on its text, and only the text form is
        // served by the trigram index.
        return out.Add("CAST(").Add(alias).Add(m_column).Add(" AS text) ILIKE ?", pattern);
    size_t characters = 0;
    const std::string phrase = WholeCharacters(term, characters);
    if (dialect != SqlDialect::SQLite || characters < kShortestIndexed)
        return out.Add(alias).Add(m_column).Add(" LIKE ?", pattern);
    // The index folds case beyond ASCII and matches a phrase of trigrams, so it answers a few
    // rows more than LIKE: the LIKE, run on those rows only, decides.
    std::string quoted;
    for (char c : phrase) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out.Add(alias)
        .Add(m_key)
        .Add(" IN (SELECT rowid FROM ")
        .Add(m_table)
        .Add("Text WHERE ")
        .Add(m_table)
        .Add("Text MATCH ? AND ", std::string(m_column.c_str()) + " : \"" + quoted + "\"")
        .Add(m_column)
        .Add(" LIKE ?)", pattern);
}
