// Whole backups, restores, archives and imports over the table list. Backups read every table
// from one snapshot, so agents may go on working meanwhile. Restores and imports check the whole
// file before they touch anything and run in one transaction; files they extracted are taken
// away again when it does not commit.
#include "backup/BackupDriver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "archive/ArchiveFile.h"
#include "archive/ArchiveRows.h"
#include "archive/BackupRows.h"
#include "archive/BackupTables.h"
#include "archive/RecordReadAhead.h"
#include "backup/BackupDriver.sql.h"
#include "backup/FileRoom.h"
#include "backup/RestoreBatch.h"
#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "db/records/RecordCatalogue.h"
#include "db/records/Schema.h"
#include "db/rows/Rows.h"
#include "domain/ArchivedMessage.h"
#include "domain/PurgeFns.h"
#include "domain/TicketHistoryFns.h"
#include "foundation/AttachFns.h"
#include "foundation/Cipher.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"

namespace {

constexpr int kProgressEvery = 1000;  // rows between progress reports and cancel checks
// Records of one table from which a restore defers its indexes and reads its records ahead.
constexpr int64_t kBulkRows = 10000;
constexpr int kStepArchive = 2;
constexpr int kStepData = 3;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Describe(const ODBCError_t& e) {
    char text[700];
    std::snprintf(text, sizeof text, "database error %d [%s] %s", e.m_code, e.m_sqlState,
                  e.m_message);
    return text;
}

std::string Describe(const CORVException& e) {
    return e.GetMessageText();
}

MaintReport_t Failure(MaintOutcome outcome, std::string detail) {
    MaintReport_t r;
    r.outcome = outcome;
    r.detail = std::move(detail);
    return r;
}

// Counts rows and passes progress on every kProgressEvery of them.
class CRowCounter {
public:
    CRowCounter(IMaintenanceProgress* progress, int step, const char* verb, int64_t total)
        : m_progress(progress), m_step(step), m_verb(verb), m_total(total) {}

