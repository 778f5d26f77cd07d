// The folders shared by the server, logging and maintenance pages.
#include "pages/admin/AdminFolders.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace fs = std::filesystem;

// Tries the folder by really creating a file, which also covers a read-only file system or a full
// disk that permission bits would not show. The result is an errno value, so RequireUsableFolder
// can treat any non-zero as failure and print the number.
int TestFolder(const std::string& folder) {
    if (folder.empty()) return ENOENT;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string path;
    const bool slash = folder.back() == '/';
    // The slash is added only where the folder lacks one. tm_year counts from 1900 and tm_mon from
    // 0, hence the two additions; the numbers are not zero-padded.
    FormatString(path, "%s%sPXW-%d-%d-%d-%d.TST", folder.c_str(), slash ? "" : "/",
                 local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 99);
    // O_EXCL makes the create fail if the name exists, so a file already there is neither opened
    // nor, further down, removed by this call.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? 0 : errno;
    ::close(fd);
    ::unlink(path.c_str());
    return 0;
}

void RequireUsableFolder(const std::string& folder, bool showError) {
    // An empty path gets its own text, as the message below would start with a blank name.
    if (folder.empty()) ORV_THROW(kErrSystem, "Please provide a valid directory.", 1, "");
    if (const int error = TestFolder(folder)) {
        std::string text = folder + " is not a valid directory or the permissions are incorrect.";
        if (showError) text += " Error: " + std::to_string(error);
        ORV_THROW(kErrSystem, CORVString(text), 1, "");
    }
}

bool HasExtension(const std::string& name, const char* extension) {
    const size_t n = std::strlen(extension);
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, extension) == 0;
}

// A folder that is missing or cannot be opened gives an empty list, because the iterator built
// with an error code then equals the end. Subfolders are not searched.
std::vector<FoundFile> FindFiles(const std::string& folder, const char* extension) {
    std::vector<FoundFile> files;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        std::error_code ignored;
        // The name test comes first, so entries with another extension usually cost no further
        // look at the file.
        if (!HasExtension(name, extension) || !item.is_regular_file(ignored)) continue;
        // The epoch of the file clock is up to the library, so the time is converted to the system
        // clock before its seconds are taken.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(item.last_write_time(ignored)).time_since_epoch());
        files.push_back({name, seconds.count(), item.file_size(ignored)});
    }
    return files;
}

// Goes through a TIMESTAMP_STRUCT, the form the shared date formatter takes, so file dates are
// written by the same routine as database timestamps.
std::string FileDate(int64_t when) {
    TIMESTAMP_STRUCT stamp{};
    TimeToTimeStamp(when, &stamp);
    CORVString text;
    GetDateTimeString(&stamp, sizeof stamp, &text, true, true);
    return text.str();
}

std::string SizeText(uintmax_t bytes) {
    CORVString text;
    text.FormatSize(static_cast<int64_t>(bytes));
    return text.str();
}

// Both paths are resolved first, so links and ".." cannot hide the real place. A path that cannot
// be resolved counts as outside.
bool InsideFolder(const std::string& path, const std::string& folder) {
    std::error_code e1, e2;
    const fs::path file = fs::weakly_canonical(path, e1);
    const fs::path dir = fs::weakly_canonical(folder, e2);
    if (e1 || e2 || dir.empty()) return false;
    // The slash at the end keeps /data/arch2/x out of /data/arch. It also means that the folder
    // itself is not inside itself.
    const std::string f = file.string(), d = dir.string() + "/";
    return f.compare(0, d.size(), d) == 0;
}

std::string SizeOfArchive(const std::string& path, const std::string& folder) {
    struct stat st {};
    // The order matters: the || stops at the first failure, so access and stat do not touch a path
    // outside the folder. The three failures share one text and cannot be told apart on the page.
    if (!InsideFolder(path, folder) || ::access(path.c_str(), R_OK) != 0 ||
        ::stat(path.c_str(), &st) != 0)
        return "file not found";
    return SizeText(uintmax_t(st.st_size));
}

// An empty folder returns the name alone; adding a slash there would turn a relative name into one
// at the file-system root. A trailing backslash counts as a separator too.
std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + "/" + name;
}
