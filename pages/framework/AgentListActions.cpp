// Reading the agent and the action of a personal list page's request.
#include "pages/framework/AgentListActions.h"

#include "pages/framework/AgentListActions.sql.h"

AgentListRequest ReadAgentListRequest(const CISAPIData& request) {
    return kAgentListForm.Read(request);
}
