// The one engine behind the per-table backup and restore routines: it reads and writes a table's
// record field by field as the table's entry in the backup list describes it, and restores a row
// by the common rule (built-in rows, natural key, keep-existing flag, ID maps). What a few tables
// do differently is written out below where they depart from it.
#include <cstring>
#include <optional>
#include <string>

#include "archive/ArchiveFile.h"
#include "archive/BackupRows.h"
#include "archive/BackupTables.h"
#include "backup/QuietScope.h"
#include "backup/RestoreBatch.h"
#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/records/RecordCatalogue.h"

namespace {

using Timestamp = std::optional<TIMESTAMP_STRUCT>;

template <typename T>
T& Field(void* row, const RecColumn_t& c) {
    return *reinterpret_cast<T*>(static_cast<char*>(row) + c.offset);
}

const RecColumn_t& Column(const BackupLayout_t& layout, int field) {
    return layout.record->table().columns[field];
}

int32_t& IntField(void* row, const BackupLayout_t& layout, int field) {
    return Field<int32_t>(row, Column(layout, field));
}

// The field of the row that holds the named column; -1 when there is none.
int FieldNamed(const BackupLayout_t& layout, const char* name) {
    const RecTable_t& t = layout.record->table();
    for (int i = 0; i < t.columnCount; ++i)
        if (std::strcmp(t.columns[i].name, name) == 0) return i;
    return -1;
}

// A bit column's field is a bool, a tinyint's a byte; both travel as one byte.
unsigned char ByteOf(void* row, const RecColumn_t& c) {
    return c.kind == RK_BIT ? Field<bool>(row, c) : Field<unsigned char>(row, c);
}

void SetByte(void* row, const RecColumn_t& c, unsigned char value) {
    if (c.kind == RK_BIT)
        Field<bool>(row, c) = value != 0;
    else
        Field<unsigned char>(row, c) = value;
}

int AppendField(CArchiveFile& archive, void* row, const RecColumn_t& c, unsigned char encoding) {
    switch (encoding) {
        case BE_INT:
            return archive.WriteLong(Field<int32_t>(row, c));
        case BE_BYTE:
            return archive.WriteByte(char(ByteOf(row, c)));
        case BE_BIT_AS_INT:
            return archive.WriteLong(ByteOf(row, c));
        case BE_TIME:
            return archive.WriteTimeStamp(Field<Timestamp>(row, c));
        default:  // BE_TEXT, BE_LONG_TEXT
            return archive.WriteString(Field<std::string>(row, c).c_str());
    }
}

int ReadField(CArchiveFile& archive, void* row, const RecColumn_t& c, const BackupField_t& f) {
    int rc = ARC_OK;
    switch (f.encoding) {
        case BE_INT: {
            int32_t& value = Field<int32_t>(row, c);
            rc = archive.ReadLong(&value);
            if (rc == ARC_OK && f.map >= 0) archive.TranslateID(f.map, &value);
            break;
        }
        case BE_BYTE: {
            char value = 0;
            rc = archive.ReadByte(&value);
            SetByte(row, c, static_cast<unsigned char>(value));
            break;
        }
        case BE_BIT_AS_INT: {
            int value = 0;
            rc = archive.ReadLong(&value);
            SetByte(row, c, value != 0);
            break;
        }
        case BE_TIME:
            rc = archive.ReadTimeStamp(&Field<Timestamp>(row, c));
            break;
        case BE_LONG_TEXT:
            rc = archive.ReadString(&Field<std::string>(row, c), kArcMaxLongTextBytes);
            break;
        default:  // BE_TEXT: whole, whatever the column's width
            rc = archive.ReadString(&Field<std::string>(row, c));
            break;
    }
    return rc;
}

// The ID maps through which a history row's ID1 and ID2 point, by the row's action.
void MapHistoryIDs(CArchiveFile& archive, void* record, const BackupLayout_t& layout) {
    static const int action = FieldNamed(layout, "TicketActionID");
    static const int id1Field = FieldNamed(layout, "ID1");
    static const int id2Field = FieldNamed(layout, "ID2");
    int32_t& id1 = IntField(record, layout, id1Field);
    int32_t& id2 = IntField(record, layout, id2Field);
    switch (IntField(record, layout, action)) {
        case 1:  // created by a routing rule
            archive.TranslateID(ARC_TABLE_ROUTINGRULES, &id1);
            break;
        case 2:  // changed: ID1 says what
            if (id1 == 1) archive.TranslateID(ARC_TABLE_TICKETBOXES, &id2);
            if (id1 == 2) archive.TranslateID(ARC_TABLE_AGENTS, &id2);
            break;
        case 4:  // escalated
            archive.TranslateID(ARC_TABLE_AGENTS, &id2);
            break;
        case 5:  // message added
        case 6:  // message removed
            archive.TranslateID(id1 != 0 ? ARC_TABLE_INBOUNDMESSAGES : ARC_TABLE_OUTBOUNDMESSAGES,
                                &id2);
            break;
        default:
            break;
    }
}

// Call times travel as a pair: a note with only one of them keeps neither, as the notes' own
// statements store it.
void PairCallTimes(void* row, const RecTable_t& t) {
    if (t.shortWhen[0] < 0) return;
    Timestamp& first = Field<Timestamp>(row, t.columns[t.shortWhen[0]]);
    Timestamp& second = Field<Timestamp>(row, t.columns[t.shortWhen[1]]);
    if (!first || !second) first = second = std::nullopt;
}

// Rows held back for a multi-row insert go in before any other statement of the restore, which
// may read or change them.
void FlushHeldRows(CArchiveFile& archive) {
    if (CRestoreBatch* batch = archive.RestoreBatch()) batch->Flush();
}

// A row of the running installation with the record's ID or natural key, claimed or not: such
// a row stays as it is, and the record must not be added beside it.
bool LiveRowThere(CArchiveFile& archive, void* record, const BackupLayout_t& layout) {
    FlushHeldRows(archive);
    const RecTable_t& t = layout.record->table();
    int32_t& key = IntField(record, layout, 0);
    const int32_t archivedID = key;
    RecExecute(*archive.Query(), record, t, layout.match);
    if (RecFetch(*archive.Query(), record, t, layout.match)) return true;
    key = archivedID;
    return false;
}

}  // namespace

