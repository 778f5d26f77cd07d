// The pieces of the table-driven backup engine that the routines with more than rows (the
// attachments) build on: a table's record, reading and writing ranges of its fields, and the
// common restore rule for a record that has been read.
#pragma once

#include <cstdint>

class CArchiveFile;
struct BackupLayout_t;
struct AttachmentsRow;
struct RecStatement_t;

// A new row of the table (with the defaults a restored row starts from) with its key set.
class CBackupRecord {
public:
    CBackupRecord(const BackupLayout_t& layout, int id);
    ~CBackupRecord();
    CBackupRecord(const CBackupRecord&) = delete;
    CBackupRecord& operator=(const CBackupRecord&) = delete;
    void* Get() { return m_record; }
    int32_t& Key();

private:
    const BackupLayout_t& m_layout;
    void* m_record;
};

// Fields [from, to) of the table's list appended to the container's record, or read from it
// (IDs passed through their maps). Each answers ARC_OK or the first failing code.
int AppendBackupFields(CArchiveFile& archive, void* record, const BackupLayout_t& layout, int from,
                       int to);
int ReadBackupFields(CArchiveFile& archive, void* record, const BackupLayout_t& layout, int from,
                     int to);
// The fields every container carries (those of newer containers only when this one is new
// enough), and the trailing ones when the record still holds bytes.
int ReadListedFields(CArchiveFile& archive, void* record, const BackupLayout_t& layout);
int ReadTrailingFields(CArchiveFile& archive, void* record, const BackupLayout_t& layout);
// The natural-key look-up: true when a row is there that this restore has not claimed yet (its
// ID then stands in the record's key); false leaves the key as it was.
bool FindRestoredRow(CArchiveFile& archive, void* record, const BackupLayout_t& layout);
// The statement that inserts a restored row: the keyed one while the container defers the
// identities, else the table's own.
const RecStatement_t& RestoreInsert(const CArchiveFile& archive, const BackupLayout_t& layout);
// The common restore rule for a record read in full: skip, built-in row, natural key, keep or
// overwrite, insert, ID maps. Answers 0 or 6; database failures throw ODBCError_t.
int WriteRestoredRow(CArchiveFile& archive, void* record, const BackupLayout_t& layout,
                     int archivedID);

// An attachment row as its record: the row fields, the file's content, the trailing fields.
int AppendAttachmentRecord(CArchiveFile& archive, AttachmentsRow& row);
