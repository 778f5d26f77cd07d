// Restored rows held back and inserted several to a statement. Alone, every row costs a round
// trip, a statement run and, on PostgreSQL, the driver's savepoint around it (and on SQLite the
// trigram indexes' flush at every statement's end); a multi-row INSERT pays those once for the
// lot. Rows of one table are held at a time: whatever else reads or writes the database during
// a restore flushes first, and the driver flushes at the end of every table.
#pragma once

#include <string>
#include <vector>

#include "foundation/Exceptions.h"

class CArchiveFile;
class CODBCQuery;
struct BackupLayout_t;
struct RecStatement_t;

// A restored row that the database refused: its table number and archived ID, with the
// database's error.
struct RefusedRow_t {
    int tableNumber;
    int archivedID;
    ODBCError_t error;
};

class CRestoreBatch {
public:
    explicit CRestoreBatch(CODBCQuery& query);
    ~CRestoreBatch();
    CRestoreBatch(const CRestoreBatch&) = delete;
    CRestoreBatch& operator=(const CRestoreBatch&) = delete;

    // Whether a row of the layout may wait for its insert: the restore needs nothing back from
    // it (no ID that the database chooses), its failure is the whole restore's (rows that may
    // fail alone run one at a time behind their own savepoint), and the statement is one plain
    // INSERT ... VALUES (...).
    static bool CanHold(const CArchiveFile& archive, const BackupLayout_t& layout,
                        const RecStatement_t& insert);
    // Keeps a copy of the record for the insert; the held rows run once there are enough.
    void Add(const BackupLayout_t& layout, const RecStatement_t& insert, const void* record,
             int archivedID);
    // Runs the rows held. A statement the database refuses is undone and its rows run again one
    // at a time, so that the row at fault fails alone, with the error it has alone: thrown as
    // RefusedRow_t.
    void Flush();

private:
    void ReleaseRecords();
    std::string RowsText(int rows) const;

    CODBCQuery& m_query;
    const BackupLayout_t* m_layout = nullptr;
    const RecStatement_t* m_insert = nullptr;
    std::string m_head, m_row;  // the insert up to VALUES, and its one row of placeholders
    int m_rowsPerStatement = 1;
    std::vector<void*> m_records;  // records of m_layout's table; the first m_count are held
    std::vector<int> m_archivedIDs;
    int m_count = 0;
    size_t m_bytes = 0;  // what the held rows' values take, long texts included
};
