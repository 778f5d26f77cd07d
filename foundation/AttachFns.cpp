// Attachment folders, stored-location joins and free file paths.
#include "foundation/AttachFns.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/Registry.h"
#include "foundation/Utf8.h"

namespace {

// Turns configured folders and stored attachment locations into file paths, and picks free paths
// for new files. SettingOf maps a kind to its registry value and error text, GetAttachFolder reads
// and normalises the folder or throws, and JoinToFolder puts a location below it if
// JoinAttachLocation accepts it. CMessageIO::GenAttachPath takes the registry key and value name
// directly, reports failure with a log line and 0 where GetAttachFolder would throw, and uses
// FileExists to find a name that is not taken.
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
        case AttachKind::Note:
            return {ORV_PRODUCT_KEY, "NoteAttachFolder",
                    "Error reading Note Attachment folder from registry"};
        // Leaves the switch for the return below it, so the function also returns a value for a
        // number outside the enum.
        case AttachKind::Quarantine:
            break;
    }
    return {ORV_PRODUCT_KEY "\\VirusScanner", "QuarantineFolder",
            "Error reading Quarantine folder from registry"};
}

// Folders may be configured, and locations stored by the engine, with '\\' separators.
void ToSlashes(std::string& path) {
    std::replace(path.begin(), path.end(), '\\', '/');
}

// JoinAttachLocation leaves out untouched when it refuses, so it is cleared here and a caller
// cannot go on with an old path. A null location counts as empty and gives the folder itself.
bool JoinToFolder(AttachKind kind, const char* location, std::string* out) {
    const std::string folder = GetAttachFolder(kind);
    if (JoinAttachLocation(folder, location ? location : "", out)) return true;
    out->clear();
    return false;
}

void TraceGenAttachPath(const char* step) {
    std::string line = "CMessageIO::GenAttachPath - ";
    line += step;
    TheDebugLog().Write(line.c_str());
}

// Room for the counter that makes a taken name free ("(99999)").
constexpr size_t kCounterRoom = 7;

}  // namespace

bool FileExists(const char* path) {
    if (!path || !*path) return false;
    // O_NONBLOCK: a probe must not hang on a FIFO that happens to carry the name.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Whatever opens and is not a folder counts as a file, so a FIFO or a device also makes a name
    // taken.
    const bool isFile = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return isFile;
}

std::string GetAttachFolder(AttachKind kind) {
    const FolderSetting setting = SettingOf(kind);
    std::string folder;
    // An empty setting counts as missing: it would put attachments at the file-system root.
    if (RegReadString(HKEY_LOCAL_MACHINE, setting.subKey, setting.value, folder) != 0 ||
        folder.empty())
        ORV_THROW(kErrNoFolder, setting.error, 1, "");
    // Slashes are converted first because the next test looks only for '/': "D:\Files\" becomes
    // "D:/Files/" and gets no second one. back() is defined here, since an empty folder has
    // already thrown.
    ToSlashes(folder);
    if (folder.back() != '/') folder += '/';
    return folder;
}

void GetInboundAttachFolder(std::string* out) {
    *out = GetAttachFolder(AttachKind::Inbound);
}
void GetOutboundAttachFolder(std::string* out) {
    *out = GetAttachFolder(AttachKind::Outbound);
}
void GetNoteAttachFolder(std::string* out) {
    *out = GetAttachFolder(AttachKind::Note);
}
void GetQuarantineFolder(std::string* out) {
    *out = GetAttachFolder(AttachKind::Quarantine);
}

bool GetInboundAttachFilePath(const char* location, std::string* out) {
    return JoinToFolder(AttachKind::Inbound, location, out);
}
bool GetOutboundAttachFilePath(const char* location, std::string* out) {
    return JoinToFolder(AttachKind::Outbound, location, out);
}
bool GetNoteAttachFilePath(const char* location, std::string* out) {
    return JoinToFolder(AttachKind::Note, location, out);
}
bool GetQuarantineFilePath(const char* location, std::string* out) {
    return JoinToFolder(AttachKind::Quarantine, location, out);
}

bool JoinAttachLocation(const std::string& folder, const std::string& location, std::string* out) {
    std::string relative = location;
    ToSlashes(relative);
    // Tested after ToSlashes, so a leading backslash is refused as well.
    if (!relative.empty() && relative.front() == '/') return false;
    size_t start = 0;
    // Compares whole parts, so "a/../b" is refused at its second part while "a..b/c" passes. With
    // no slash left, end becomes the size and start passes it, which ends the loop. A trailing
    // slash makes start equal to the size, which compare accepts as an empty part.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    *out = folder + relative;
    return true;
}

