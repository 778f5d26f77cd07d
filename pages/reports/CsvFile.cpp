#include "pages/reports/CsvFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "foundation/Exceptions.h"
#include "runtime/PageMap.h"

void CCsvFile::Create(PageEntry_t& entry) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/orvXXXXXX";
    // mkstemp creates the file new with mode 0600: private to this process until it is sent.
    const int fd = mkstemp(path.data());
    if (fd < 0) ORV_THROW(kErrSystem, "Error creating temp file", 1, "");
    m_fd.Reset(fd);
    m_path = path;
    entry.SetTempFileDownload(m_path.c_str(), "report.csv");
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
