// The debug log: "LogPath" is read once per process, the switches when the configuration may have
// changed (a page writes dozens of lines, and reading the file for each was most of the kernel
// time of a page); each line is appended with one write so that lines of concurrent threads do
// not mix.
#include "foundation/DebugLog.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/BaseUtils.h"
#include "foundation/Registry.h"
#include "foundation/Utf8.h"
#include "platform/ConfigStore.h"

namespace {
struct ComponentInfo {
    const char* switchName;
    const char* filePattern;
};

constexpr ComponentInfo kComponents[] = {
    {"DebugLogEngine", "Engine_%Y%m%d.log"},
    {"DebugLogMail", "Mail_%Y%m%d.log"},
    {"DebugLogWeb", "Isapi_%Y%m%d.log"},
    {"DebugLogLib", "Library_%Y%m%d.log"},
};
}  // namespace

long CDebugLog::ReadLogPath() {
    std::wstring path;
    long rc = RegReadStringW(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", path);
    if (rc == ERROR_SUCCESS) {
        if (path.empty() || (path.back() != L'/' && path.back() != L'\\')) path += L'/';
        m_logPath = path;
    }
    m_pathRead = true;
    return rc;
}

void CDebugLog::Reload() {
    std::lock_guard<std::mutex> guard(m_switchLock);
    m_switchesKnown = false;
}

CDebugLog::Switch CDebugLog::ReadSwitch(int index) {
    const char* env = std::getenv("ORV_CONFIG");
    const char* file = env ? env : "";
    const uint64_t generation = ConfigStore::WriteGeneration();
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> guard(m_switchLock);
    if (!m_switchesKnown || generation != m_switchGeneration || m_switchFile != file ||
        now - m_switchesRead >= m_recheck) {
        for (int i = 0; i < 4; ++i) {
            Switch& s = m_switches[i];
            s.rc = RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, kComponents[i].switchName,
                                s.value);
        }
        m_switchFile = file;
        m_switchGeneration = generation;
        m_switchesRead = now;
        m_switchesKnown = true;
    }
    return m_switches[index];
}

void CDebugLog::Write(const char* text, int component, unsigned long threadId) {
    try {
        std::call_once(m_pathOnce, [this] { ReadLogPath(); });
        // Every caller rewrites the state; the atomic view keeps that free of data races.
        std::atomic_ref<int> state(m_state);
        if (component < 1 || component > 4) {
            state.store(-1);
            return;
        }
        const ComponentInfo& info = kComponents[component - 1];
        const Switch on = ReadSwitch(component - 1);
        if (on.rc == 0) state.store(on.value != 0 ? 1 : -1);
        if (state.load() == -1 || m_logPath.empty()) return;

        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char fileName[81];
        if (std::strftime(fileName, sizeof fileName, info.filePattern, &local) == 0) return;
        std::string path = WideToString(m_logPath.c_str()) + fileName;

        if (threadId == 0) threadId = static_cast<unsigned long>(::syscall(SYS_gettid));
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "[ %H:%M:%S ] ", &local);
        std::string line;
        FormatString(line, "%s [ %lu ] %s\r\n", stamp, threadId, text ? text : "");

        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
        if (fd < 0) return;
        ssize_t written = ::write(fd, line.data(), line.size());
        (void)written;
        ::close(fd);
    } catch (...) {
        // The debug log never fails its caller.
    }
}

CDebugLog& TheDebugLog() {
    static CDebugLog log;
    return log;
}
