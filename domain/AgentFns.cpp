// Whether an agent is an administrator, asked at login and when an agent session loads.
#include "domain/AgentFns.h"

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/AgentFns.sql.h"

bool IsAgentAdmin(CODBCQuery& query, int agentID) {
    return kAdminGrouping.One(*query.GetConnection(), agentID).has_value();
}
