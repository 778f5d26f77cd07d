/*
 * Serves reads at explicit offsets with pread, which leaves the descriptor's file position alone.
 * Small reads are copied from a buffered window that is refilled on a miss.
 */
#include "archive/ReadWindow.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kWindowBytes = size_t(1) << 20;

}  // namespace

bool ReadAll(int fd, void* buffer, size_t length, uint64_t offset, bool* gotNothing) {
    auto* p = static_cast<unsigned char*>(buffer);
    *gotNothing = false;
    while (length > 0) {
        ssize_t n = ::pread(fd, p, length, off_t(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            *gotNothing = true;
            return false;
        }
        p += n;
        length -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

bool CReadWindow::Read(int fd, uint64_t fileSize, void* buffer, size_t length, uint64_t offset,
                       bool* gotNothing) {
    *gotNothing = false;
    if (length == 0) return true;
    // Subtracting instead of adding keeps a huge offset from wrapping. With m_from 4096 and m_size
    // 1000, 200 bytes at 5000 miss, as only 96 remain.
    const bool inside =
        offset >= m_from && offset - m_from <= m_size && length <= m_size - (offset - m_from);
    if (!inside) {
        if (length >= kWindowBytes || offset > fileSize || length > fileSize - offset)
            return ReadAll(fd, buffer, length, offset, gotNothing);
        // Emptied first, because a failed refill may leave the buffer partly overwritten; later
        // reads then miss instead of copying it.
        m_size = 0;
        m_bytes.resize(kWindowBytes);
        // The check above ensures that this covers at least length bytes.
        const size_t fill = size_t(std::min<uint64_t>(kWindowBytes, fileSize - offset));
        if (!ReadAll(fd, m_bytes.data(), fill, offset, gotNothing)) return false;
        m_from = offset;
        m_size = fill;
    }
    std::memcpy(buffer, m_bytes.data() + (offset - m_from), length);
    return true;
}
