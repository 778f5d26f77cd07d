// CClientSoft: the plug-in's version check. The plug-in waits on its upload's progress entry,
// so that entry is ended whatever else happens.
#include "pages/people/ClientSoft.h"

#include "foundation/DebugLog.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/ServerParameters.h"
#include "pages/people/ClientSoft.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/UploadProgress.h"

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

    // The plug-in's own actions are only logged: it changes nothing here.
    static const CKeyMap<const char*> kActionLines{
        {"add", "CClientSoft::Run - Before AddSoft\n"},
        {"delete", "CClientSoft::Run - Before DeleteSoft\n"},
    };
    if (const char* const* line = kActionLines.Find(kActionField.Read(*m_request).action))
        TheDebugLog().Write(*line);

    std::string version;
    GetServerParameter(SP_PLUGIN_VERSION, version, "");
    CXMLDocument& doc = PageDoc();
    doc.AddElement("PlugIn3cx", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Version", version);
    return 0;
}
