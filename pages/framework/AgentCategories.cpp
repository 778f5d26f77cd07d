// Rewriting AgentTicketCategories from the access rules of ticket categories, in one statement
// per step so that the rows never disagree with the rights inside the caller's transaction.
#include "pages/framework/AgentCategories.h"

#include <cstdint>
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"

namespace {

// Any advisory-lock key of our own; it only has to be the same for every front end.
constexpr int32_t kRefreshLockKey = 0x41544331;

// Agents x categories, kept where the agent is an administrator (group 2) or holds at least view
// access (2) through his own rights or his groups': on the category's own object, or on the
// categories' default object when the category uses default rights or has no object of its own
// (as the access-rights cache decides).
constexpr const char* kInsertSql =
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
    "GroupID FROM AgentGroupings WHERE AgentID=A.AgentID)))))";
constexpr const char* kOneAgent = " AND A.AgentID=?";

}  // namespace

void RefreshAgentTicketCategories(CODBCQuery& query, int agentId) {
    // Two front ends rewriting at once would each keep the rows the other inserted meanwhile;
    // on PostgreSQL the second waits here until the first has committed. SQLite has one writer.
    CODBCConn* connection = query.GetConnection();
    if (connection && connection->GetDialect() == SqlDialect::PostgreSQL) {
        const int32_t key = kRefreshLockKey;
        query.Initialize(1, 0);
        query.BindParam(key);
        query.Execute("SELECT pg_advisory_xact_lock(?)");
    }

    const int32_t agent = agentId;
    query.Initialize(1, 0);
    if (agentId != 0) query.BindParam(agent);
    query.Execute(agentId != 0 ? "DELETE FROM AgentTicketCategories WHERE AgentID=?"
                               : "DELETE FROM AgentTicketCategories");

    const std::string sql = std::string(kInsertSql) + (agentId != 0 ? kOneAgent : "");
    query.Initialize(1, 0);
    if (agentId != 0) query.BindParam(agent);
    query.Execute(sql.c_str());
}
