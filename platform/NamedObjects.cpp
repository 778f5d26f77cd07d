// Lock files and event files in the run folder.
#include "platform/NamedObjects.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/ConfigStore.h"

namespace NamedObjects {
namespace {

using Clock = std::chrono::steady_clock;

// Keeps each named mutex or event as a file, so that processes meet by name. ObjectPath prepares
// the folder and encodes the name, OpenObjectFile creates or opens the file, and LockFile and
// EventFile work on the resulting descriptor. A lock is a flock on that descriptor; an event is
// the first byte of its file, '1' when signalled, with inotify waking the waiters. An object must
// be opened first: without a descriptor its calls return false or do nothing.
bool EnsureRunFolder(const std::string& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    // The folder itself is tested rather than the error of the creation, so losing a race to
    // another process that creates it still counts as success.
    if (!std::filesystem::is_directory(folder, ec)) return false;
    // The group of the service only; set-group-id so new files keep the folder's group.
    return ::chmod(folder.c_str(), 02770) == 0;
}

// Names become file names: safe bytes stay, others are written as %XX; very long names are
// shortened with a hash so that they fit a file name.
std::string EncodeName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        // A leading dot is encoded, so no name can become "." or "..": ".a" gives "%2Ea". '%' is
        // encoded too, which keeps "%41" distinct from "A".
        bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || (c == '.' && !out.empty());
        if (safe) {
            out += char(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // The result is 180 + 1 + 16 = 197 characters, leaving room for the suffix. The hash covers
    // the full name, so names with the same first 180 characters still differ; processes sharing
    // such names need the same std::hash.
    if (out.size() > 200) {
        size_t h = std::hash<std::string>{}(name);
        char tail[24];
        std::snprintf(tail, sizeof tail, "~%016zx", h);
        out = out.substr(0, 180) + tail;
    }
    return out;
}

int OpenObjectFile(const std::string& path, bool& created) {
    created = false;
    // O_EXCL lets exactly one opener see created as true, which EventFile::Open relies on to write
    // the first state only once.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    if (fd >= 0) {
        created = true;
        ::fchmod(fd, 0660);
        return fd;
    }
    if (errno != EEXIST) return -1;
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
}

}  // namespace

std::string ObjectPath(const std::string& name, const char* suffix) {
    std::string folder = ConfigStore::RunFolder();
    if (!EnsureRunFolder(folder)) return "";
    return folder + "/" + EncodeName(name) + suffix;
}

LockFile::~LockFile() {
    // Closing the last descriptor of the open file also drops a lock still held on it.
    if (m_fd >= 0) ::close(m_fd);
}

bool LockFile::Open(const std::string& name) {
    std::string path = ObjectPath(name, ".lock");
    return !path.empty() && OpenPath(path);
}

bool LockFile::OpenPath(const std::string& path) {
    bool created;
    m_fd = OpenObjectFile(path, created);
    return m_fd >= 0;
}

// The lock belongs to the open file, so two LockFile objects on one name exclude each other even
// within a process. Locking the same object again succeeds at once and is not counted: one Unlock
// releases it.
bool LockFile::Lock(uint32_t timeoutMs) {
    if (m_fd < 0) return false;
    if (timeoutMs == kInfinite) {
        while (::flock(m_fd, LOCK_EX) != 0)
            if (errno != EINTR) return false;
        return true;
    }
    // flock has no time-out, so the lock is tried repeatedly with pauses of 1, 2, 4, 8, 16 and
    // then 20 ms, the last one cut to the time left. A time-out of 0 makes one try.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        auto now = Clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void LockFile::Unlock() {
    if (m_fd >= 0) ::flock(m_fd, LOCK_UN);
}

bool LockFile::IsLockedElsewhere() {
    if (m_fd < 0) return false;
    // A shared request is refused only while another open file holds the lock exclusively; errors
    // other than EWOULDBLOCK are answered as not locked.
    while (::flock(m_fd, LOCK_SH | LOCK_NB) != 0)
        if (errno != EINTR) return errno == EWOULDBLOCK;
    ::flock(m_fd, LOCK_UN);
    return false;
}

EventFile::~EventFile() {
    if (m_watch >= 0) ::close(m_watch);
    if (m_fd >= 0) ::close(m_fd);
}

bool EventFile::Open(const std::string& name) {
    std::string path = ObjectPath(name, ".event");
    if (path.empty()) return false;
    bool created;
    m_fd = OpenObjectFile(path, created);
    if (m_fd < 0) return false;
    // Only the creator writes the first state; a later opener must not clear a signal that is
    // already set.
    if (created) Reset();
    m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Without a watch Open still succeeds, and Wait falls back to short sleeps.
    if (m_watch >= 0 &&
        ::inotify_add_watch(m_watch, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
        ::close(m_watch);
        m_watch = -1;
    }
    return true;
}

bool EventFile::Set() {
    return m_fd >= 0 && ::pwrite(m_fd, "1", 1, 0) == 1;
}

bool EventFile::Reset() {
    return m_fd >= 0 && ::pwrite(m_fd, "0", 1, 0) == 1;
}

bool EventFile::IsSet() const {
    char state = '0';
    // An empty file, as it is between creation and the first Reset, reads as not signalled.
    return m_fd >= 0 && ::pread(m_fd, &state, 1, 0) == 1 && state == '1';
}

bool EventFile::Wait(uint32_t timeoutMs) const {
    if (m_fd < 0) return false;
    auto deadline = timeoutMs == kInfinite ? Clock::time_point::max()
                                           : Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The state is tested before the deadline, so a time-out of 0 reports the current state.
        // Waiting does not clear the event, so one Set can release several waiters.
        if (IsSet()) return true;
        auto now = Clock::now();
        if (now >= deadline) return false;
        // Poll in slices: the watch wakes us at a change, the slice bounds a missed one.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // The count of milliseconds is rounded down, so 1 is added; otherwise the last fraction
        // would give slices of 0 and a busy loop.
        int slice = int(std::min<long long>(left + 1, m_watch >= 0 ? 250 : 10));
        if (m_watch >= 0) {
            pollfd p{m_watch, POLLIN, 0};
            if (::poll(&p, 1, slice) > 0) {
                char buf[4096];
                // Reads until the non-blocking descriptor is empty, because leftover notices would
                // make the next poll return at once.
                while (::read(m_watch, buf, sizeof buf) > 0) {
                }
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        }
    }
}

}  // namespace NamedObjects