    // False when the operation should stop. Asked at every table's first row and then every
    // kProgressEvery rows.
    bool Count(const char* table) {
        ++m_rows;
        if (table == m_table && m_rows % kProgressEvery != 0) return true;
        m_table = table;
        return Tell(table);
    }
    bool Tell(const char* table) {
        if (!m_progress) return true;
        char text[200];
        if (m_total > 0)
            std::snprintf(text, sizeof text, "%s %s: %lld of %lld rows", m_verb, table,
                          static_cast<long long>(m_rows), static_cast<long long>(m_total));
        else
            std::snprintf(text, sizeof text, "%s %s: %lld rows", m_verb, table,
                          static_cast<long long>(m_rows));
        m_progress->Report(m_step, text);
        return !m_progress->Cancelled();
    }
    int64_t Rows() const { return m_rows; }

private:
    IMaintenanceProgress* m_progress;
    int m_step;
    const char* m_verb;
    int64_t m_total;
    int64_t m_rows = 0;
    const char* m_table = nullptr;
};

int64_t CountRows(CODBCQuery& q, const BackupLayout_t& layout) {
    return layout.count->One(*q.GetConnection()).value_or(0);
}

// The records of one table, in file order. Every record is loaded with its cursor at 0.
class CTableRecords {
public:
    CTableRecords(CArchiveFile& archive, int tableNumber) : m_archive(archive) {
        uint64_t records = 0;
        for (uint32_t i = 0; i < archive.TableCount(); ++i) {
            const ArcIndexEntry_t& e = archive.IndexEntry(int(i));
            if (e.tableNumber != tableNumber) continue;
            m_entries.push_back(int(i));
            records += e.recordCount;
        }
        // A thread of its own pays for itself over a big table only.
        if (records >= uint64_t(kBulkRows))
            m_ahead =
                std::make_unique<CRecordReadAhead>(archive, m_entries, RecordLimit(tableNumber));
    }
    // ARC_OK with the record loaded, ARC_NOT_FOUND after the last, or the reader's code.
    int Next(int* rowID) {
        if (m_ahead) return m_ahead->Next(m_archive, rowID);
        while (m_entry < m_entries.size()) {
            const ArcIndexEntry_t& e = m_archive.IndexEntry(m_entries[m_entry]);
            if (m_record >= e.recordCount) {
                ++m_entry;
                m_record = 0;
                continue;
            }
            ArcRecordHeader_t header;
            int rc = m_archive.ReadRecordHeader(e, m_record++, &header);
            if (rc == ARC_OK) rc = m_archive.ReadRecord(header, RecordLimit(e.tableNumber));
            m_archive.SetCursor(0);
            *rowID = header.rowID;
            return rc;
        }
        return ARC_NOT_FOUND;
    }

private:
    CArchiveFile& m_archive;
    std::vector<int> m_entries;
    size_t m_entry = 0;
    uint32_t m_record = 0;
    std::unique_ptr<CRecordReadAhead> m_ahead;
};

// An attachment record's file counts with the size it declares behind the row's fields.
int DeclareFileOf(CArchiveFile& archive, int tableNumber, int rowID) {
    const BackupLayout_t* layout = g_BackupTables[tableNumber].layout;
    if (!layout || !(layout->flags & BKF_FILE)) return ARC_OK;
    CBackupRecord record(*layout, rowID);
    const int rc = ReadListedFields(archive, record.Get(), *layout);
    return rc != ARC_OK ? rc
                        : archive.DeclareEmbeddedFile(*static_cast<AttachmentsRow*>(record.Get()));
}

// The records of one table, or with -1 of every table.
int64_t RecordCount(CArchiveFile& archive, int tableNumber = -1) {
    int64_t total = 0;
    for (uint32_t i = 0; i < archive.TableCount(); ++i) {
        const ArcIndexEntry_t& e = archive.IndexEntry(int(i));
        if (tableNumber < 0 || int(e.tableNumber) == tableNumber) total += e.recordCount;
    }
    return total;
}

// Every row of the table in ID order into the record, one at a time, while row() answers true.
// The scan statement reads a block of rows after the last key read: no driver holds a whole
// table in memory, and the snapshot keeps the blocks consistent with each other.
template <class Row>
void ScanTable(CODBCQuery& q, void* record, const BackupLayout_t& layout, Row row) {
    const RecTable_t& t = layout.record->table();
    int32_t& key = *reinterpret_cast<int32_t*>(static_cast<char*>(record) + t.columns[0].offset);
    key = INT32_MIN;
    for (;;) {
        RecExecute(q, record, t, layout.scan);
        int fetched = 0;
        while (RecFetch(q, record, t, layout.scan)) {
            ++fetched;
            if (!row()) return;
        }
        if (fetched == 0) return;
    }
}

// Appends the fetched row as the table's record and stores it.
int StoreRow(CArchiveFile& archive, void* record, const BackupLayout_t& layout, int rowID) {
    archive.ClearRecord();
    int rc = (layout.flags & BKF_FILE)
                 ? AppendAttachmentRecord(archive, *static_cast<AttachmentsRow*>(record))
                 : AppendBackupFields(archive, record, layout, 0, layout.fieldCount);
    if (rc != ARC_OK) return rc;
    return archive.StoreRecord(layout.number, rowID);
}

MaintReport_t Refused(int tableNumber, int archivedID, const ODBCError_t& e) {
    return Failure(kMaintDatabaseError, std::string(g_BackupTables[tableNumber].tableName) +
                                            " row " + std::to_string(archivedID) +
                                            " could not be restored: " + Describe(e));
}

// Runs one table's restore routine over each of its records. Database errors name the row: the
// row being restored, or the held row that the batch found at fault.
MaintReport_t RestoreTable(CArchiveFile& archive, int tableNumber, CRowCounter& counter) {
    const BackupTableDef& def = g_BackupTables[tableNumber];
    CTableRecords records(archive, tableNumber);
    int rowID = 0;
    try {
        for (;;) {
            int rc = records.Next(&rowID);
            if (rc == ARC_NOT_FOUND) break;
            if (rc == ARC_OK) rc = def.restore(archive, rowID);
            // What the routine left unread must still end within the record's bound.
            if (rc == ARC_OK) rc = archive.FinishRecord();
            if (rc != ARC_OK) {
                char text[200];
                std::snprintf(
                    text, sizeof text, "%s row %d could not be restored (code %d%s)", def.tableName,
                    rowID, rc,
                    rc == ARC_TOO_LARGE
                        ? ": larger than a record of its table can be, or its file than it declares"
                        : "");
                return Failure(kMaintRowError, text);
            }
            if (!counter.Count(def.tableName)) return Failure(kMaintCancelled, "cancelled");
        }
        if (CRestoreBatch* batch = archive.RestoreBatch()) batch->Flush();
    } catch (const RefusedRow_t& refused) {
        return Refused(refused.tableNumber, refused.archivedID, refused.error);
    } catch (const ODBCError_t& e) {
        return Refused(tableNumber, rowID, e);
    }
    return {};
}

// Groups and ticket boxes restored under other IDs take their access objects along.
void FollowObjects(CODBCQuery& q, const CArchiveFile& archive) {
    for (const auto& [objectID, actualID] : archive.ObjectIDMap())
        kFollowObject.Execute(*q.GetConnection(), actualID, objectID, actualID);
}

void RemoveFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) ::unlink(path.c_str());
}

