// A text column that searches look into for a word anywhere in it. The table catalogue gives such
// a column a trigram index on each database (its "search" lines); the condition built here lets
// the database answer from that index and still finds exactly the rows
// "orv_fold(column) LIKE orv_fold('%word%')" finds, since the index only narrows the rows the LIKE
// then judges. Both sides are folded (sqlext/): a search ignores case in every script, the two
// forms of the Greek sigma too.
#pragma once

#include <string>

#include "db/SqlBuilder.h"
#include "db/SqlDialect.h"
#include "db/SqlFragment.h"

class CODBCConn;

namespace domain {

class CTextColumn {
public:
    // table: the table as the catalogue names it; key: its identity key; column: the column.
    constexpr CTextColumn(SqlText table, SqlText key, SqlText column)
        : m_table(table), m_key(key), m_column(column) {}

    // Whether the index finds term (at least three whole characters); a shorter one has the
    // rows read instead.
    static bool Indexed(const std::string& term);

    // Whether at most `few` rows hold term, so that they are best read through the index. A
    // word more rows hold is found sooner by reading rows newest first until a page is full:
    // the index is asked how many, up to few + 1, so the question costs no more than its bound.
    bool FindsFew(CODBCConn& db, const std::string& term, int few) const;
    // Whether at most `few` rows hold exactly whole, asked of the column's own index: SQLite
    // would rather read every row of a common value through that index than walk the rows in
    // the order asked.
    bool HoldsFew(CODBCConn& db, const std::string& whole, int few) const;

    // The rows that hold term, read from the index first, for a statement that goes on from
    // them to other tables: `from` names the table (as the catalogue does) for the FROM, `where`
    // is their condition. A term too short for the index gives the plain LIKE.
    struct Rows {
        CSqlFragment from;
        CSqlFragment where;
    };
    Rows Holding(SqlDialect dialect, const std::string& term, const std::string& pattern) const;

    // The condition that the column of a row holds term. alias names the row's table in the
    // statement ("T." or ""); pattern is term as a LIKE pattern, "%" + escaped term + "%".
    // throughIndex false gives the plain LIKE on SQLite, for a word FindsFew says many rows
    // hold, which no index serves; PostgreSQL chooses by the statistics of the folded text.
    CSqlFragment Contains(SqlDialect dialect, SqlText alias, const std::string& term,
                          const std::string& pattern, bool throughIndex = true) const;

private:
    // The condition that text, folded, is like pattern folded.
    static CSqlFragment Folded(const CSqlFragment& text, const std::string& pattern);
    // PostgreSQL: whether so many of the newest rows hold the LIKE pattern that the table
    // plainly holds it in more than `few` rows.
    bool CommonInNewest(CODBCConn& db, const std::string& pattern, int few) const;
    // Whether the rows (a table and its condition) number at most few.
    static bool Few(CODBCConn& db, const CSqlFragment& rows, int few);

    SqlText m_table;
    SqlText m_key;
    SqlText m_column;
};

}  // namespace domain
