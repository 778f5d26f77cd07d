// On PostgreSQL a failed statement spoils the whole transaction, so the statements whose errors
// a restore gets over run behind a savepoint there; SQLite undoes only the failed statement.
#pragma once

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"

class CQuietScope {
public:
    explicit CQuietScope(CODBCQuery& q)
        : m_q(q), m_active(q.GetConnection()->GetDialect() == SqlDialect::PostgreSQL) {
        if (m_active) Run("SAVEPOINT orv_quiet");
    }
    // Undoes what ran since the scope began; the transaction goes on.
    void Failed() {
        if (m_active) Run("ROLLBACK TO SAVEPOINT orv_quiet");
    }
    ~CQuietScope() {
        if (!m_active) return;
        try {
            Run("RELEASE SAVEPOINT orv_quiet");
        } catch (...) {
            // Outside a transaction there is nothing to release.
        }
    }
    CQuietScope(const CQuietScope&) = delete;
    CQuietScope& operator=(const CQuietScope&) = delete;

private:
    void Run(const char* sql) {
        m_q.Initialize(1, 0);
        m_q.Execute(sql);
    }
    CODBCQuery& m_q;
    bool m_active;
};
