// Whether an agent is an administrator, asked at login and when an agent session loads.
#pragma once

class CODBCQuery;

// Whether the agent belongs to the administrators' group (group 2). Database errors pass.
bool IsAgentAdmin(CODBCQuery& query, int agentID);
inline bool IsAgentAdmin(CODBCQuery* query, int agentID) {
    return IsAgentAdmin(*query, agentID);
}