// The work of a restore or import inside its transaction; the caller commits.
using RestoreWork = MaintReport_t (*)(CODBCQuery&, CArchiveFile&, CRowCounter&, int);

// finish runs inside the transaction once the work succeeded, before the commit.
MaintReport_t RunRestore(CODBCQuery& q, CArchiveFile& archive, CRowCounter& counter,
                         RestoreWork work, int argument, IMaintenanceProgress* progress,
                         const std::function<void(CODBCQuery&)>& finish = {}) {
    archive.TrackExtractedFiles(true);
    // PostgreSQL moves a sequence past explicit IDs only when told: once per table at the end.
    // SQLite takes explicit IDs as they are, so its keyed insert is the same statement.
    const SqlDialect dialect = q.GetConnection()->GetDialect();
    archive.SetDeferIdentity(dialect == SqlDialect::PostgreSQL || dialect == SqlDialect::SQLite);
    CRestoreBatch batch(q);
    archive.SetRestoreBatch(&batch);
    MaintReport_t report;
    try {
        CDbTransaction transaction(q);
        // A whole restore rewrites every ticket: the counts are counted once at the end, and the
        // text indexes built once.
        const std::vector<std::string> countTriggers =
            archive.ClearedTarget() ? SuspendCounts(q) : std::vector<std::string>{};
        const std::vector<std::string> textTriggers =
            archive.ClearedTarget() ? SuspendTextIndexes(q) : std::vector<std::string>{};
        report = work(q, archive, counter, argument);
        if (report.outcome == kMaintOk) {
            if (!countTriggers.empty()) RecountCounts(q, countTriggers);
            RebuildTextIndexes(q, textTriggers);
            FollowObjects(q, archive);
            if (finish) finish(q);
            if (archive.DeferIdentity())
                for (const BackupTableDef& def : g_BackupTables)
                    if (def.layout) SyncIdentity(q, def.tableName, def.idColumn);
            if (progress) progress->Report(kStepData, "Committing the restored data");
            transaction.Commit();
        }
    } catch (const ODBCError_t& e) {
        report = Failure(kMaintDatabaseError, Describe(e));
    } catch (const CORVException& e) {
        report = Failure(kMaintFileError, Describe(e));
    }
    archive.SetRestoreBatch(nullptr);
    if (report.outcome != kMaintOk) RemoveFiles(archive.TakeExtractedFiles());
    // Committed or not, the whole database went through SQLite's log: left alone, its file
    // would stay as large as the database.
    q.GetConnection()->TruncateLog();
    report.rows = counter.Rows();
    return report;
}

// Every row but the built-in ones and the running installation's own goes, children first. The
// text indexes' and counts' triggers are suspended by now, so a table without built-in rows is
// emptied whole (BackupTables.h).
void ClearDatabase(CODBCQuery& q) {
    for (int i = kBackupTableCount - 1; i >= 0; --i) {
        const BackupTableDef& def = g_BackupTables[g_BackupOrder[i]];
        if (def.layout && !(def.layout->flags & BKF_LIVE))
            def.layout->clear->Execute(*q.GetConnection());
    }
}

