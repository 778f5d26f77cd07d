// Reload of a cached id list.
#include "pages/framework/RefIdList.h"

#include "db/ODBCConn.h"

// Refills the ids under the exclusive lock, so CopyIDs, which takes the read lock, waits out
// another thread's reload.
void CRefIdList::Reload(CODBCConn& db) {
    CListWriteLock lock(m_Lock);
    const unsigned marks = BeginLoad();
    m_IDs.clear();
    for (const std::optional<int32_t>& id : m_ids.All(db))
        if (id) m_IDs.push_back(*id);
    EndLoad(marks);
}

std::vector<int32_t> CRefIdList::CopyIDs() {
    CListReadLock lock(m_Lock);
    return m_IDs;
}
