#include "pages/reports/CsvFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "foundation/Exceptions.h"
#include "runtime/PageMap.h"

void CCsvFile::Create(PageEntry_t& entry) {
    const char* folder = std::getenv("TMPDIR");
    if (!CreateIn(folder && *folder ? folder : "/tmp", "orv", ""))
        ORV_THROW(kErrSystem, "Error creating temp file", 1, "");
    entry.SetTempFileDownload(m_path.c_str(), "report.csv");
}

bool CCsvFile::CreateIn(const std::string& folder, const std::string& prefix,
                        const std::string& suffix) {
    std::string path = folder + "/" + prefix + "XXXXXX" + suffix;
    // The file is made new with mode 0600: nothing else writes into it, and a name already taken
    // is never reused.
    const int fd = mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return false;
    m_fd.Reset(fd);
    m_path = path;
    return true;
}

void CCsvFile::Write(const std::string& text) {
    if (!m_fd.IsOpen()) return;
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd.Get(), data, left);
        if (written < 0 && errno == EINTR) continue;
        // A short download would reach the browser as if it were the whole report.
        if (written <= 0) ORV_THROW(kErrSystem, "Error writing temp file", 1, "");
        data += written;
        left -= static_cast<size_t>(written);
    }
}

void CCsvFile::Close() {
    m_fd.Reset();
}

void CCsvFile::Discard() {
    m_fd.Reset();
    if (!m_path.empty()) ::unlink(m_path.c_str());
}
