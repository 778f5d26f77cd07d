// Making a folder path one level at a time, so that each missing level gets this service's
// permissions and a folder made meanwhile by another request counts as made.
#include "foundation/DirectoryPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

bool MakeDirectoryPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        errno = EEXIST;
        return false;
    }
    const size_t last = path.rfind('/');
    if (last != std::string::npos && last > 0 && !MakeDirectoryPath(path.substr(0, last)))
        return false;
    if (::mkdir(path.c_str(), 0770) == 0) return true;
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
