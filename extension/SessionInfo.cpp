// The session-information page.
#include "extension/SessionInfo.h"

#include <string>

#include "runtime/ISAPIData.h"
#include "runtime/SessionManager.h"

// Passes a ClearSession URL parameter to KillSession before listing the sessions into the page
// document, so the list is taken afterwards.
int CSessionInfo::Run(PageEntry_t&) {
    std::string clear;
    if (m_request->GetURLString("ClearSession", clear, true))
        m_request->m_sessions->KillSession(clear);
    m_request->m_sessions->AddSessionsXML(&PageDoc());
    return 0;
}
