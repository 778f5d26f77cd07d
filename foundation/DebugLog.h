// CDebugLog: the process-wide debug-log writer; one file per component and day under the
// configured "LogPath", switched per component in the configuration on every call.
#pragma once

#include <mutex>
#include <string>

class CDebugLog {
public:
    enum Component { Engine = 1, Mail = 2, Web = 3, Library = 4 };

    long ReadLogPath();
    // threadId 0 means the calling thread. Never throws.
    void Write(const char* text, int component = Web, unsigned long threadId = 0);

private:
    std::wstring m_logPath;
    int m_state = -1;
    bool m_pathRead = false;
    std::once_flag m_pathOnce;
};

CDebugLog& TheDebugLog();
