// CDebugLog: the process-wide debug-log writer; one file per component and day under the
// configured "LogPath", switched per component in the configuration. The switches are kept in
// memory: this process's own configuration writes apply to the next line, other processes'
// within `recheck` (or at Reload).
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/WinTypes.h"

class CDebugLog {
public:
    enum Component { Engine = 1, Mail = 2, Web = 3, Library = 4 };

    explicit CDebugLog(std::chrono::milliseconds recheck = std::chrono::seconds(1))
        : m_recheck(recheck) {}

    long ReadLogPath();
    // threadId 0 means the calling thread. Never throws.
    void Write(const char* text, int component = Web, unsigned long threadId = 0);
    // The switches are read from the configuration again at the next line.
    void Reload();

private:
    // The configuration's answer for one switch: the read's result code and the value.
    struct Switch {
        long rc = 2;
        DWORD value = 0;
    };
    Switch ReadSwitch(int index);

    const std::chrono::milliseconds m_recheck;
    std::mutex m_switchLock;
    bool m_switchesKnown = false;
    std::string m_switchFile;  // ORV_CONFIG when they were read
    uint64_t m_switchGeneration = 0;
    std::chrono::steady_clock::time_point m_switchesRead;
    Switch m_switches[4];

    std::wstring m_logPath;
    int m_state = -1;
    bool m_pathRead = false;
    std::once_flag m_pathOnce;
};

CDebugLog& TheDebugLog();
