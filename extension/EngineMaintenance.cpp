// The engine stand-in's maintenance calls. Each takes the database's task lock (a second request
// while one runs on any front end is refused at once), clears a cancel request left from before,
// does its work through the backup driver and leaves the outcome in "MaintenanceProg" and
// "LastMaintStatus", with the details in the engine's log.
#include "platform/EngineMaintenance.h"

#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "backup/BackupDriver.h"
#include "db/DatabaseMutex.h"
#include "db/MaintenanceTaskLock.h"
#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/PurgeFns.h"
#include "extension/EngineMaintenance.sql.h"
#include "foundation/BaseUtils.h"
#include "foundation/Cipher.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVEvent.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "pages/framework/ServerParameters.h"
#include "runtime/ReloadMarks.h"

namespace {

constexpr int kLogInfo = 0x11090001;  // informational, engine, maintenance
constexpr int kStepPurge = 1;
constexpr DWORD kLockWaitMs = 10000;
constexpr auto kRegistryInterval = std::chrono::milliseconds(250);

// Progress into the registry and cancel requests out of it, at most four times a second: the
// configuration store is one file that every process reads.
class CRegistryProgress : public IMaintenanceProgress {
public:
    void Report(int step, const std::string& text) override {
        const auto now = std::chrono::steady_clock::now();
        if (step == m_step && now - m_lastReport < kRegistryInterval) return;
        m_step = step;
        m_lastReport = now;
        RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "MaintenanceProg", DWORD(step));
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LastMaintStatus", text.c_str());
    }
    bool Cancelled() override {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastCheck < kRegistryInterval) return m_cancelled;
        m_lastCheck = now;
        DWORD cancel = 0;
        m_cancelled =
            RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "CancelMaintenance", cancel) == 0 &&
            cancel == 1;
        return m_cancelled;
    }

private:
    int m_step = -1;
    std::chrono::steady_clock::time_point m_lastReport{};
    std::chrono::steady_clock::time_point m_lastCheck{};
    bool m_cancelled = false;
};

// What the result page says of the secrets after a restore: whether they were enciphered anew,
// and which were cleared, one name a line.
void WriteRestoredSecrets(const SecretsOutcome_t& secrets) {
    std::string names;
    for (const std::string& name : secrets.reenter) names += name + "\n";
    RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, kRestoreReencipheredValue,
                  secrets.reenciphered ? 1 : 0);
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, kRestoreReentryValue, names.c_str());
}

// Every operation's outcome is written whole when it ends, each value of it, so that nothing of
// one operation's outcome is read as the next one's (a backup after a restore has no secrets to
// tell of). The code that says "done" goes last: the result page reads the rest once it sees it.
void Finish(IEngineService& log, int code, const std::string& text,
            const SecretsOutcome_t& secrets) {
    WriteRestoredSecrets(secrets);
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LastMaintStatus", text.c_str());
    RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "MaintenanceProg", DWORD(code));
    log.Log(code == kMaintProgDone ? kLogInfo : code, text);
}

// The code an operation's failure shows, by what failed.
int ErrorCode(const MaintReport_t& r, int operationError) {
    switch (r.outcome) {
        case kMaintOk:
            return kMaintProgDone;
        case kMaintDatabaseError:
            return kMaintErrOdbc;
        case kMaintFileError:
            return operationError == kMaintErrRestore || operationError == kMaintErrImport
                       ? operationError
                       : kMaintErrWriteFile;
        default:
            return operationError;
    }
}

std::string Folder(const char* name) {
    std::string folder;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, folder);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

std::string Parameter(CODBCQuery& q, ServerParameterID id) {
    std::string value;
    QueryServerParameter(*q.GetConnection(), id, value);
    return value;
}

void StampParameter(CODBCQuery& q, ServerParameterID id) {
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    CORVString text;
    GetDateTimeString(&now, sizeof now, &text, true, true);
    UpdateServerParameter(*q.GetConnection(), id, text.str());
}

// The front ends reload their cached lists after the database changed under them: this one at
// once, the others on the same database through their reload marks.
void TellFrontEnds(CODBCQuery& q) {
    try {
        RaiseReloadMarks(q, 0);
    } catch (const ODBCError_t&) {
        // The local signal below still reaches this front end.
    }
    try {
        CReloadEvent reload;
        reload.Set();
    } catch (const CORVException&) {
        // Without the run folder no front end is listening.
    }
}

