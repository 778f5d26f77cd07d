// Named mutexes and manual-reset events shared between processes: a lock file (flock) or an
// event file per name in the run folder, which is kept at mode 2770 so that only the service's
// group can open them. The kernel drops a flock when its holder dies, so a crashed holder
// releases its mutex.
#pragma once

#include <cstdint>
#include <string>

namespace NamedObjects {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// The file of a named object ("<run folder>/<encoded name><suffix>"); creates the run folder
// when missing. Empty when the folder cannot be made.
std::string ObjectPath(const std::string& name, const char* suffix);

class LockFile {
public:
    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool Open(const std::string& name);
    // The lock file at that path, wherever it lies (a lock of something outside the run folder).
    bool OpenPath(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    // Waits up to timeoutMs (kInfinite: no limit) for the lock; true when it is held.
    bool Lock(uint32_t timeoutMs);
    void Unlock();
    // True when another open file holds the lock. Probes share: two probes at once do not see
    // each other. Never on a file that holds the lock itself, whose hold the probe would end.
    bool IsLockedElsewhere();

private:
    int m_fd = -1;
};

class EventFile {
public:
    EventFile() = default;
    ~EventFile();
    EventFile(const EventFile&) = delete;
    EventFile& operator=(const EventFile&) = delete;

    // Creates the event (not signalled) or opens the existing one.
    bool Open(const std::string& name);
    bool IsOpen() const { return m_fd >= 0; }
    bool Set();
    bool Reset();
    bool IsSet() const;
    // Waits up to timeoutMs for the event to be signalled; true when it is.
    bool Wait(uint32_t timeoutMs) const;

private:
    int m_fd = -1;
    int m_watch = -1;  // inotify descriptor watching the file, -1 when polling
};

}  // namespace NamedObjects
