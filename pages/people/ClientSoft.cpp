// CClientSoft: the plug-in's version check. The plug-in waits on its upload's progress entry,
// so that entry is ended whatever else happens.
#include "pages/people/ClientSoft.h"

#include "foundation/DebugLog.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/ServerParameters.h"
#include "pages/people/ClientSoft.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/UploadProgress.h"

namespace {}

CClientSoft::CClientSoft(CISAPIData* request) : CXMLDataClass(request) {
    // The plug-in reads failures from the page's own answer, not from an HTML error page.
    m_request->m_useExceptionStylesheet = false;
}

int CClientSoft::Run(PageEntry_t&) {
    struct EndUpload {
        int id;
        ~EndUpload() {
            if (id != 0) CUploadProgress::Instance().SetProgress(id, CUploadProgress::kFailed);
        }
    } end{m_request->UploadID()};

    const std::string action = kActionField.Read(*m_request).action;
    if (action == "add")
        TheDebugLog().Write("CClientSoft::Run - Before AddSoft\n");
    else if (action == "delete")
        TheDebugLog().Write("CClientSoft::Run - Before DeleteSoft\n");

    std::string version;
    GetServerParameter(SP_PLUGIN_VERSION, version, "");
    CXMLDocument& doc = PageDoc();
    doc.AddElement("PlugIn3cx", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Version", version);
    return 0;
}
