// CDBMaintenance: the administrator's database maintenance pages. "dbmaintenance" keeps the
// daily options and starts a run at once; "dbbackups" lists, deletes and restores backup files
// and writes one at once; "dbarchives" lists (registering archive files found in the folder),
// deletes and imports archives; "editdbarchive" moves an archive's recorded path;
// "dbmaintenanceresults" is the status page the browser polls while the engine works. Runs,
// backups, restores and imports go to the engine on a CMaintenanceTask thread, so the request
// answers at once.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "db/MaintenanceTaskLock.h"
#include "pages/framework/XMLDataClass.h"
#include "runtime/Thread.h"

class CSessionManager;

// Task kinds; a finished task leaves its final status in the agent's session instead.
// (4 and 5 are final statuses, so a backup is 6.)
enum MaintenanceTaskKind : int {
    kTaskRunNow = 1,
    kTaskRestore = 2,
    kTaskImport = 3,
    kTaskBackup = 6
};

// The engine call of one run, restore or import, on a thread of its own.
class CMaintenanceTask : public CThread {
public:
    CMaintenanceTask(int kind, int agentID, CSessionManager* sessions);

    unsigned Run() override;

    int m_kind;  // then the final status
    int m_agentID;
    int m_archiveID = 0;
    std::string m_backupFile;
    const std::atomic<bool>* m_maintenanceFlag = nullptr;  // null: never set
    CSessionManager* m_sessions;                           // not owned
    // The operations' lock, held from the page's start until the engine call returns.
    std::unique_ptr<CMaintenanceTaskLock> m_lock;
};

class CDBMaintenance : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    // One per page key; EditArchive below is the archive editor's.
    void StatusPage(PageEntry_t& entry);
    void OptionsPage(PageEntry_t& entry);
    void ArchivesPage(PageEntry_t& entry);
    void BackupsPage(PageEntry_t& entry);

    void LoadOptions();
    void GenerateXML();
    void ReadForm();
    void Update();
    // Throws kErrSystem unless the folder exists and takes new files.
    static void CheckFolder(const std::string& folder);
    void ListBackups();
    void DeleteBackup();
    void ListArchives();
    void DeleteArchive();
    void EditArchive(PageEntry_t& entry);

    // Starting the engine's work (the page ends after each).
    void RunNow();
    void BackupNow();
    void RestoreBackup();
    void ImportArchive();
    void StartTask(std::unique_ptr<CMaintenanceTaskLock> lock, int kind,
                   const std::string& backupFile, int archiveID);
    // The operations' lock for a start, taken before anything is written; refuses (kErrConflict)
    // while another operation holds it.
    static std::unique_ptr<CMaintenanceTaskLock> ReserveOperation();
    void Cancel();
    void ShowResults();

    std::string m_action;  // as posted; "list" when nothing is

    // The options while one request runs.
    bool m_enabled = false;
    bool m_doBackup = false;
    bool m_doArchive = false;
    int m_purgeFlags = 0;
    std::string m_time;
    int m_purgeCutoffDays = 0;
    std::string m_purgeLastRun;
    int m_archiveCutoffDays = 0;
    std::string m_archiveLastRun;
    std::string m_backupLastRun;
    int m_archiveRemove = 0;
    int m_deleteBackups = 0;
    std::string m_archivePath;
    std::string m_backupPath;

private:
    void WriteRunning(const std::string& nextURL);
    int CurrentPage() const;
};