MaintReport_t RestoreAllTables(CODBCQuery& q, CArchiveFile& archive, CRowCounter& counter, int) {
    ClearDatabase(q);
    for (int tableNumber : g_BackupOrder) {
        if (tableNumber == kBackupRegistryTable) continue;
        // Into a table that gets many rows, the secondary indexes are built once after them: a
        // sort is far cheaper than as many inserts into each index as there are rows.
        std::vector<std::string> indexes;
        if (RecordCount(archive, tableNumber) >= kBulkRows)
            indexes = DropSecondaryIndexes(q, g_BackupTables[tableNumber].tableName);
        MaintReport_t r = RestoreTable(archive, tableNumber, counter);
        if (r.outcome != kMaintOk) return r;
        CreateIndexes(q, indexes);
    }
    return {};
}

// The messages archiving left marked in the database make way for their archived copies.
MaintReport_t ImportTables(CODBCQuery& q, CArchiveFile& archive, CRowCounter& counter,
                           int archiveID) {
    domain::ClearArchivedMessages(*q.GetConnection(), archiveID);
    for (int tableNumber : g_BackupOrder) {
        if (tableNumber == kBackupRegistryTable) continue;
        MaintReport_t r = RestoreTable(archive, tableNumber, counter);
        if (r.outcome != kMaintOk) return r;
    }
    return {};
}

MaintReport_t OpenChecked(CArchiveFile& archive, const std::string& path,
                          const HoldDatabase& hold) {
    int rc = archive.Open(path, true);
    if (rc == ARC_BAD_MAGIC || rc == ARC_READ_FAILED)
        return Failure(kMaintBadFile, path + " is not a backup or archive file");
    if (rc == ARC_CANNOT_OPEN) return Failure(kMaintFileError, path + " cannot be opened");
    if (rc != ARC_OK)
        return Failure(kMaintBadFile, path + " is damaged (code " + std::to_string(rc) + ")");
    std::string detail;
    if (CheckContainer(archive, &detail) != ARC_OK)
        return Failure(kMaintBadFile, path + " is damaged: " + detail + "; nothing was changed");
    rc = CheckRoomForFiles(archive, &detail);
    if (rc == ARC_WRITE_FAILED || rc == ARC_CANNOT_CREATE)
        return Failure(kMaintFileError, path + ": " + detail + "; nothing was changed");
    if (rc != ARC_OK)
        return Failure(kMaintBadFile, path + " is damaged: " + detail + "; nothing was changed");
    if (hold && !hold())
        return Failure(kMaintFileError, "the database could not be held for maintenance");
    return {};
}

bool ArchivePathOf(CODBCQuery& q, int archiveID, std::string* path) {
    const std::optional<ArchivesRow> row = ArchivesRow::ById(*q.GetConnection(), archiveID);
    if (!row) return false;
    *path = row->ArcFilePath;
    return true;
}

CORVString IdList(const std::vector<int>& ids) {
    return CORVString(domain::JoinIds(ids).c_str());
}

}  // namespace

int CheckContainer(CArchiveFile& archive, std::string* detail) {
    int rc = archive.VerifyChecksum();
    if (rc == ARC_CORRUPT) {
        *detail = "its checksum does not match its content";
        return rc;
    }
    if (rc != ARC_OK && rc != ARC_NOT_FOUND) {
        *detail = "it cannot be read";
        return rc;
    }
    const bool verified = rc == ARC_OK;
    std::set<int> seen;
    uint64_t end = kArcHeaderBytes + uint64_t(archive.TableCount()) * kArcEntryBytes;
    for (uint32_t i = 0; i < archive.TableCount(); ++i) {
        const ArcIndexEntry_t& e = archive.IndexEntry(int(i));
        if (e.tableNumber < 0 || e.tableNumber >= kBackupTableCount ||
            !seen.insert(e.tableNumber).second) {
            *detail = "its index is damaged";
            return ARC_BAD_MAGIC;
        }
        if (verified) continue;
        // A file written elsewhere has no checksum: every record must at least read and
        // inflate, and the file must end where its content ends.
        if (e.recordCount > 0)
            end = std::max(end, e.Offset() + uint64_t(e.recordCount) * kArcEntryBytes);
        for (uint32_t j = 0; j < e.recordCount; ++j) {
            ArcRecordHeader_t header;
            rc = archive.ReadRecordHeader(e, j, &header);
            if (rc == ARC_OK) rc = archive.ReadRecord(header, RecordLimit(e.tableNumber));
            if (rc == ARC_OK) rc = DeclareFileOf(archive, e.tableNumber, header.rowID);
            // Inflated to its end in pieces, none of them kept: the check costs no memory.
            if (rc == ARC_OK) rc = archive.FinishRecord();
            if (rc != ARC_OK) {
                *detail = "record " + std::to_string(j) + " of table " +
                          std::to_string(e.tableNumber) +
                          (rc == ARC_TOO_LARGE ? " is larger than a record of its table can be"
                                               : " cannot be read");
                return rc;
            }
            end = std::max(end, header.Offset() + header.compressedLength);
        }
    }
    if (!verified && end != archive.FileSize()) {
        *detail = "it does not end where its content ends";
        return ARC_CORRUPT;
    }
    return ARC_OK;
}

