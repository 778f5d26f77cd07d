// CTableRow: what every table's row (db/rows/Rows.h, generated from the table catalogue) can do
// with the whole row: read it by its key, add it, write it back, delete it. The row's own struct
// lists the columns; the statements behind these are entered in the statement catalogue like any
// other.
#pragma once

#include <cstdint>
#include <optional>

#include "db/Statement.h"

template <class Row>
struct CTableRow {
    // The row with this key, if any.
    static std::optional<Row> ById(CODBCConn& db, int32_t id);
    // Adds the row under a new key, which it returns (the row's own key is not written).
    static int32_t Insert(CODBCConn& db, const Row& row);
    // Writes every column of the row under its key; the number of rows changed (0 or 1).
    static long Update(CODBCConn& db, const Row& row);
    // Deletes the row with this key; the number of rows deleted (0 or 1).
    static long Delete(CODBCConn& db, int32_t id);
};
