// The records of one table, read and inflated ahead of a restore that takes them in order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/ArchiveFile.h"

// Reading a record from the archive and inflating it costs about a third of restoring it; a
// thread of its own does that for the next records, with a reader of its own on the same file,
// while the restore inserts the ones before. It stops at the first record it cannot load, which
// Next then answers with that reader's code, as a reader in line would have.
class CRecordReadAhead {
public:
    // The records of these index entries of archive's file, entry by entry, each inflated up to
    // limit bytes (see CArchiveFile::ReadRecord).
    CRecordReadAhead(const CArchiveFile& archive, std::vector<int> entries, uint64_t limit);
    ~CRecordReadAhead();
    CRecordReadAhead(const CRecordReadAhead&) = delete;
    CRecordReadAhead& operator=(const CRecordReadAhead&) = delete;

    // Loads the next record into archive (its row ID in *rowID): ARC_OK, ARC_NOT_FOUND after
    // the last, or the code that loading it gave.
    int Next(CArchiveFile& archive, int* rowID);

private:
    struct Loaded {
        int rc = 0;
        int rowID = 0;
        std::vector<unsigned char> bytes;
        int32_t length = 0;
        ArcRecordHeader_t header;
        bool inLine = false;  // too large to hand over: the caller's reader loads it
    };
    void Run();
    void Load();
    bool Full() const;

    const std::string m_path;
    const std::vector<int> m_entries;
    const uint64_t m_limit;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Loaded> m_ready;
    std::vector<std::vector<unsigned char>> m_spare;  // buffers given back, for reuse
    size_t m_readyBytes = 0;
    bool m_done = false;  // the thread loaded its last record
    int m_failure;        // what Next answers once all is taken: ARC_NOT_FOUND, or what stopped it
    bool m_stop = false;
    std::thread m_thread;  // last: it starts once the members above are made
};