MaintReport_t WriteBackup(CODBCConn& connection, const std::string& path,
                          IMaintenanceProgress* progress) {
    const auto start = Clock::now();
    const std::string part = path + ".part";
    CODBCQuery q(&connection);
    // The backup names the key its secrets are enciphered with; without a key file there is
    // nothing to name, and a restore will treat its secrets as another key's.
    try {
        RecordKeyFingerprint(connection, ReadCipherKey());
    } catch (const CORVException&) {
    }
    auto archive = std::make_unique<CArchiveFile>(&q);
    if (archive->Open(part, false) != ARC_OK)
        return Failure(kMaintFileError, part + " cannot be created");
    MaintReport_t report;
    int64_t rows = 0;
    try {
        CDbSnapshot snapshot(connection);
        int64_t total = 0;
        for (const BackupTableDef& def : g_BackupTables)
            if (def.layout) total += CountRows(q, *def.layout);
        CRowCounter counter(progress, kStepData, "Backing up", total);

        archive->ClearRecord();
        int rc = BackupRegistry(*archive, 0);
        if (rc == ARC_OK) rc = archive->StoreRecord(kBackupRegistryTable, 0);
        for (int n = 0; rc == ARC_OK && n < kBackupTableCount && report.outcome == kMaintOk; ++n) {
            const BackupTableDef& def = g_BackupTables[n];
            if (!def.layout) continue;
            const BackupLayout_t& layout = *def.layout;
            CBackupRecord row(layout, 0);
            ScanTable(q, row.Get(), layout, [&] {
                rc = StoreRow(*archive, row.Get(), layout, row.Key());
                if (rc == ARC_OK && !counter.Count(def.tableName))
                    report = Failure(kMaintCancelled, "cancelled");
                return rc == ARC_OK && report.outcome == kMaintOk;
            });
        }
        rows = counter.Rows();
        if (rc == ARC_OK && report.outcome == kMaintOk) {
            if (progress) progress->Report(kStepData, "Finishing the backup file");
            rc = archive->FinishWrite();
        }
        if (rc != ARC_OK && report.outcome == kMaintOk)
            report = Failure(kMaintFileError,
                             part + " could not be written (code " + std::to_string(rc) + ")");
    } catch (const ODBCError_t& e) {
        report = Failure(kMaintDatabaseError, Describe(e));
    } catch (const CORVException& e) {
        report = Failure(kMaintFileError, Describe(e));
    }
    archive.reset();
    if (report.outcome == kMaintOk) {
        // On disk before it takes its name: a listed backup is always a whole one.
        int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!synced || ::rename(part.c_str(), path.c_str()) != 0)
            report = Failure(kMaintFileError, path + " could not be completed");
    }
    if (report.outcome != kMaintOk) ::unlink(part.c_str());
    report.rows = rows;
    report.seconds = SecondsSince(start);
    return report;
}

