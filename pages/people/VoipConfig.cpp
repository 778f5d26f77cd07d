// The telephony switch (server parameter 68): saved directly and reloaded at once so the next
// page already sees "usevoip".
#include "pages/people/VoipConfig.h"

#include <strings.h>

#include <string>

#include "foundation/XMLDocument.h"
#include "pages/framework/ServerParameters.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {
constexpr int kUseVoip = 68;
}

int CVoipConfig::Run(PageEntry_t&) {
    RequireAdmin();
    std::string action;
    m_request->GetFormString("action", action, true);
    CODBCQuery& query = *m_request->m_statement;
    if (strcasecmp(action.c_str(), "update") == 0) {
        std::string enable = "off";
        m_request->GetFormString("chkEnableVoipIntegration", enable, true);
        UpdateServerParameter(query, kUseVoip, enable == "off" ? "0" : "1");
        InvalidateServerParameters(true);
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("customsettings", nullptr, false, true);
    doc.EnterElement();
    std::string value = "0";
    QueryServerParameter(query, kUseVoip, value);
    doc.AddElement("voipintegration", value, false, true);
    doc.LeaveElement();
    return 0;
}
