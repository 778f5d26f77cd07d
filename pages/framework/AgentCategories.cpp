// Rewriting AgentTicketCategories from the access rules of ticket categories, in one statement
// per step so that the rows never disagree with the rights inside the caller's transaction.
#include "pages/framework/AgentCategories.h"

#include <cstdint>
#include <string>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "pages/framework/AgentCategories.sql.h"

void RefreshAgentTicketCategories(CODBCConn& db, int agentId) {
    // Two front ends rewriting at once would each keep the rows the other inserted meanwhile;
    // on PostgreSQL the second waits here until the first has committed. SQLite has one writer.
    if (db.GetDialect() == SqlDialect::PostgreSQL) kRefreshLock.One(db);
    kClear.Execute(db, agentId, agentId);
    kFill.Execute(db, agentId, agentId);
}
