// The pages of one agent's own list, or of the shared list (agent 0) that administrators keep:
// the URL names the agent ("AgentID", required), the posted form the action. "insert" and
// "delete" change the list and ask change rights on the agent, any other action shows it with
// view rights. The rights asked follow the same lookup that picks the step, so that no spelling
// of an action runs it with view rights.
//
//   RunAgentListAction(*this, *m_request, m_agentId, &CMyPage::Insert, &CMyPage::Delete,
//                      [&](unsigned char level) { List(level); });
#pragma once

#include <string>

#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/XMLDataClass.h"
#include "runtime/ISAPIData.h"

struct AgentListRequest {
    int agentId = 0;
    std::string action;
};
// The URL's "AgentID" (required) and the posted "action" ("" without one).
AgentListRequest ReadAgentListRequest(const CISAPIData& request);

// agentId: read from the URL before any step runs. show gets the level held on the list: 4 on
// the shared one.
template <class Page, class Show>
void RunAgentListAction(Page& page, const CISAPIData& request, int& agentId, void (Page::*insert)(),
                        void (Page::*remove)(), Show show) {
    const AgentListRequest read = ReadAgentListRequest(request);
    agentId = read.agentId;
    const CActionMap<Page> changes{{"insert", insert}, {"delete", remove}};
    const auto change = changes.Find(read.action);
    unsigned char level = kAccessDelete;
    if (agentId == 0)
        page.RequireAdmin();
    else
        level = page.RequireAccess(kObjectAgent, agentId, change ? kAccessChange : kAccessView);
    if (change)
        (page.*change)();
    else
        show(level);
}
