// CStatementCache: idle prepared statements of one connection, least recently used first out.
#include "db/StatementCache.h"

std::unique_ptr<CPreparedStatement> CStatementCache::Take(std::string_view text) {
    auto found = m_index.find(text);
    if (found == m_index.end()) return nullptr;
    std::unique_ptr<CPreparedStatement> statement = std::move(*found->second);
    m_lru.erase(found->second);
    m_index.erase(found);
    return statement;
}

void CStatementCache::Give(std::unique_ptr<CPreparedStatement> statement) {
    if (!statement || !statement->handle) return;
    // A second handle of the same text (two statements ran it at once) is not worth keeping.
    if (m_index.count(statement->text)) return;
    m_lru.push_front(std::move(statement));
    m_index.emplace(m_lru.front()->text, m_lru.begin());
    if (m_lru.size() > kCapacity) {
        m_index.erase(m_lru.back()->text);
        m_lru.pop_back();
    }
}

void CStatementCache::Clear() {
    m_index.clear();
    m_lru.clear();
}