// The path is built in local strings and fileLoc is assigned only just before the return of 1, so
// a new early return keeps the promise that a failure leaves it unchanged.
int CMessageIO::GenAttachPath(std::string& fileLoc, const std::string& key,
                              const std::string& valueName, bool dated) {
    if (fileLoc.empty()) {
        TraceGenAttachPath("empty file name");
        return 0;
    }
    std::string folder;
    if (RegReadString(HKEY_LOCAL_MACHINE, key.c_str(), valueName.c_str(), folder) != 0) {
        TraceGenAttachPath("cannot read the attachment folder");
        return 0;
    }
    ToSlashes(folder);
    if (!folder.empty() && folder.back() != '/') folder += '/';

    // The part below the folder is what the attachment row keeps: it must fit whole.
    std::string below;
    if (dated) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_year counts from 1900 and tm_mon from 0, and nothing is padded: 5 March 2024 gives
        // "2024/3/5/".
        below = std::to_string(local.tm_year + 1900) + '/' + std::to_string(local.tm_mon + 1) +
                '/' + std::to_string(local.tm_mday) + '/';
    } else {
        below = "Signatures/";
    }

    // Uploaded names arrive in either separator style and may carry a drive: only the last
    // part names the file.
    std::string base = fileLoc;
    // "C:\docs\a.pdf" becomes "a.pdf" here; a name that ends in a separator becomes empty and is
    // refused below.
    const size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base.erase(0, slash + 1);
    // A drive without a separator survives the cut above: "c:a.pdf" loses two characters and
    // leaves "a.pdf". The cast is needed because isalpha is undefined for negative char values.
    if (base.size() >= 2 && base[1] == ':' && std::isalpha(static_cast<unsigned char>(base[0])))
        base.erase(0, 2);
    if (base.empty() || base == "." || base == ".." || HasControlCharacter(base)) {
        TraceGenAttachPath("unusable file name");
        return 0;
    }
    // The last dot splits and stays with the extension: "a.tar.gz" gives "a.tar" and ".gz". The
    // counter goes between the two, so ".profile", whose name part is empty, would become
    // "(2).profile".
    const size_t dot = base.rfind('.');
    std::string name = dot == std::string::npos ? base : base.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : base.substr(dot);
    // Each part keeps at most 255 bytes; together they leave room for the counter within the
    // file system's 255-byte limit of one name and, with the sub-folder, within the stored
    // location's width.
    constexpr size_t kPartMax = 255;
    // For "2024/12/31/" and for "Signatures/", both 11 bytes, this is min(240, 255 - 11 - 7) =
    // 237. The subtraction is unsigned, so a longer sub-folder must never use up the stored width.
    const size_t kNameMax = std::min<size_t>(240, kAttachLocationMax - below.size() - kCounterRoom);
    extension.resize(Utf8PrefixLength(extension, kPartMax));
    name.resize(Utf8PrefixLength(name, kPartMax));
    // The name gives way first: with a limit of 237 and a 4-byte extension it keeps at most 233
    // bytes. The extension is shortened only when it passes the limit by itself, and the name is
    // then empty.
    if (name.size() + extension.size() > kNameMax) {
        const size_t room = extension.size() < kNameMax ? kNameMax - extension.size() : 0;
        name.resize(Utf8PrefixLength(name, room));
        extension.resize(Utf8PrefixLength(extension, kNameMax - name.size()));
    }

    std::string candidate = folder + below + name + extension;
    // The plain name is tried first and numbering starts at 2, so a taken "a.pdf" leads to
    // "a(2).pdf".
    for (int n = 2; FileExists(candidate.c_str()); ++n) {
        std::string numbered = name + "(" + std::to_string(n) + ")";
        // A name cut to the limit has room up to "(99999)" and gives up at the next number; a
        // shorter one can count further. This check is also what ends the search.
        if (below.size() + numbered.size() + extension.size() > kAttachLocationMax) {
            TraceGenAttachPath("no free file name");
            return 0;
        }
        candidate = folder + below + numbered + extension;
    }
    fileLoc = candidate;
    return 1;
}

// The key and value name in these three functions must match SettingOf for the same kind;
// otherwise new files would go to one folder and be looked up in another.
int CMessageIO::GenInboundAttachPath(std::string& fileLoc, bool dated) {
    return GenAttachPath(fileLoc, ORV_PRODUCT_KEY "\\MsgComponent", "InboundAttachFolder", dated);
}

int CMessageIO::GenOutboundAttachPath(std::string& fileLoc, bool dated) {
    return GenAttachPath(fileLoc, ORV_PRODUCT_KEY "\\MsgComponent", "OutboundAttachFolder", dated);
}

int CMessageIO::GenNoteAttachPath(std::string& fileLoc, bool dated) {
    return GenAttachPath(fileLoc, ORV_PRODUCT_KEY, "NoteAttachFolder", dated);
}
