// The registry pseudo-table: one record of the configuration values a restored installation needs
// to find its folders again. The database login travels as it is stored, enciphered; nothing
// here deciphers, shows, logs or restores it.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "archive/ArchiveFile.h"
#include "archive/BackupTables.h"
#include "foundation/Registry.h"

namespace {

// What a restore may write of a value: it never points the installation at another database
// (the login is the source's, enciphered with the source's key, and the restore already runs
// in this installation's database) nor at a folder or file this machine does not have.
enum class Restored { Never, Text, Folder, File };

struct RegistryValue_t {
    const char* key;
    const char* name;
    Restored restored;
};

#define ORV_SUB_KEY(sub) ORV_PRODUCT_KEY "\\" sub
const RegistryValue_t kValues[] = {
    {ORV_PRODUCT_KEY, "DBLogin", Restored::Never},
    {ORV_PRODUCT_KEY, "DBType", Restored::Never},
    {ORV_PRODUCT_KEY, "LogPath", Restored::Folder},
    {ORV_PRODUCT_KEY, "InstallPath", Restored::Folder},
    {ORV_PRODUCT_KEY, "ResourceDLL", Restored::File},
    {ORV_PRODUCT_KEY, "ArchivePath", Restored::Folder},
    {ORV_PRODUCT_KEY, "BackupPath", Restored::Folder},
    {ORV_PRODUCT_KEY, "URLSubDir", Restored::Text},
    // The build that runs here, not the one that wrote the backup.
    {ORV_PRODUCT_KEY, "Version", Restored::Never},
    {ORV_PRODUCT_KEY, "dbVersion", Restored::Text},
    {ORV_SUB_KEY("VirusScanner"), "QuarantineFolder", Restored::Folder},
    {ORV_SUB_KEY("MsgComponent"), "OutboundAttachFolder", Restored::Folder},
    {ORV_SUB_KEY("MsgComponent"), "InboundAttachFolder", Restored::Folder},
    {ORV_SUB_KEY("MsgComponent"), "SpoolFolder", Restored::Folder},
    {ORV_PRODUCT_KEY, "ReportPath", Restored::Folder},
};
#undef ORV_SUB_KEY

bool Usable(Restored restored, const char* value) {
    struct stat st {};
    switch (restored) {
        case Restored::Never:
            return false;
        case Restored::Text:
            return true;
        case Restored::Folder:
            return stat(value, &st) == 0 && S_ISDIR(st.st_mode) &&
                   access(value, R_OK | W_OK | X_OK) == 0;
        case Restored::File:
            return stat(value, &st) == 0 && S_ISREG(st.st_mode) && access(value, R_OK) == 0;
    }
    return false;
}

}  // namespace

int BackupRegistry(CArchiveFile& archive, int) {
    for (const RegistryValue_t& v : kValues) {
        std::string value;
        // A missing value, or one that is not a string, travels as an empty text.
        if (RegReadString(HKEY_LOCAL_MACHINE, v.key, v.name, value) != 0) value.clear();
        if (int rc = archive.WriteString(value.c_str()); rc != ARC_OK) return rc;
    }
    return ARC_OK;
}

int RestoreRegistry(CArchiveFile& archive, int) {
    if (!archive.RestoreRegistry()) return ARC_OK;
    for (const RegistryValue_t& v : kValues) {
        // Whole: a folder cut short would name another folder.
        std::string value;
        if (int rc = archive.ReadString(&value); rc != ARC_OK) return rc;
        if (Usable(v.restored, value.c_str()))
            RegWriteString(HKEY_LOCAL_MACHINE, v.key, v.name, value.c_str());
    }
    return ARC_OK;
}
