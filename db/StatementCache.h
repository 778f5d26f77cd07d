// The prepared statements a connection keeps: one handle per translated text, prepared once and
// executed again by every later statement that runs the same text. A statement takes a handle
// out while its text runs and gives it back at its next Initialize, so two statements of one
// connection never share a handle.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/OdbcHandle.h"

// What has been set on one statement handle, so that only changes are sent to the driver.
struct CStatementState {
    int rowArraySize = 1;
    int bindType = 0;
    SQLULEN* rowsFetched = nullptr;
    long maxRows = 0;
    bool paramsBound = false;
    bool columnsBound = false;
};

struct CPreparedStatement {
    std::string text;  // the translated text it was prepared with
    COdbcStmt handle;
    unsigned generation = 0;  // connection generation the handle belongs to
    CStatementState state;
};

class CStatementCache {
public:
    // Enough for every text of the busiest pages; texts made with ids in them come and go.
    static constexpr size_t kCapacity = 128;

    CStatementCache() = default;
    CStatementCache(const CStatementCache&) = delete;
    CStatementCache& operator=(const CStatementCache&) = delete;

    // The idle handle prepared with `text`, or null.
    std::unique_ptr<CPreparedStatement> Take(std::string_view text);
    // Keeps a handle whose cursor is closed; the least recently used one goes when full.
    void Give(std::unique_ptr<CPreparedStatement> statement);
    // Frees every idle handle (before the connection is closed).
    void Clear();
    size_t Size() const { return m_index.size(); }

private:
    using List = std::list<std::unique_ptr<CPreparedStatement>>;
    List m_lru;  // most recently given back first
    std::unordered_map<std::string_view, List::iterator> m_index;
};
