// The driver of the per-table routines: writing a whole backup from one snapshot of the database,
// checking a container, restoring a backup into a cleared database and importing an archive
// back into the live one. A restore or import runs in one transaction: a damaged file or any
// failure leaves the database as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/BackupSecrets.h"

class CArchiveFile;
class CODBCConn;
class CODBCQuery;

// Where a long operation reports to, and how it learns that it should stop.
class IMaintenanceProgress {
public:
    virtual ~IMaintenanceProgress() = default;
    // step: 1 purge, 2 archive, 3 backup, restore or import; text: what is being done.
    virtual void Report(int step, const std::string& text) = 0;
    virtual bool Cancelled() = 0;
};

enum MaintOutcome : int {
    kMaintOk = 0,
    kMaintCancelled,
    kMaintBadFile,    // not a container, damaged, or truncated: nothing was changed
    kMaintFileError,  // a file could not be written or read
    kMaintDatabaseError,
    kMaintRowError,  // a record could not be restored (its routine's code is in the detail)
};

struct MaintReport_t {
    MaintOutcome outcome = kMaintOk;
    std::string detail;  // what went wrong, for the engine's log
    int64_t rows = 0;    // records written or restored
    double seconds = 0;
    SecretsOutcome_t secrets;  // a restore's: what became of the backup's secrets
};

// Every table, the configuration values and the attachment files into a new file at path. It
// is written as path + ".part" and takes its name only when complete.
MaintReport_t WriteBackup(CODBCConn& connection, const std::string& path,
                          IMaintenanceProgress* progress);

// ARC_OK when the container is whole: the checksum of a file written here, or else every index
// entry and record of a file written elsewhere; otherwise the code, with the reason in detail.
int CheckContainer(CArchiveFile& archive, std::string* detail);

// Restores a backup over the database: every row but the built-in ones is deleted, then every
// table comes back in the processing order, built-in rows overwritten. With restoreRegistry the
// configuration values this installation can use are written too, once the database is
// committed. Secrets of a backup made with another key are enciphered anew when sourceKey is
// that key, else cleared (BackupSecrets.h). The file is checked before anything else, and so is
// the room its attachment files need (FileRoom.h); hold, when given, is called only once the
// checks have passed (the front ends' maintenance notice need not stand while a file is being
// refused), and answering false refuses the restore.
using HoldDatabase = std::function<bool()>;
MaintReport_t RestoreBackupFile(CODBCQuery& query, const std::string& path, bool restoreRegistry,
                                IMaintenanceProgress* progress,
                                const std::optional<CipherKey>& sourceKey = std::nullopt,
                                const HoldDatabase& hold = {});

// Brings an archive's tickets, messages and attachments back: rows still in the database are
// kept, the messages that archiving marked or stripped are replaced by their archived copies.
MaintReport_t ImportArchiveFile(CODBCQuery& query, int archiveID, IMaintenanceProgress* progress,
                                const HoldDatabase& hold = {});

// Archives the messages of closed tickets created before the cut-off into a new file in the
// folder, with their tickets and attachments; records the archive and, by remove (0 nothing,
// 1 the messages' bodies and attachments, 2 the tickets with their messages), removes what it
// holds from the database. Choosing, marking and removing are one transaction, so that only what
// the file holds is removed; when it does not commit, the file goes too.
MaintReport_t WriteArchive(CODBCQuery& query, const std::string& folder, int cutoffDays, int remove,
                           IMaintenanceProgress* progress);
