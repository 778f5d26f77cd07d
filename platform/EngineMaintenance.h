// The engine stand-in's database maintenance: running the maintenance now (purge, archive,
// backup as the options say), a backup alone, restoring a backup and importing an archive. One
// operation runs at a time on the database (CMaintenanceTaskLock); the ones that change the
// database hold the database-maintenance lock, so that every front end on it shows its
// maintenance notice meanwhile, while a backup reads a snapshot and leaves the agents at work.
// Progress goes to "MaintenanceProg" and "LastMaintStatus" of the front end that runs the
// operation; "CancelMaintenance" = 1 there stops it, which then changes nothing.
#pragma once

#include <string>

#include "platform/EngineService.h"

// The engine's status codes in "MaintenanceProg".
constexpr int kMaintProgDone = 4;
constexpr int kMaintErrUnhandled = 0x3106000D;
constexpr int kMaintErrWriteFile = 0x3106000E;
constexpr int kMaintErrOdbc = 0x3106000F;
constexpr int kMaintErrArchive = 0x31060010;
constexpr int kMaintErrRestore = 0x31060011;
constexpr int kMaintErrImport = 0x31060012;
// A request refused because another operation runs; never written to "MaintenanceProg".
constexpr int kMaintErrBusy = 0x31060013;

// The secrets' part of an operation's outcome, for its result page, written when any operation
// ends (0 and empty but after a restore): "RestoreReenciphered" 1 when the backup's secrets were
// enciphered with this installation's key (from the source's key file the administrator put
// beside the backup as "<backup>.key"), and "RestoreReentry" the secrets cleared instead, by
// name, one a line.
constexpr const char* kRestoreReencipheredValue = "RestoreReenciphered";
constexpr const char* kRestoreReentryValue = "RestoreReentry";

// Each answers kEngineOk with the outcome in *result: 0 done, else one of the codes above.
// Lines for the engine's log go to log.
EngineResult RunMaintenanceNow(IEngineService& log, int* result);
EngineResult RestoreBackupNow(IEngineService& log, const std::string& backupFile, int* result);
EngineResult ImportArchiveNow(IEngineService& log, int archiveID, int* result);
// A backup alone, into the backup folder, whatever the daily options say.
EngineResult BackupNow(IEngineService& log, int* result);
