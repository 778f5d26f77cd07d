// Whether an agent is an administrator, asked at login and when an agent session loads.
#include "domain/AgentFns.h"

#include <cstdint>

#include "db/ODBCQuery.h"

bool IsAgentAdmin(CODBCQuery& query, int agentID) {
    int32_t id = agentID;
    int32_t groupingID = 0;
    SQLLEN indicator = 0;
    query.Initialize();
    query.BindParam(id);
    query.BindCol(groupingID, &indicator);
    query.Execute("SELECT AgentGroupingID FROM AgentGroupings WHERE GroupID=2 AND AgentID=?");
    return query.Fetch() == 0;
}