MaintReport_t RestoreBackupFile(CODBCQuery& q, const std::string& path, bool restoreRegistry,
                                IMaintenanceProgress* progress,
                                const std::optional<CipherKey>& sourceKey,
                                const HoldDatabase& hold) {
    const auto start = Clock::now();
    // Read before anything changes: without this installation's key no secret can be kept.
    const CipherKey target = ReadCipherKey();
    CArchiveFile archive(&q);
    if (progress) progress->Report(kStepData, "Checking the backup file");
    MaintReport_t report = OpenChecked(archive, path, hold);
    if (report.outcome != kMaintOk) return report;
    archive.SetKeepExisting(false);
    archive.SetClearedTarget(true);
    CRowCounter counter(progress, kStepData, "Restoring", RecordCount(archive));
    SecretsOutcome_t secrets;
    report = RunRestore(q, archive, counter, RestoreAllTables, 0, progress, [&](CODBCQuery& q) {
        secrets = ReconcileSecrets(*q.GetConnection(), target, sourceKey);
    });
    if (report.outcome == kMaintOk) report.secrets = std::move(secrets);
    if (report.outcome == kMaintOk && restoreRegistry) {
        archive.SetRestoreRegistry(true);
        CTableRecords records(archive, kBackupRegistryTable);
        int rowID = 0;
        if (records.Next(&rowID) == ARC_OK) RestoreRegistry(archive, rowID);
    }
    report.seconds = SecondsSince(start);
    return report;
}

MaintReport_t ImportArchiveFile(CODBCQuery& q, int archiveID, IMaintenanceProgress* progress,
                                const HoldDatabase& hold) {
    const auto start = Clock::now();
    std::string path;
    if (!ArchivePathOf(q, archiveID, &path))
        return Failure(kMaintBadFile, "archive " + std::to_string(archiveID) + " is not known");
    CArchiveFile archive(&q);
    if (progress) progress->Report(kStepData, "Checking the archive file");
    MaintReport_t report = OpenChecked(archive, path, hold);
    if (report.outcome != kMaintOk) return report;
    CRowCounter counter(progress, kStepData, "Importing", RecordCount(archive));
    report = RunRestore(q, archive, counter, ImportTables, archiveID, progress);
    report.seconds = SecondsSince(start);
    return report;
}

