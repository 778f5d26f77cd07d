// The attachment records of a container summed by the file system their files would go to,
// against what each has free.
#include "backup/FileRoom.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <map>

#include "archive/ArchiveFile.h"
#include "archive/ArchiveRows.h"
#include "archive/BackupRows.h"
#include "archive/BackupTables.h"
#include "db/rows/Rows.h"
#include "foundation/AttachFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace {

struct FileSystem {
    std::string folder;  // the first folder seen on it, to name it
    uint64_t needed = 0;
    uint64_t free = 0;
};

// The file system a folder is on, and what it has free for this process: the folder may not be
// there yet, so its nearest existing parent is asked.
bool Measure(std::string folder, dev_t* device, uint64_t* free) {
    for (;;) {
        struct stat st {};
        struct statvfs vfs {};
        if (::stat(folder.c_str(), &st) == 0 && ::statvfs(folder.c_str(), &vfs) == 0) {
            *device = st.st_dev;
            *free = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
            return true;
        }
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos) return false;
        folder.resize(slash + 1);
    }
}

// What the record at the cursor adds to its folder: its file, unless the very location holds a
// file of that size already (a restore over the installation the backup came from leaves it).
int FileOf(CArchiveFile& archive, int rowID, std::string* folder, uint64_t* bytes) {
    const BackupLayout_t& layout = *g_BackupTables[ARC_TABLE_ATTACHMENTS].layout;
    CBackupRecord record(layout, rowID);
    const auto& row = *static_cast<const AttachmentsRow*>(record.Get());
    int rc = ReadListedFields(archive, record.Get(), layout);
    uint32_t size = 0;
    if (rc == ARC_OK) rc = archive.DeclareEmbeddedFile(row, &size);
    if (rc != ARC_OK) return rc;
    *folder = GetAttachFolder(AttachKindOfRow(row));
    std::string path;
    struct stat st {};
    // A location that leaves its folder is refused with its row, its file unwritten.
    if (!JoinAttachLocation(*folder, row.AttachmentLocation, &path) ||
        (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) == size))
        size = 0;
    *bytes = size;
    return ARC_OK;
}

std::string Size(uint64_t bytes) {
    CORVString text;
    text.FormatSize(int64_t(bytes));
    text.Trim();
    return text.str();
}

}  // namespace

int CheckRoomForFiles(CArchiveFile& archive, std::string* detail) {
    std::map<dev_t, FileSystem> systems;
    try {
        for (uint32_t i = 0; i < archive.TableCount(); ++i) {
            const ArcIndexEntry_t& e = archive.IndexEntry(int(i));
            if (e.tableNumber != ARC_TABLE_ATTACHMENTS) continue;
            for (uint32_t j = 0; j < e.recordCount; ++j) {
                ArcRecordHeader_t header;
                int rc = archive.ReadRecordHeader(e, j, &header);
                if (rc == ARC_OK) rc = archive.ReadRecord(header, RecordLimit(e.tableNumber));
                archive.SetCursor(0);
                std::string folder;
                uint64_t bytes = 0;
                if (rc == ARC_OK) rc = FileOf(archive, header.rowID, &folder, &bytes);
                if (rc != ARC_OK) {
                    *detail = "attachment " + std::to_string(header.rowID) +
                              (rc == ARC_TOO_LARGE ? " holds a file larger than its row declares"
                                                   : " cannot be read");
                    return rc;
                }
                if (bytes == 0) continue;
                dev_t device = 0;
                uint64_t free = 0;
                if (!Measure(folder, &device, &free)) {
                    *detail = "the attachment folder " + folder + " cannot be reached";
                    return ARC_CANNOT_CREATE;
                }
                FileSystem& system = systems[device];
                if (system.folder.empty()) {
                    system.folder = folder;
                    system.free = free;
                }
                system.needed += bytes;
            }
        }
    } catch (const CORVException& e) {
        *detail = e.GetMessageText();
        return ARC_CANNOT_CREATE;
    }
    for (const auto& [device, system] : systems) {
        if (system.needed <= system.free) continue;
        *detail = "its attachment files need " + Size(system.needed) + " in " + system.folder +
                  ", where " + Size(system.free) + " are free";
        return ARC_WRITE_FAILED;
    }
    return ARC_OK;
}
