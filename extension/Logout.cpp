// The logout page.
#include "extension/Logout.h"

#include <string>

#include "runtime/ISAPIData.h"
#include "runtime/RoutingEngine.h"
#include "runtime/SessionManager.h"

// Ends the request's browser session and logs the agent's name only when KillSession returns true;
// the result is 0 either way.
int CLogout::Run(PageEntry_t&) {
    if (!m_request->m_sessions->KillSession(m_request->m_sessionId)) return 0;
    std::string name;
    GetAgentName(SessionAgentID(), name);
    LogText(&m_request->m_engine, 0x13080504, "%s logged out", name.c_str());
    return 0;
}