// The key file of the installation a backup came from, when the administrator put it beside
// the backup as "<backup>.key".
std::optional<CipherKey> SourceKey(IEngineService& log, const std::string& backupPath) {
    const std::string path = backupPath + ".key";
    if (access(path.c_str(), F_OK) != 0) return std::nullopt;
    try {
        return ReadCipherKeyFile(path);
    } catch (const CORVException&) {
        log.Log(kMaintErrRestore, "Not a key file, not used: " + path);
        return std::nullopt;
    }
}

// The task lock and the cancel request of one operation: the lock its starter lent this thread,
// else its own. Throws ODBCError_t when the database cannot be reached to take it.
class CMaintenanceRun {
public:
    CMaintenanceRun() {
        if (!CMaintenanceTaskLock::LentToThisThread()) m_own.emplace();
        m_owned = !m_own || m_own->Held();
        if (m_owned) RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "CancelMaintenance", 0);
    }
    bool Owned() const { return m_owned; }

private:
    std::optional<CMaintenanceTaskLock> m_own;
    bool m_owned = false;
};

// Holds the database-maintenance lock: the front ends on the database show their notice
// meanwhile. Throws ODBCError_t when the database cannot be reached to take it.
class CDatabaseHeld {
public:
    CDatabaseHeld() { m_held = m_lock.Lock(kLockWaitMs); }
    ~CDatabaseHeld() {
        if (m_held) m_lock.Unlock();
    }
    bool Held() const { return m_held; }

private:
    CDBMaintenanceMutex m_lock;
    bool m_held = false;
};

std::string Summary(const std::string& what, const MaintReport_t& r) {
    char text[200];
    std::snprintf(text, sizeof text, "%s: %lld rows in %.1f s", what.c_str(),
                  static_cast<long long>(r.rows), r.seconds);
    return text;
}

// The ids are chosen and purged in one transaction that reads one snapshot: a row that another
// connection changed after the choice (a restore, an agent taking a ticket out of the trash) is
// not purged by the id read before.
void PurgeIds(CODBCQuery& q, const CStatement<int32_t(TIMESTAMP_STRUCT)>& select,
              const TIMESTAMP_STRUCT& cutoff, void (*purge)(CORVString&, CODBCConn&)) {
    CODBCConn& db = *q.GetConnection();
    CDbTransaction transaction(db, TransactionReads::Snapshot);
    const std::vector<int32_t> ids = select.All(db, cutoff);
    if (ids.empty()) return;
    CORVString list(domain::JoinIds({ids.begin(), ids.end()}).c_str());
    purge(list, db);
    transaction.Commit();
}

// What the purge bits take away, each older than the cut-off: 1 closed tickets, 2 the trash
// (deleted tickets, messages and standard responses), 4 standard-response usage, 8 alert
// messages, 16 deleted contacts.
void Purge(CODBCQuery& q, int flags, int cutoffDays, IMaintenanceProgress& progress) {
    TIMESTAMP_STRUCT cutoff{};
    TimeToTimeStamp(std::time(nullptr) - int64_t(cutoffDays) * 86400, &cutoff);
    if (flags & 1) {
        progress.Report(kStepPurge, "Purging closed tickets");
        PurgeIds(q, kClosedTickets, cutoff, domain::PurgeTickets);
    }
    if (flags & 2) {
        progress.Report(kStepPurge, "Purging deleted items");
        PurgeIds(q, kDeletedTickets, cutoff, domain::PurgeTickets);
        PurgeIds(q, kDeletedInbound, cutoff, domain::PurgeInboundMessages);
        PurgeIds(q, kDeletedOutbound, cutoff, domain::PurgeOutboundMessages);
        PurgeIds(q, kDeletedResponses, cutoff, domain::PurgeStandardResponses);
    }
    if (flags & 4) {
        progress.Report(kStepPurge, "Purging standard response usage");
        kOldUsage.Execute(*q.GetConnection(), cutoff);
    }
    if (flags & 8) {
        progress.Report(kStepPurge, "Purging alerts");
        kOldAlerts.Execute(*q.GetConnection(), cutoff);
    }
    if (flags & 16) {
        progress.Report(kStepPurge, "Purging deleted contacts");
        PurgeIds(q, kDeletedContacts, cutoff, domain::PurgeContacts);
    }
}

