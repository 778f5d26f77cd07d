// The security switches live in server parameters SP_FORCE_HTTPS (HTTPS only) and
// SP_SESSION_IP_LOCK (session address lock); the request handling reads them from the cache, which
// a save reloads at once.
#include "pages/admin/SecuritySettings.h"

#include <cstdlib>
#include <string>

#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/admin/SecuritySettings.sql.h"
#include "pages/framework/ServerParameters.h"
#include "runtime/ISAPIData.h"

int CSecuritySettings::Run(PageEntry_t&) {
    const SwitchForm form = kSwitchForm.Read(*m_request);
    if (form.save) {
        const bool https = form.https.has_value(), ipLock = form.ipLock.has_value();
        // Switched on from a plain connection, the switch would lock out the very browser that
        // set it, and every other one if the web server has no HTTPS at all.
        std::string current;
        GetServerParameter(SP_FORCE_HTTPS, current, "");
        if (https && std::atoi(current.c_str()) == 0 && !m_request->IsSecure())
            ORV_THROW(kErrRequiredValue,
                      "HTTPS only can be switched on only over an HTTPS connection: open this "
                      "page through https:// and save again.",
                      0, "forcehttps");
        SetServerParameter(SP_FORCE_HTTPS, https ? "1" : "0");
        SetServerParameter(SP_SESSION_IP_LOCK, ipLock ? "1" : "0");
        InvalidateServerParameters(true);
    }
    std::string https, ipLock;
    GetServerParameter(SP_FORCE_HTTPS, https, "");
    GetServerParameter(SP_SESSION_IP_LOCK, ipLock, "");

    CXMLDocument& doc = PageDoc();
    doc.AddElement("Settings", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ForceHTTPS", https);
    doc.SetAttribute(doc.GetChild(), "SessionIPLock", ipLock);

    // The data island beside the page carries the HTTPS switch for the page's script.
    // Its top-level elements are pasted into the island's root.
    CXMLDocument& island = m_request->m_scriptDoc;
    island.ResetPosition();
    if (island.AddElement("Settings"))
        island.SetAttribute(island.GetCurrent(), "ForceHTTPS", https);
    return 0;
}
