// The registry pseudo-table: one record of the configuration values a restored installation needs
// to find its database, folders and version again. The database login travels as it is stored,
// enciphered; nothing here deciphers, shows or logs it.
#include <string>

#include "archive/ArchiveFile.h"
#include "backup/BackupTables.h"
#include "foundation/Registry.h"

namespace {

struct RegistryValue_t {
    const char* key;
    const char* name;
};

#define ORV_SUB_KEY(sub) ORV_PRODUCT_KEY "\\" sub
const RegistryValue_t kValues[] = {
    {ORV_PRODUCT_KEY, "DBLogin"},
    {ORV_PRODUCT_KEY, "DBType"},
    {ORV_PRODUCT_KEY, "LogPath"},
    {ORV_PRODUCT_KEY, "InstallPath"},
    {ORV_PRODUCT_KEY, "ResourceDLL"},
    {ORV_PRODUCT_KEY, "ArchivePath"},
    {ORV_PRODUCT_KEY, "BackupPath"},
    {ORV_PRODUCT_KEY, "URLSubDir"},
    {ORV_PRODUCT_KEY, "Version"},
    {ORV_PRODUCT_KEY, "dbVersion"},
    {ORV_SUB_KEY("VirusScanner"), "QuarantineFolder"},
    {ORV_SUB_KEY("MsgComponent"), "OutboundAttachFolder"},
    {ORV_SUB_KEY("MsgComponent"), "InboundAttachFolder"},
    {ORV_SUB_KEY("MsgComponent"), "SpoolFolder"},
    {ORV_PRODUCT_KEY, "ReportPath"},
};
#undef ORV_SUB_KEY

constexpr int kValueLimit = 255;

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
        char value[kValueLimit + 1] = {};
        if (int rc = archive.ReadString(value, sizeof value); rc != ARC_OK) return rc;
        RegWriteString(HKEY_LOCAL_MACHINE, v.key, v.name, value);
    }
    return ARC_OK;
}