// A new file's name from the time; a second backup within the same second gets a number, so
// that it never replaces the first.
std::string BackupPath(const std::string& folder) {
    char stamp[64];
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "BAK%Y%m%d-%H%M%S", &local);
    std::string path = folder + "/" + stamp + ".BAK";
    std::error_code ignored;
    for (int n = 2; std::filesystem::exists(path, ignored); ++n)
        path = folder + "/" + stamp + "-" + std::to_string(n) + ".BAK";
    return path;
}

// Backups older than the given number of days go after a new one was written (0 keeps all).
void DeleteOldBackups(IEngineService& log, const std::string& folder, int days) {
    if (days <= 0) return;
    const auto limit =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24) * days;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        std::error_code ignored;
        if (name.size() < 5 || strcasecmp(name.c_str() + name.size() - 4, ".BAK") != 0 ||
            !item.is_regular_file(ignored) || item.last_write_time(ignored) >= limit)
            continue;
        if (std::filesystem::remove(item.path(), ignored))
            log.Log(kLogInfo, "Old backup deleted: " + name);
    }
}

// A new backup file, then the old ones go as the options say.
int BackupStep(IEngineService& log, CODBCConn& connection, CODBCQuery& q,
               CRegistryProgress& progress) {
    progress.Report(3, "Backing up the database");
    const std::string path = BackupPath(Folder("BackupPath"));
    const MaintReport_t r = WriteBackup(connection, path, &progress);
    if (r.outcome != kMaintOk) {
        log.Log(kMaintErrWriteFile, "Backup failed: " + r.detail);
        return ErrorCode(r, kMaintErrWriteFile);
    }
    log.Log(kLogInfo, Summary("Backup written to " + path, r));
    StampParameter(q, SP_BACKUP_LAST_RUN);
    DeleteOldBackups(log, Folder("BackupPath"), std::atoi(Parameter(q, SP_DELETE_BACKUPS).c_str()));
    return kMaintProgDone;
}

// The maintenance run's steps; the first failure ends it with its code.
int RunSteps(IEngineService& log, CRegistryProgress& progress) {
    CODBCConn connection;
    connection.Connect();
    CODBCQuery q(&connection);
    const int purgeFlags = std::atoi(Parameter(q, SP_PURGE_OPTIONS).c_str());
    const bool doArchive = std::atoi(Parameter(q, SP_DO_ARCHIVE).c_str()) != 0;
    const bool doBackup = std::atoi(Parameter(q, SP_DO_BACKUP).c_str()) != 0;

    if (purgeFlags != 0 || doArchive) {
        CDatabaseHeld held;
        if (!held.Held()) {
            log.Log(kMaintErrUnhandled, "The database is held by another maintenance");
            return kMaintErrUnhandled;
        }
        if (purgeFlags != 0) {
            Purge(q, purgeFlags, std::atoi(Parameter(q, SP_PURGE_CUTOFF_DAYS).c_str()), progress);
            StampParameter(q, SP_PURGE_LAST_RUN);
        }
        if (doArchive) {
            progress.Report(2, "Archiving old tickets");
            const MaintReport_t r = WriteArchive(
                q, Folder("ArchivePath"), std::atoi(Parameter(q, SP_ARCHIVE_CUTOFF_DAYS).c_str()),
                std::atoi(Parameter(q, SP_ARCHIVE_REMOVE).c_str()), &progress);
            if (r.outcome != kMaintOk) {
                log.Log(kMaintErrArchive, "Archive failed: " + r.detail);
                return ErrorCode(r, kMaintErrArchive);
            }
            log.Log(kLogInfo, Summary("Archive written", r));
            StampParameter(q, SP_ARCHIVE_LAST_RUN);
        }
    }
    return doBackup ? BackupStep(log, connection, q, progress) : kMaintProgDone;
}

