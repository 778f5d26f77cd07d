// CRefIdList: a cached list of ids in the order of its query, walked by reports and agent lists.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "db/Statement.h"
#include "pages/framework/RefTable.h"

class CRefIdList : public CCachedList {
public:
    // The statement selects one integer column; rows whose id is NULL are left out.
    using IdStatement = CStatement<std::optional<int32_t>()>;
    explicit CRefIdList(const IdStatement& statement) : m_ids(statement) {}

    void Reload(CODBCConn& db) override;

    // A copy of the ids. Walkers that look names up while walking hold a CListReadLock on
    // m_Lock instead and read m_IDs (this list's lock first, the name list's second).
    std::vector<int32_t> CopyIDs();

    std::vector<int32_t> m_IDs;

private:
    const IdStatement& m_ids;
};
