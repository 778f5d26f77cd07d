// Whether an agent is an administrator, asked at login and when an agent session loads.
#pragma once

class CODBCConn;

namespace domain {

// Whether the agent belongs to the administrators' group (group 2). Database errors pass.
bool IsAgentAdmin(CODBCConn& db, int agentID);

}  // namespace domain
