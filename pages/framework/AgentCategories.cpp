// Rewriting AgentTicketCategories from the access rules of ticket categories, in one statement
// per step so that the rows never disagree with the rights inside the caller's transaction.
#include "pages/framework/AgentCategories.h"

#include <cstdint>
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"

namespace {

// The lock of the rewrite, for PostgreSQL only; the key is any of our own, the same for every
// front end.
constexpr const char* kRefreshLockSql = "SELECT pg_advisory_xact_lock(1096041265)";

// Agents x categories, kept where the agent is an administrator (group 2) or holds at least view
// access (2) through his own rights or his groups': on the category's own object, or on the
// categories' default object when the category uses default rights or has no object of its own
// (as the access-rights cache decides). Agent 0 stands for every agent.
const CStatement<void(int32_t, int32_t)> kClear{
    "AgentCategories.Clear", "DELETE FROM AgentTicketCategories WHERE ?=0 OR AgentID=?"};
const CStatement<void(int32_t, int32_t)> kFill{
    "AgentCategories.Fill",
    "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) "
    "SELECT A.AgentID, C.TicketCategoryID FROM Agents A CROSS JOIN TicketCategories C "
    "LEFT OUTER JOIN Objects O ON O.ObjectID=C.ObjectID AND O.ObjectTypeID=6 WHERE "
    "(EXISTS (SELECT 1 FROM AgentGroupings G WHERE G.AgentID=A.AgentID AND G.GroupID=2) "
    "OR (O.UseDefaultRights=0 AND EXISTS (SELECT 1 FROM AccessControl AC WHERE "
    "AC.ObjectID=O.ObjectID AND AC.AccessLevel>=2 AND (AC.AgentID=A.AgentID OR AC.GroupID IN "
    "(SELECT GroupID FROM AgentGroupings WHERE AgentID=A.AgentID)))) "
    "OR ((O.ObjectID IS NULL OR O.UseDefaultRights<>0) AND EXISTS (SELECT 1 FROM AccessControl "
    "AC INNER JOIN Objects D ON D.ObjectID=AC.ObjectID WHERE D.ObjectTypeID=6 AND D.ActualID=0 "
    "AND D.BuiltIn=1 AND AC.AccessLevel>=2 AND (AC.AgentID=A.AgentID OR AC.GroupID IN (SELECT "
    "GroupID FROM AgentGroupings WHERE AgentID=A.AgentID))))) AND (?=0 OR A.AgentID=?)"};

}  // namespace

void RefreshAgentTicketCategories(CODBCQuery& query, int agentId) {
    // Two front ends rewriting at once would each keep the rows the other inserted meanwhile;
    // on PostgreSQL the second waits here until the first has committed. SQLite has one writer.
    // The lock's text is not declared: SQLite could not prepare it.
    CODBCConn& db = *query.GetConnection();
    if (db.GetDialect() == SqlDialect::PostgreSQL) {
        query.Initialize(1, 0);
        query.Execute(kRefreshLockSql);
    }
    kClear.Run(db, agentId, agentId);
    kFill.Run(db, agentId, agentId);
}
