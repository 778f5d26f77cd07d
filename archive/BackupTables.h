// The backup table list: for each of the container's 111 table numbers the table's backup and
// restore routines, its name, ID column and built-in maximum ID, and the description of its
// record (field order and encodings, the ID maps its keys pass through, the statements the
// routines run). The list itself is generated from the table catalogue (archive/BackupTables.cpp).
#pragma once

#include <cstdint>

#include "db/records/RecordIO.h"

class CArchiveFile;
struct RecEntry_t;
template <class Signature>
class CStatement;

constexpr int kBackupTableCount = 111;
constexpr int kBackupRegistryTable = 9;

// How a field travels in a record body.
enum BackupEncoding : unsigned char {
    BE_INT,         // 4 bytes
    BE_BYTE,        // 1 byte (bit and tinyint columns)
    BE_BIT_AS_INT,  // a bit column stored as 4 bytes
    BE_TIME,        // 16 bytes, all zero for NULL
    BE_TEXT,        // counted UTF-16LE
    BE_LONG_TEXT,   // the same, for long texts
};

struct BackupField_t {
    unsigned char column;  // the field of the record (index into RecTable_t::columns)
    unsigned char encoding;
    signed char map;  // table number whose ID map a restore passes the value through, or -1
};

enum BackupFlags : unsigned {
    BKF_MAP = 1u << 0,                   // a restore records old ID -> ID in the database
    BKF_OBJECTS = 1u << 1,               // ... and the row's ObjectID -> row ID
    BKF_LOOKUP_ALWAYS = 1u << 2,         // no built-in rows: every record is looked up
    BKF_OVERWRITE = 1u << 3,             // a row found is overwritten whatever the keep flag
    BKF_BUILTINS_OVERWRITTEN = 1u << 4,  // built-in rows are overwritten whatever the keep flag
    BKF_LIKE = 1u << 5,                  // the last match column is compared with LIKE
    BKF_QUIET = 1u << 6,                 // database errors of look-up and writes are ignored
    BKF_QUIET_INSERT = 1u << 7,          // database errors of the insert are ignored
    BKF_HISTORY_IDS = 1u << 8,           // ID1/ID2 are mapped by the history action
    BKF_FILE = 1u << 9,                  // the attachment's file follows the row fields
    BKF_NEW_ID = 1u << 10,               // a restored row gets an ID the database chooses
    BKF_LIVE = 1u << 11,  // the running installation's rows: kept, never cleared or overwritten
};

struct BackupLayout_t {
    int number;
    const RecEntry_t* record;  // the record type: descriptors, create, destroy
    const BackupField_t* fields;
    unsigned char fieldCount;   // every column of the table
    unsigned char listedCount;  // the fields every container carries; the rest trail them
    unsigned char newerFrom;    // first listed field that only newer containers carry
    int32_t newerVersion;       // ... from this header version on
    unsigned flags;
    int skipID;            // a row ID that is never restored, or 0
    int matchChooser;      // field whose value above 0 selects match, else matchAlt; -1: match only
    RecStatement_t scan;   // a block of rows after the key bound: key, then the fields
    RecStatement_t match;  // the natural key -> the key
    RecStatement_t matchAlt;     // sql null when there is none
    RecStatement_t insert;       // under the archived ID (identity insert), or a new ID
    RecStatement_t insertKeyed;  // under the archived ID, the identity left alone; sql null for
                                 // tables whose rows get new IDs
    RecStatement_t update;       // every field, by key
    const CStatement<int32_t()>* count;  // the table's rows
    const CStatement<void()>* clear;     // removes every row but the built-in ones
};

// One entry of the list; the index of the entry is the table number.
struct BackupTableDef {
    // Appends the row with this ID to the container's current record: 0, 3, 6 (no such row).
    int (*backup)(CArchiveFile& archive, int rowID);
    // Writes the container's current record back into the database: 0, 6 or the read's code.
    int (*restore)(CArchiveFile& archive, int archivedID);
    const char* tableName;
    const char* idColumn;
    int32_t builtInMax;
    const BackupLayout_t* layout;  // null for the registry pseudo-table
};

extern const BackupTableDef g_BackupTables[kBackupTableCount];
// Every table number once, in the order a restore must process them.
extern const int g_BackupOrder[kBackupTableCount];

// The generic routines behind the table list (backup/BackupEngine.cpp).
int BackupTableRow(CArchiveFile& archive, int rowID, const BackupLayout_t& layout);
int RestoreTableRow(CArchiveFile& archive, int archivedID, const BackupLayout_t& layout);
// The routines with more than rows (backup/RegistryBackup.cpp, backup/AttachmentBackup.cpp).
int BackupRegistry(CArchiveFile& archive, int ignoredID);
int RestoreRegistry(CArchiveFile& archive, int ignoredID);
int BackupAttachments(CArchiveFile& archive, int rowID);
int RestoreAttachment(CArchiveFile& archive, int archivedID);
