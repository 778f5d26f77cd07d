// CUploadProgress: the process-wide table of upload ids with how far each upload has come, shared
// by the worker reading a body, the "uploadprogress" page and the monitor's purge.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>

#include "foundation/CritSec.h"

class CUploadProgress {
public:
    // Percent values beside 0-100.
    static constexpr int kCancelled = 101;
    static constexpr int kFailed = -1;
    // Entries untouched for longer than this are dropped by Purge.
    static constexpr time_t kStaleSeconds = 300;

    static CUploadProgress& Instance();

    virtual ~CUploadProgress() = default;
    CUploadProgress(const CUploadProgress&) = delete;
    CUploadProgress& operator=(const CUploadProgress&) = delete;

    // 1, 2, 3, ... for the life of the process.
    int NewUploadID();
    void SetProgress(int uploadId, int percent);
    // 0 for an id without entry.
    int GetProgress(int uploadId);
    void Purge() { Purge(std::time(nullptr)); }
    // Drops entries stamped more than kStaleSeconds before now (one exactly that old stays).
    void Purge(time_t now);

    size_t Size();
    // Moves an entry's stamp, for tests of the purge.
    void SetStamp(int uploadId, time_t stamp);

private:
    CUploadProgress() = default;

    struct Entry {
        int percent = 0;
        time_t stamp = 0;
    };

    CCritSec m_lock;
    std::map<int32_t, Entry> m_entries;
    std::atomic<int32_t> m_lastId{0};
};
