// The attachments table: each row travels with the content of its file, and a restore brings the
// file back into its attachment folder. A location that would leave its folder is refused.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "archive/ArchiveFile.h"
#include "archive/BackupRows.h"
#include "archive/BackupTables.h"
#include "db/ODBCQuery.h"
#include "db/records/RecordCatalogue.h"
#include "db/rows/Rows.h"
#include "foundation/AttachFns.h"
#include "platform/EngineService.h"

namespace {

constexpr int kRestoreAttachmentFailed = 0x3106000C;

const BackupLayout_t& Layout() {
    return *g_BackupTables[ARC_TABLE_ATTACHMENTS].layout;
}

void LogToEngine(const std::string& text) {
    std::shared_ptr<IEngineService> engine;
    if (TheEngineProvider()->Create(engine) == kEngineOk && engine)
        engine->Log(kRestoreAttachmentFailed, text);
}

// A restore takes no file larger than its row declares: a row that says less than its file holds
// goes with the file's own size, or its backup could never be restored.
void DeclareWholeFile(AttachmentsRow& row) {
    std::string path;
    struct stat st {};
    if (JoinAttachLocation(GetAttachFolder(AttachKindOfRow(row)), row.AttachmentLocation, &path) &&
        ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        uint64_t(st.st_size) <= kArcMaxFileBytes && st.st_size > row.FileSize)
        row.FileSize = int32_t(st.st_size);
}

}  // namespace

int AppendAttachmentRecord(CArchiveFile& archive, AttachmentsRow& row) {
    const BackupLayout_t& layout = Layout();
    DeclareWholeFile(row);
    int rc = AppendBackupFields(archive, &row, layout, 0, layout.listedCount);
    if (rc == ARC_OK) rc = archive.WriteAttachmentFile(row);
    if (rc == ARC_OK)
        rc = AppendBackupFields(archive, &row, layout, layout.listedCount, layout.fieldCount);
    return rc;
}

int BackupAttachments(CArchiveFile& archive, int rowID) {
    CBackupRecord record(Layout(), rowID);
    auto& row = *static_cast<AttachmentsRow*>(record.Get());
    if (RecQuery(*archive.Query(), &row, Layout().record->table()) != 0) return ARC_NOT_FOUND;
    return AppendAttachmentRecord(archive, row);
}

int RestoreAttachment(CArchiveFile& archive, int archivedID) {
    const BackupLayout_t& layout = Layout();
    CBackupRecord record(layout, archivedID);
    auto& row = *static_cast<AttachmentsRow*>(record.Get());
    int rc = ReadListedFields(archive, &row, layout);
    if (rc != ARC_OK) return rc;

    // An archive is outside input: a location that leaves its folder is refused with its row.
    std::string ignored;
    if (!JoinAttachLocation(GetAttachFolder(AttachKindOfRow(row)), row.AttachmentLocation,
                            &ignored)) {
        LogToEngine("Error restoring attachment [" + row.FileName +
                    "]: its location leaves the attachment folder");
        return ARC_OK;
    }

    CODBCQuery& q = *archive.Query();
    const bool found = !archive.ClearedTarget() && FindRestoredRow(archive, &row, layout);
    if (found && archive.KeepExisting()) {
        rc = archive.SkipEmbeddedFile(row);
        if (rc == ARC_OK) rc = ReadTrailingFields(archive, &row, layout);
        if (rc != ARC_OK) return rc;
    } else {
        // A new row is inserted even when its file could not be written (the caller hears of
        // it); a row that was there keeps its old file then.
        const int placed = archive.PlaceEmbeddedFile(row);
        if (found && placed != ARC_OK) return placed;
        rc = ReadTrailingFields(archive, &row, layout);
        if (rc != ARC_OK) return rc;
        if (!found) {
            RecWrite(q, &row, layout.record->table(), RestoreInsert(archive, layout));
            rc = placed;
        } else if (RecWrite(q, &row, layout.record->table(), layout.update) != 1) {
            rc = ARC_NOT_FOUND;
        }
    }
    if (!archive.ClearedTarget()) archive.Claim(layout.number, row.AttachmentID);
    archive.AddIDMapping(layout.number, archivedID, row.AttachmentID);
    return rc;
}