MaintReport_t WriteArchive(CODBCQuery& q, const std::string& folder, int cutoffDays, int remove,
                           IMaintenanceProgress* progress) {
    const auto start = Clock::now();
    TIMESTAMP_STRUCT cutoff{};
    TimeToTimeStamp(std::time(nullptr) - int64_t(cutoffDays) * 86400, &cutoff);
    MaintReport_t report;
    std::string path;  // the new file, once made: removed unless its archive is recorded
    try {
        CODBCConn& db = *q.GetConnection();
        // One transaction from choosing the messages to removing them, reading one snapshot: the
        // file holds the rows as they were chosen, and what is marked and removed is what the
        // file holds. A row another connection changes meanwhile (a restore, an agent) fails the
        // transaction instead of being removed unarchived; on SQLite none can be changed.
        CDbTransaction transaction(q, TransactionReads::Snapshot);
        const std::vector<int32_t> inbound = kInboundToArchive.All(db, cutoff);
        const std::vector<int32_t> outbound = kOutboundToArchive.All(db, cutoff);
        if (inbound.empty() && outbound.empty()) {
            report.seconds = SecondsSince(start);
            return report;
        }
        std::set<int> tickets;
        std::set<int> attachments;
        std::vector<int> inboundLinks, outboundLinks;
        // Each message's ticket: the history rows of a removal name it.
        std::map<int32_t, int32_t> ticketOf;
        const auto takeAlong = [&](const std::vector<int32_t>& messages,
                                   const CStatement<int32_t(int32_t)>& ticketOfMessage,
                                   const CStatement<MessageLink(int32_t)>& linksOf,
                                   std::vector<int>& links) {
            for (int32_t id : messages) {
                const std::optional<int32_t> ticket = ticketOfMessage.One(db, id);
                if (ticket) tickets.insert(*ticket);
                ticketOf[id] = ticket.value_or(0);
                for (const MessageLink& link : linksOf.All(db, id)) {
                    links.push_back(link.link);
                    attachments.insert(link.attachment);
                }
            }
        };
        takeAlong(inbound, kInboundTicket, kInboundLinks, inboundLinks);
        takeAlong(outbound, kOutboundTicket, kOutboundLinks, outboundLinks);

        // The file first: nothing leaves the database before the archive holds it.
        char name[64];
        std::time_t now = std::time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        std::strftime(name, sizeof name, "ARC%Y%m%d-%H%M%S.ARC", &local);
        std::string file = folder;
        if (!file.empty() && file.back() != '/' && file.back() != '\\') file += '/';
        file += name;
        CArchiveFile archive(&q);
        if (archive.Open(file, false) != ARC_OK)
            return Failure(kMaintFileError, file + " cannot be created");
        path = file;
        CRowCounter counter(
            progress, kStepArchive, "Archiving",
            int64_t(tickets.size() + inbound.size() + outbound.size() + attachments.size() +
                    inboundLinks.size() + outboundLinks.size()));
        struct Part {
            int table;
            std::vector<int> ids;
            std::vector<int32_t> stored;  // the ids whose records the file holds
        };
        Part parts[] = {{ARC_TABLE_TICKETS, {tickets.begin(), tickets.end()}, {}},
                        {ARC_TABLE_INBOUNDMESSAGES, inbound, {}},
                        {ARC_TABLE_OUTBOUNDMESSAGES, outbound, {}},
                        {ARC_TABLE_ATTACHMENTS, {attachments.begin(), attachments.end()}, {}},
                        {ARC_TABLE_INBOUNDMESSAGEATTACHMENTS, inboundLinks, {}},
                        {ARC_TABLE_OUTBOUNDMESSAGEATTACHMENTS, outboundLinks, {}}};
        int rc = ARC_OK;
        for (Part& part : parts) {
            const BackupTableDef& def = g_BackupTables[part.table];
            for (size_t i = 0; rc == ARC_OK && i < part.ids.size(); ++i) {
                archive.ClearRecord();
                rc = def.backup(archive, part.ids[i]);
                if (rc == ARC_NOT_FOUND) {
                    rc = ARC_OK;  // not in the snapshot: neither archived nor removed
                    continue;
                }
                if (rc == ARC_OK) rc = archive.StoreRecord(part.table, part.ids[i]);
                if (rc == ARC_OK) part.stored.push_back(part.ids[i]);
                if (rc == ARC_OK && !counter.Count(def.tableName)) rc = -2;
            }
        }
        if (rc == ARC_OK) rc = archive.FinishWrite();
        if (rc != ARC_OK) {
            ::unlink(path.c_str());
            return rc == -2 ? Failure(kMaintCancelled, "cancelled")
                            : Failure(kMaintFileError, path + " could not be written (code " +
                                                           std::to_string(rc) + ")");
        }
        const std::vector<int32_t>& archivedTickets = parts[0].stored;
        const std::vector<int32_t>& archivedInbound = parts[1].stored;
        const std::vector<int32_t>& archivedOutbound = parts[2].stored;

        if (progress) progress->Report(kStepArchive, "Recording the archive");
        ArchivesRow row;
        TIMESTAMP_STRUCT created;
        GetTimeStamp(&created);
        row.DateCreated = created;
        row.ArcFilePath = path;
        row.InMsgRecords = int32_t(archivedInbound.size());
        row.OutMsgRecords = int32_t(archivedOutbound.size());
        for (int a : parts[3].stored) {
            const std::optional<AttachmentsRow> attachment = AttachmentsRow::ById(db, a);
            if (!attachment) continue;
            if (attachment->IsInbound)
                ++row.InAttRecords;
            else
                ++row.OutAttRecords;
        }
        const int archiveID = ArchivesRow::Insert(db, row);
        domain::MarkMessagesArchived(db, archiveID, true, archivedInbound);
        domain::MarkMessagesArchived(db, archiveID, false, archivedOutbound);
        if (remove == 1) {
            const auto recordArchived = [&](const std::vector<int32_t>& messages, bool isInbound) {
                for (int32_t message : messages)
                    domain::AddTicketHistoryMessageArchived(db, ticketOf[message], archiveID,
                                                            isInbound, message);
            };
            recordArchived(archivedInbound, true);
            recordArchived(archivedOutbound, false);
            CORVString in = IdList(archivedInbound), out = IdList(archivedOutbound);
            domain::PurgeInboundMessages(in, db);
            domain::PurgeOutboundMessages(out, db);
        } else if (remove == 2) {
            CORVString ids = IdList(archivedTickets);
            domain::PurgeTickets(ids, db);
        }
        transaction.Commit();
        path.clear();
        report.rows = counter.Rows();
    } catch (const ODBCError_t& e) {
        report = Failure(kMaintDatabaseError, Describe(e));
    } catch (const CORVException& e) {
        report = Failure(kMaintFileError, Describe(e));
    }
    if (!path.empty()) ::unlink(path.c_str());
    report.seconds = SecondsSince(start);
    return report;
}