bool FindRestoredRow(CArchiveFile& archive, void* record, const BackupLayout_t& layout) {
    FlushHeldRows(archive);
    CODBCQuery& q = *archive.Query();
    const RecStatement_t& statement =
        layout.matchChooser >= 0 && IntField(record, layout, layout.matchChooser) <= 0
            ? layout.matchAlt
            : layout.match;
    const RecTable_t& t = layout.record->table();
    int32_t& key = IntField(record, layout, 0);
    const int32_t archivedID = key;
    RecExecute(q, record, t, statement);
    while (RecFetch(q, record, t, statement))
        if (!archive.IsClaimed(layout.number, key)) return true;
    key = archivedID;
    return false;
}

int AppendBackupFields(CArchiveFile& archive, void* record, const BackupLayout_t& layout, int from,
                       int to) {
    const RecTable_t& t = layout.record->table();
    for (int i = from; i < to; ++i) {
        const BackupField_t& f = layout.fields[i];
        int rc = AppendField(archive, record, t.columns[f.column], f.encoding);
        if (rc != ARC_OK) return rc;
    }
    return ARC_OK;
}

int ReadBackupFields(CArchiveFile& archive, void* record, const BackupLayout_t& layout, int from,
                     int to) {
    const RecTable_t& t = layout.record->table();
    for (int i = from; i < to; ++i) {
        const BackupField_t& f = layout.fields[i];
        int rc = ReadField(archive, record, t.columns[f.column], f);
        if (rc != ARC_OK) return rc;
    }
    return ARC_OK;
}

int ReadListedFields(CArchiveFile& archive, void* record, const BackupLayout_t& layout) {
    const int listed =
        archive.Version() >= layout.newerVersion ? layout.listedCount : layout.newerFrom;
    return ReadBackupFields(archive, record, layout, 0, listed);
}

int ReadTrailingFields(CArchiveFile& archive, void* record, const BackupLayout_t& layout) {
    if (archive.AtRecordEnd()) return ARC_OK;
    return ReadBackupFields(archive, record, layout, layout.listedCount, layout.fieldCount);
}

CBackupRecord::CBackupRecord(const BackupLayout_t& layout, int id)
    : m_layout(layout), m_record(layout.record->table().create()) {
    Key() = id;
}

CBackupRecord::~CBackupRecord() {
    m_layout.record->table().destroy(m_record);
}

int32_t& CBackupRecord::Key() {
    return IntField(m_record, m_layout, 0);
}

