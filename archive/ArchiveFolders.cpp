// Attachment folders for archive extraction and archive writing.
#include "archive/ArchiveFolders.h"

#include <algorithm>

#include "foundation/Exceptions.h"
#include "foundation/Registry.h"

namespace {
// Turns an attachment kind into the folder configured for it, and a stored location into a path
// below such a folder. SettingOf picks the registry value and its error text, ArchiveAttachFolder
// reads and normalises it, and JoinAttachLocation appends to the folder as it stands, relying on
// the trailing '/'.
struct FolderSetting {
    const char* subKey;
    const char* value;
    const char* error;
};

FolderSetting SettingOf(AttachKind kind) {
    switch (kind) {
        case AttachKind::Inbound:
            return {ORV_PRODUCT_KEY "\\MsgComponent", "InboundAttachFolder",
                    "Error reading Inbound Attachment folder from registry"};
        case AttachKind::Outbound:
            return {ORV_PRODUCT_KEY "\\MsgComponent", "OutboundAttachFolder",
                    "Error reading Outbound Attachment folder from registry"};
        // Leaves the switch for the return below it, so a value outside the three enumerators also
        // gets an answer.
        case AttachKind::Note:
            break;
    }
    return {ORV_PRODUCT_KEY, "NoteAttachFolder",
            "Error reading Note Attachment folder from registry"};
}
}  // namespace

std::string ArchiveAttachFolder(AttachKind kind) {
    const FolderSetting setting = SettingOf(kind);
    std::string folder;
    if (RegReadString(HKEY_LOCAL_MACHINE, setting.subKey, setting.value, folder) != 0)
        ORV_THROW(1033, setting.error, 1, "");
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // The empty test must come first, since back() on an empty string is undefined.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool JoinAttachLocation(const std::string& folder, const std::string& location, std::string* out) {
    std::string relative = location;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (!relative.empty() && relative.front() == '/') return false;
    size_t start = 0;
    // Whole parts are compared, so "a/../b" is refused while "a..b/c" passes.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    *out = folder + relative;
    return true;
}
