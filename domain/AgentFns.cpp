// Whether an agent is an administrator, asked at login and when an agent session loads.
#include "domain/AgentFns.h"

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/AgentFns.sql.h"

namespace domain {

bool IsAgentAdmin(CODBCConn& db, int agentID) {
    return kAdminGrouping.One(db, agentID).has_value();
}

}  // namespace domain