// Runs an operation's body with the task lock; failures that escape become codes. The body
// answers its code and fills in the secrets' outcome when it restored a backup.
template <class Body>
EngineResult RunOperation(IEngineService& log, int* result, int errorCode, const char* done,
                          Body body) {
    std::optional<CMaintenanceRun> run;
    try {
        run.emplace();
    } catch (const ODBCError_t& e) {
        // Nothing is known of another operation's progress: none is written over.
        log.Log(kMaintErrOdbc, e.m_message);
        *result = kMaintErrOdbc;
        return kEngineOk;
    }
    if (!run->Owned()) {
        log.Log(kMaintErrBusy, "Another database maintenance operation is running");
        *result = kMaintErrBusy;
        return kEngineOk;
    }
    CRegistryProgress progress;
    SecretsOutcome_t secrets;
    int code = errorCode;
    try {
        code = body(progress, secrets);
    } catch (const ODBCError_t& e) {
        log.Log(kMaintErrOdbc, e.m_message);
        code = kMaintErrOdbc;
    } catch (const CORVException& e) {
        log.Log(errorCode, e.GetMessageText());
    } catch (const std::exception& e) {
        log.Log(kMaintErrUnhandled, e.what());
        code = kMaintErrUnhandled;
    }
    if (code != kMaintProgDone) secrets = {};
    Finish(log, code, code == kMaintProgDone ? done : "The operation failed", secrets);
    *result = code == kMaintProgDone ? 0 : code;
    return kEngineOk;
}

}  // namespace

EngineResult RunMaintenanceNow(IEngineService& log, int* result) {
    return RunOperation(
        log, result, kMaintErrUnhandled, "Database maintenance completed",
        [&](CRegistryProgress& progress, SecretsOutcome_t&) { return RunSteps(log, progress); });
}

EngineResult BackupNow(IEngineService& log, int* result) {
    return RunOperation(log, result, kMaintErrWriteFile, "Backup completed",
                        [&](CRegistryProgress& progress, SecretsOutcome_t&) {
                            CODBCConn connection;
                            connection.Connect();
                            CODBCQuery q(&connection);
                            return BackupStep(log, connection, q, progress);
                        });
}

EngineResult RestoreBackupNow(IEngineService& log, const std::string& backupFile, int* result) {
    return RunOperation(
        log, result, kMaintErrRestore, "Backup restored",
        [&](CRegistryProgress& progress, SecretsOutcome_t& secrets) {
            if (!IsBareFileName(backupFile)) {
                log.Log(kMaintErrRestore, "Not a backup file name: " + backupFile);
                return kMaintErrRestore;
            }
            const std::string path = Folder("BackupPath") + "/" + backupFile;
            DWORD settings = 0;
            RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "RestoreSettings", settings);
            const std::optional<CipherKey> sourceKey = SourceKey(log, path);
            CODBCConn connection;
            connection.Connect();
            CODBCQuery q(&connection);
            std::optional<CDatabaseHeld> held;
            const MaintReport_t r = RestoreBackupFile(q, path, settings == 1, &progress, sourceKey,
                                                      [&] { return held.emplace().Held(); });
            if (r.outcome != kMaintOk) {
                log.Log(kMaintErrRestore, "Restore of " + backupFile + " failed: " + r.detail);
                return ErrorCode(r, kMaintErrRestore);
            }
            log.Log(kLogInfo, Summary("Restored " + backupFile, r));
            secrets = r.secrets;
            if (r.secrets.reenciphered)
                log.Log(kLogInfo,
                        "The backup's secrets were enciphered with this installation's key");
            for (const std::string& name : r.secrets.reenter)
                log.Log(kLogInfo, "To be entered again: " + name);
            TellFrontEnds(q);
            return kMaintProgDone;
        });
}

EngineResult ImportArchiveNow(IEngineService& log, int archiveID, int* result) {
    return RunOperation(
        log, result, kMaintErrImport, "Archive imported",
        [&](CRegistryProgress& progress, SecretsOutcome_t&) {
            CODBCConn connection;
            connection.Connect();
            CODBCQuery q(&connection);
            std::optional<CDatabaseHeld> held;
            const MaintReport_t r =
                ImportArchiveFile(q, archiveID, &progress, [&] { return held.emplace().Held(); });
            const std::string which = "archive " + std::to_string(archiveID);
            if (r.outcome != kMaintOk) {
                log.Log(kMaintErrImport, "Import of " + which + " failed: " + r.detail);
                return ErrorCode(r, kMaintErrImport);
            }
            log.Log(kLogInfo, Summary("Imported " + which, r));
            TellFrontEnds(q);
            return kMaintProgDone;
        });
}
