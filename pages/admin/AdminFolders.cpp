// The folder test shared by the server, logging and maintenance pages.
#include "pages/admin/AdminFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "foundation/BaseUtils.h"

int TestFolder(const std::string& folder) {
    if (folder.empty()) return ENOENT;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string path;
    const bool slash = folder.back() == '/';
    FormatString(path, "%s%sPXW-%d-%d-%d-%d.TST", folder.c_str(), slash ? "" : "/",
                 local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 99);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? 0 : errno;
    ::close(fd);
    ::unlink(path.c_str());
    return 0;
}
