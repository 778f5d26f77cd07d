// The telephony switch (SP_VOIP_INTEGRATION): saved directly and reloaded at once so the next
// page already sees "usevoip".
#include "pages/people/VoipConfig.h"

#include <string>

#include "db/ODBCConn.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/ServerParameters.h"
#include "pages/people/VoipConfig.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Maps the posted "update" action to the method that stores the switch. Run dispatches first and
// reads the parameter afterwards, so the response to a save already carries the new value.
const CActionMap<CVoipConfig> kActions{
    {"update", &CVoipConfig::Update},
};

}  // namespace

int CVoipConfig::Run(PageEntry_t&) {
    kActions.Dispatch(*this, kActionField.Read(*m_request).action);
    CXMLDocument& doc = PageDoc();
    CXMLScope settings(doc, "customsettings");
    // Preset so that the element has a value even if the query supplies none.
    std::string value = "0";
    QueryServerParameter(Db(), SP_VOIP_INTEGRATION, value);
    CXMLChild(doc, "voipintegration").Text(value);
    return 0;
}

void CVoipConfig::Update() {
    const SwitchForm form = kSwitchField.Read(*m_request);
    // Only the exact text "off" stores 0; any other value, an empty one included, stores 1.
    UpdateServerParameter(Db(), SP_VOIP_INTEGRATION, form.enable == "off" ? "0" : "1");
    InvalidateServerParameters(true);
}
