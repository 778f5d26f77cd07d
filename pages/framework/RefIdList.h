// CRefIdList: a cached list of ids in the order of its query, walked by reports and agent lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pages/framework/RefTable.h"

class CRefIdList : public CCachedList {
public:
    // sql selects one integer column.
    explicit CRefIdList(std::string sql) : m_sql(std::move(sql)) {}

    void Reload(CODBCQuery& query) override;

    // A copy of the ids. Walkers that look names up while walking hold a CListReadLock on
    // m_Lock instead and read m_IDs (this list's lock first, the name list's second).
    std::vector<int32_t> CopyIDs();

    std::vector<int32_t> m_IDs;

private:
    std::string m_sql;
};
