// The system e-mail address page: an XML post stores a checked address and tells the engine
// service; either way the current address is written back.
#include "pages/messages/SystemEmailAddress.h"

#include <string>

#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/ServerParameters.h"
#include "pages/messages/SystemEmailAddress.sql.h"
#include "runtime/ISAPIData.h"

namespace {
constexpr int kEngineConfigServerParameters = 2;
}  // namespace

int CSystemEmailAddress::Run(PageEntry_t&) {
    std::string address;
    if (m_request->IsXMLRequest()) {
        address = kAddressField.Read(*m_request).address;
        if (!CORVString(address).IsValidEmailAddress()) {
            CORVString message;
            message.Format("The email address specified [%s] is invalid", address.c_str());
            ORV_THROW(kErrRequiredValue, message, 0, "systememail");
        }
        SetServerParameter(SP_SYSTEM_EMAIL, address);
        InvalidateServerParameters(true);
        m_request->m_engine.NotifyConfigChange(kEngineConfigServerParameters);
    } else {
        GetServerParameter(SP_SYSTEM_EMAIL, address, "");
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("SystemEmailAddress", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), address, true);
    return 0;
}
