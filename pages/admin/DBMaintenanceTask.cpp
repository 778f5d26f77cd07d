// Starting the engine's maintenance work from the pages, and the status page the browser polls:
// a task thread makes the long engine call while the request answers at once; the engine writes
// its progress into "MaintenanceProg" and "LastMaintStatus", which the status page shows.
#include <cstdlib>
#include <memory>
#include <optional>

#include "foundation/BaseUtils.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/Registry.h"
#include "foundation/XMLDocument.h"
#include "pages/admin/DBMaintenance.h"
#include "pages/admin/DBMaintenanceTask.sql.h"
#include "pages/framework/ListCache.h"
#include "platform/EngineMaintenance.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageTasks.h"
#include "runtime/RoutingEngine.h"
#include "runtime/SessionManager.h"

namespace {

constexpr int kUnknownStatus = 5;

struct StatusText {
    int code;
    const char* text;
};
const StatusText kErrorTexts[] = {
    {kMaintErrUnhandled, "Unhandled exception, see log for details"},
    {kMaintErrWriteFile, "Error writing to file, see log for details"},
    {kMaintErrOdbc, "ODBC Error, see log for details"},
    {kMaintErrArchive, "Error during archive, see log for details"},
    {kMaintErrRestore, "Error during restore, see log for details"},
    {kMaintErrImport, "Error during import, see log for details"},
};

}  // namespace

CMaintenanceTask::CMaintenanceTask(int kind, int agentID, CSessionManager* sessions)
    : CThread(nullptr), m_kind(kind), m_agentID(agentID), m_sessions(sessions) {}

unsigned CMaintenanceTask::Run() {
    bool called = false;
    int result = -1;
    {
        // The operation runs under the lock the page took for it.
        std::optional<CMaintenanceTaskLock::Lend> lent;
        if (m_lock) lent.emplace(*m_lock);
        CRoutingEngine engine;
        if (engine.InterfacePointerGood()) {
            switch (m_kind) {
                case kTaskRunNow:
                    called = engine.RunDBMaintenance(&result) != 0;
                    break;
                case kTaskRestore:
                    called = engine.RestoreBackup(m_backupFile.c_str(), &result) != 0;
                    break;
                case kTaskBackup:
                    called = engine.BackupDatabase(&result) != 0;
                    break;
                case kTaskImport:
                    called = engine.ImportArchive(m_archiveID, &result) != 0;
                    break;
                default:
                    break;
            }
        }
    }
    m_lock.reset();  // the operation has ended: the next one may start
    // Shutting down: the sessions may be going away, and nobody is left to read the outcome.
    if (StopEvent() && StopEvent()->IsSet()) return 0;
    m_kind = called && result == 0 ? kMaintProgDone : result;
    while (m_maintenanceFlag && m_maintenanceFlag->load())
        if (StopEvent() && StopEvent()->Wait(100)) return 0;
    m_sessions->SetMaintenanceStatus(m_agentID, m_kind);
    return 0;
}

void CDBMaintenance::RunNow() {
    auto lock = ReserveOperation();
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LastMaintStatus",
                   "Initializing Maintenance Task, please wait...");
    Update();
    StartTask(std::move(lock), kTaskRunNow, "", 0);
    WriteRunning("dbmaintenance.orv");
}

void CDBMaintenance::BackupNow() {
    auto lock = ReserveOperation();
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LastMaintStatus",
                   "Starting the backup, please wait...");
    StartTask(std::move(lock), kTaskBackup, "", 0);
    WriteRunning("dbbackups.orv");
}

void CDBMaintenance::RestoreBackup() {
    const std::string list = kBackupChoice.Read(*m_request).list;
    const std::string name = list.substr(0, list.find(','));
    if (name != "0" && IsBareFileName(name)) {
        auto lock = ReserveOperation();
        m_request->m_cache->MarkAllStale();
        StartTask(std::move(lock), kTaskRestore, name, 0);
    }
    WriteRunning("dbbackups.orv?CurrentPage=" + std::to_string(CurrentPage()));
}

