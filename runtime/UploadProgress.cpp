// The upload-progress table.
#include "runtime/UploadProgress.h"

// Keeps one process-wide map from upload id to percent and time stamp, which its methods read and
// change under one lock, while ids come from a separate atomic counter. The first SetProgress for
// an id creates its entry, later calls renew the stamp, and Purge drops entries no longer renewed.
CUploadProgress& CUploadProgress::Instance() {
    static CUploadProgress table;
    return table;
}

int CUploadProgress::NewUploadID() {
    return m_lastId.fetch_add(1) + 1;
}

void CUploadProgress::SetProgress(int uploadId, int percent) {
    CCritSecLock guard(m_lock);
    Entry& entry = m_entries[uploadId];
    entry.percent = percent;
    entry.stamp = std::time(nullptr);
}

int CUploadProgress::GetProgress(int uploadId) {
    CCritSecLock guard(m_lock);
    auto it = m_entries.find(uploadId);
    return it == m_entries.end() ? 0 : it->second.percent;
}

void CUploadProgress::Purge(time_t now) {
    CCritSecLock guard(m_lock);
    // erase already returns the next entry, so the loop steps on only when one stays.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (now - it->second.stamp > kStaleSeconds)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

size_t CUploadProgress::Size() {
    CCritSecLock guard(m_lock);
    return m_entries.size();
}

void CUploadProgress::SetStamp(int uploadId, time_t stamp) {
    CCritSecLock guard(m_lock);
    auto it = m_entries.find(uploadId);
    if (it != m_entries.end()) it->second.stamp = stamp;
}
