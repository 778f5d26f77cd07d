// Reload of a cached id list.
#include "pages/framework/RefIdList.h"

#include "db/ODBCQuery.h"

void CRefIdList::Reload(CODBCQuery& query) {
    CListWriteLock lock(m_Lock);
    const unsigned marks = BeginLoad();
    m_IDs.clear();
    int32_t id = 0;
    SQLLEN idLen = 0;
    query.Initialize(1, 0);
    query.BindCol(id, &idLen);
    query.Execute(m_sql.c_str());
    while (query.Fetch() == 0) {
        if (idLen != SQL_NULL_DATA) m_IDs.push_back(id);
    }
    EndLoad(marks);
}

std::vector<int32_t> CRefIdList::CopyIDs() {
    CListReadLock lock(m_Lock);
    return m_IDs;
}