void CDBMaintenance::ImportArchive() {
    const int archiveID = kArchiveChoice.Read(*m_request).archiveId;
    if (archiveID != 0) {
        auto lock = ReserveOperation();
        m_request->m_cache->MarkAllStale();
        StartTask(std::move(lock), kTaskImport, "", archiveID);
    }
    WriteRunning("dbarchives.orv?CurrentPage=" + std::to_string(CurrentPage()));
}

// Left to the engine, the second operation would be refused only inside the task, after this
// page had answered and reset the status page: the administrator would then watch the running
// one and read its outcome as this one's. A flag that follows the lock would let a start slip
// in until it is next refreshed.
std::unique_ptr<CMaintenanceTaskLock> CDBMaintenance::ReserveOperation() {
    auto lock = std::make_unique<CMaintenanceTaskLock>();
    if (!lock->Held())
        ORV_THROW(kErrConflict,
                  "Another database maintenance operation is running. Start this one when "
                  "it has finished.",
                  1, "");
    return lock;
}

void CDBMaintenance::StartTask(std::unique_ptr<CMaintenanceTaskLock> lock, int kind,
                               const std::string& backupFile, int archiveID) {
    auto task = std::make_unique<CMaintenanceTask>(kind, SessionAgentID(), m_request->m_sessions);
    task->m_lock = std::move(lock);
    m_request->m_sessions->SetMaintenanceStatus(task->m_agentID, kind);
    task->m_maintenanceFlag = m_request->m_maintenanceRunning;
    task->m_backupFile = backupFile;
    task->m_archiveID = archiveID;
    // The status page must not show the last operation's outcome for this one.
    RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "MaintenanceProg", 0);
    PageTasks::Start(std::move(task));
}

// The progress and the cancel request of an operation live with the front end that runs it: the
// values here would be this front end's last operation's, and a cancel here would reach nothing.
void CDBMaintenance::Cancel() {
    if (CMaintenanceTaskLock::RunsElsewhere())
        ORV_THROW(kErrConflict,
                  "The database maintenance operation runs on another front end. Cancel it "
                  "there.",
                  1, "");
    RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "CancelMaintenance", 1);
}

void CDBMaintenance::ShowResults() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Results", nullptr, false, true);
    const int e = doc.GetChild();
    if (CMaintenanceTaskLock::RunsElsewhere()) {
        doc.SetAttribute(e, "Code", 0);
        doc.SetAttribute(e, "Description",
                         "A database maintenance operation started on another front end is "
                         "running. Its progress, its outcome and its Cancel button are shown "
                         "there.");
        doc.SetAttribute(e, "Elsewhere", 1);
        return;
    }
    DWORD progress = 0;
    // An unreadable value reads as 0: "Please wait...".
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "MaintenanceProg", progress) != 0)
        progress = 0;
    std::string status;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LastMaintStatus", status);
    doc.SetAttribute(e, "Code", progress <= 4 ? int(progress) : kUnknownStatus);
    std::string description = "Please wait...";
    if (progress >= 1 && progress <= 3) description = status;
    if (progress == kMaintProgDone) description = "Operation completed successfully";
    for (const StatusText& s : kErrorTexts)
        if (progress == DWORD(s.code)) description = s.text;
    doc.SetAttribute(e, "Description", description);
    if (progress != kMaintProgDone) return;
    // A restore from another installation: what became of the secrets of its backup.
    DWORD reenciphered = 0;
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, kRestoreReencipheredValue,
                     reenciphered) == 0 &&
        reenciphered == 1)
        doc.SetAttribute(e, "SecretsReenciphered", 1);
    std::string names;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, kRestoreReentryValue, names);
    doc.EnterElement();
    for (size_t begin = 0, end; begin < names.size(); begin = end + 1) {
        end = names.find('\n', begin);
        if (end == std::string::npos) end = names.size();
        if (end == begin) continue;
        doc.AddElement("Reenter", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "Name", names.substr(begin, end - begin));
    }
    doc.LeaveElement();
}
