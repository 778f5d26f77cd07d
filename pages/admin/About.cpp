// The about page: "about.xml" is looked up next to the requested page, as the web server maps
// that URL, so an installation under a sub-folder shows its own file.
#include "pages/admin/About.h"

#include <string>

#include "OrvVersion.h"
#include "foundation/XMLDocument.h"
#include "platform/Isapi.h"
#include "runtime/ISAPIData.h"
#include "runtime/ISAPIThread.h"

int CAbout::Run(PageEntry_t&) {
    EXTENSION_CONTROL_BLOCK* ecb = m_request->Ecb();
    std::string url = ecb && ecb->lpszPathInfo ? ecb->lpszPathInfo : "";
    const size_t slash = url.rfind('/');
    if (slash != std::string::npos) url = url.substr(0, slash + 1) + "about.xml";

    CXMLDocument& doc = m_request->m_outputDoc;
    std::string file;
    if (!CISAPIThread::MapURLToPath(ecb, url, file) || !doc.LoadFile(file.c_str())) {
        // Without the file the page shows no data, but stays a page.
        doc.SetDocument("<root/>");
        return 0;
    }
    doc.ResetPosition();
    if (!doc.FindElement()) return 0;
    doc.AddElement("Version", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Number", ORV_VERSION_TEXT);
    return 0;
}