int BackupTableRow(CArchiveFile& archive, int rowID, const BackupLayout_t& layout) {
    CBackupRecord row(layout, rowID);
    if (RecQuery(*archive.Query(), row.Get(), layout.record->table()) != 0) return ARC_NOT_FOUND;
    return AppendBackupFields(archive, row.Get(), layout, 0, layout.fieldCount);
}

int RestoreTableRow(CArchiveFile& archive, int archivedID, const BackupLayout_t& layout) {
    CBackupRecord row(layout, archivedID);
    int rc = ReadListedFields(archive, row.Get(), layout);
    if (rc == ARC_OK) rc = ReadTrailingFields(archive, row.Get(), layout);
    if (rc != ARC_OK) return rc;
    if (layout.flags & BKF_HISTORY_IDS) MapHistoryIDs(archive, row.Get(), layout);
    PairCallTimes(row.Get(), layout.record->table());
    if (!(layout.flags & BKF_QUIET))
        return WriteRestoredRow(archive, row.Get(), layout, archivedID);
    CQuietScope quiet(*archive.Query());
    try {
        return WriteRestoredRow(archive, row.Get(), layout, archivedID);
    } catch (const ODBCError_t&) {
        quiet.Failed();
        return ARC_OK;
    }
}

const RecStatement_t& RestoreInsert(const CArchiveFile& archive, const BackupLayout_t& layout) {
    return archive.DeferIdentity() && layout.insertKeyed.sql ? layout.insertKeyed : layout.insert;
}

int WriteRestoredRow(CArchiveFile& archive, void* record, const BackupLayout_t& layout,
                     int archivedID) {
    if (layout.skipID != 0 && archivedID == layout.skipID) return ARC_OK;
    CODBCQuery& q = *archive.Query();
    const RecTable_t& t = layout.record->table();
    const int builtInMax = g_BackupTables[layout.number].builtInMax;
    int32_t& key = IntField(record, layout, 0);
    key = archivedID;

    const bool live = layout.flags & BKF_LIVE;
    const bool lookupAlways = layout.flags & BKF_LOOKUP_ALWAYS;
    const bool builtIn = !lookupAlways && archivedID <= builtInMax;
    bool found = builtIn;
    if (live) {
        found = LiveRowThere(archive, record, layout);
    } else if (!builtIn && (lookupAlways || !archive.ClearedTarget())) {
        found = FindRestoredRow(archive, record, layout);
        // The built-in row under another name (a renamed administrator) is still that row: a
        // new row under its ID would collide with it.
        if (!found && archivedID <= builtInMax) found = true;
    }

    int rc = ARC_OK;
    const RecStatement_t& insert = RestoreInsert(archive, layout);
    CRestoreBatch* batch = archive.RestoreBatch();
    if (!found && batch && CRestoreBatch::CanHold(archive, layout, insert)) {
        batch->Add(layout, insert, record, archivedID);
    } else if (!found) {
        FlushHeldRows(archive);
        if (layout.flags & BKF_QUIET_INSERT) {
            CQuietScope quiet(q);
            try {
                RecWrite(q, record, t, insert);
            } catch (const ODBCError_t&) {
                quiet.Failed();
                return ARC_OK;
            }
        } else {
            RecWrite(q, record, t, insert);
        }
        if (layout.flags & BKF_NEW_ID) key = q.GetLastInsertID();
    } else {
        FlushHeldRows(archive);
        const bool keep = live || (archive.KeepExisting() && !(layout.flags & BKF_OVERWRITE) &&
                                   !(builtIn && (layout.flags & BKF_BUILTINS_OVERWRITTEN)));
        if (!keep && RecWrite(q, record, t, layout.update) != 1) {
            // A built-in row that this database lacks: in a cleared database it is added back
            // rather than lost.
            if (builtIn && archive.ClearedTarget())
                RecWrite(q, record, t, insert);
            else
                rc = ARC_NOT_FOUND;
        }
    }
    if (!live && (!archive.ClearedTarget() || lookupAlways)) archive.Claim(layout.number, key);
    if (layout.flags & BKF_MAP) archive.AddIDMapping(layout.number, archivedID, key);
    if (layout.flags & BKF_OBJECTS) {
        const int objectField = FieldNamed(layout, "ObjectID");
        if (objectField >= 0)
            archive.AddObjectIDMapping(IntField(record, layout, objectField), key);
    }
    return rc;
}
