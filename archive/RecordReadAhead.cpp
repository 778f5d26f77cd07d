#include "archive/RecordReadAhead.h"

#include <exception>
#include <utility>

#include "archive/ArchiveFile.h"

namespace {

// Enough records in hand to ride out a slow insert, and a bound on their memory for tables of
// large records (files).
constexpr size_t kMostRecords = 1024;
constexpr size_t kMostBytes = size_t(32) << 20;

}  // namespace

CRecordReadAhead::CRecordReadAhead(const CArchiveFile& archive, std::vector<int> entries,
                                   uint64_t limit)
    : m_path(archive.Path()),
      m_entries(std::move(entries)),
      m_limit(limit),
      m_failure(ARC_NOT_FOUND) {
    m_thread = std::thread([this] { Run(); });
}

CRecordReadAhead::~CRecordReadAhead() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool CRecordReadAhead::Full() const {
    return m_ready.size() >= kMostRecords || (!m_ready.empty() && m_readyBytes >= kMostBytes);
}

void CRecordReadAhead::Run() {
    try {
        Load();
    } catch (const std::exception&) {
        // Out of memory: the restore stops at this point as a reader in line would have.
        std::lock_guard<std::mutex> guard(m_lock);
        m_failure = ARC_NO_MEMORY;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_done = true;
    m_changed.notify_all();
}

void CRecordReadAhead::Load() {
    CArchiveFile reader(nullptr);
    auto put = [this](Loaded loaded) {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return m_stop || !Full(); });
        if (m_stop) return false;
        m_readyBytes += size_t(loaded.length);
        m_ready.push_back(std::move(loaded));
        m_changed.notify_all();
        return true;
    };
    int rc = reader.Open(m_path, true);
    if (rc != ARC_OK) put({rc, 0, {}, 0, {}, false});
    for (size_t i = 0; rc == ARC_OK && i < m_entries.size(); ++i) {
        const ArcIndexEntry_t entry = reader.IndexEntry(m_entries[i]);
        for (uint32_t j = 0; rc == ARC_OK && j < entry.recordCount; ++j) {
            ArcRecordHeader_t header{};
            rc = reader.ReadRecordHeader(entry, j, &header);
            if (rc == ARC_OK) rc = reader.ReadRecord(header, m_limit);
            // A record larger than what is inflated at once (an attachment with its file) is
            // read by the restore itself, piece by piece as it goes.
            Loaded loaded{rc, header.rowID, {}, 0, header, rc == ARC_OK && !reader.RecordWhole()};
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (!m_spare.empty()) {
                    loaded.bytes = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            if (!loaded.inLine) reader.SwapRecord(loaded.bytes, loaded.length);
            if (!put(std::move(loaded))) return;
        }
    }
}

int CRecordReadAhead::Next(CArchiveFile& archive, int* rowID) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return !m_ready.empty() || m_done; });
    if (m_ready.empty()) return m_failure;
    Loaded loaded = std::move(m_ready.front());
    m_ready.pop_front();
    m_readyBytes -= size_t(loaded.length);
    guard.unlock();
    m_changed.notify_all();
    *rowID = loaded.rowID;
    if (loaded.inLine) return archive.ReadRecord(loaded.header, m_limit);
    archive.SwapRecord(loaded.bytes, loaded.length);
    guard.lock();
    m_spare.push_back(std::move(loaded.bytes));
    return loaded.rc;
}
