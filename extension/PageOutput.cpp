// Page call and page output: the registry row of the request decides which page object runs and
// how the answer is made (rendered page, redirect, file, raw XML or "not found"). A rendered page
// carries the DOCUMENT element and the data island its client-side script reads.
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "extension/ISAPIApp.h"
#include "extension/WorkerThread.h"
#include "foundation/BaseUtils.h"
#include "foundation/Exceptions.h"
#include "foundation/Registry.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/ServerParameters.h"
#include "pages/framework/XMLDataClass.h"
#include "platform/Isapi.h"
#include "runtime/CatchLadder.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Browsers read the data island as HTML, where "<![CDATA[" opens a comment that ends at the
// first '>': a CDATA section holding an address "Name <a@b>" or markup would come apart. The
// island therefore carries the same text escaped.
void AppendIslandText(std::string& html, const std::string& xml) {
    static constexpr std::string_view kOpen = "<![CDATA[", kClose = "]]>";
    size_t at = 0;
    for (;;) {
        const size_t open = xml.find(kOpen, at);
        if (open == std::string::npos) break;
        const size_t close = xml.find(kClose, open + kOpen.size());
        if (close == std::string::npos) break;
        html.append(xml, at, open - at);
        CXMLDocument::EscapeText(
            std::string_view(xml).substr(open + kOpen.size(), close - open - kOpen.size()), false,
            html);
        at = close + kClose.size();
    }
    html.append(xml, at, std::string::npos);
}

// The system locale of the pages' dates: fixed en-US forms on this platform.
constexpr int kLocaleId = 1033;

// Set while the error page about a failed server-variable read is rendered: that page reads the
// same variables, which must then count as empty instead of failing again.
thread_local bool t_serverVariableErrorShown = false;

class ServerVariableErrorScope {
public:
    ServerVariableErrorScope() { t_serverVariableErrorShown = true; }
    ~ServerVariableErrorScope() { t_serverVariableErrorShown = false; }
    ServerVariableErrorScope(const ServerVariableErrorScope&) = delete;
    ServerVariableErrorScope& operator=(const ServerVariableErrorScope&) = delete;
};

void AddChild(CXMLDocument& doc, const char* name, const std::string& text) {
    doc.AddElement(name, text.c_str(), false, true);
}

void AddChild(CXMLDocument& doc, const char* name, int value) {
    doc.AddElement(name, value);
}

void MoveToRoot(CXMLDocument& doc) {
    while (doc.GetParent() != 0 && doc.LeaveElement()) {
    }
    if (doc.GetCurrent() == 0) doc.FindElement();
}

}  // namespace

bool CWorkerThread::LookupServerParameter(ServerParameterID id, std::string& out) {
    return FindServerParameter(m_app->cache, id, out);
}

std::string CWorkerThread::SessionUserXML() const {
    return agentSession.UserXML;
}

void CWorkerThread::CallPage() {
    PageEntry_t entry;
    m_app->pages.Lookup(*request, entry);
    if (entry.factory) {
        try {
            if (const std::unique_ptr<CXMLDataClass> page = entry.factory(request)) {
                // The request body is closed while the page is still there, as it ran or failed.
                try {
                    page->Serve(entry);
                } catch (...) {
                    request->CloseBody();
                    throw;
                }
                request->CloseBody();
            }
            if (request->IsXMLRequest()) {
                CXMLDocument& doc = request->m_outputDoc;
                doc.SavePosition("");
                MoveToRoot(doc);
                if (!doc.FindChildElement("postresults")) {
                    doc.AddElement("postresults", nullptr, false, true);
                    doc.EnterElement();
                    doc.AddElement("complete", "true", false, true);
                }
                doc.RestorePosition("");
            }
        } catch (...) {
            DispatchCurrentFailure(Overloaded{
                [&](const CORVException& e) {
                    OnPageException(entry, e.m_code, "Lumora Tidewell Exception",
                                    e.GetMessageText(), e.m_extra.c_str(), e.m_log ? 0x3305031B : 0,
                                    "Exception", false, e.m_logDetail.c_str());
                },
                [&](const ODBCError_t& e) {
                    OnPageException(entry, e.m_code, "ODBC (Database) Exception", e.m_message, "",
                                    0x3305031A, "ODBC Exception", true);
                },
                [&](const tlm::Exception& e) {
                    OnPageException(entry, kErrLibrary, "TLM Library Exception", e.what(), "",
                                    0x3305031A, "TLM Library Exception", true);
                },
                [&](const std::exception& e) {
                    OnPageException(entry, kErrLibrary, "STD Exception", e.what(), "", 0x3305031A,
                                    "STD Exception", true);
                },
                [&]() {
                    OnPageException(entry, kErrUnhandled, "Unhandled exception",
                                    "Unhandled exception", "", 0x33050310, nullptr, false);
                },
            });
        }
    }
    AnswerEntry(entry);
}

void CWorkerThread::AnswerEntry(PageEntry_t& entry) {
    switch (entry.type) {
        case kOutputXSL:
            OutputPage(entry);
            if (entry.lastPage && hasSessionCookie) request->SetLastPage();
            break;
        case kOutputRedirect:
            Redirect(entry.path.c_str());
            break;
        case kOutputFile:
            SendFile(entry.path.c_str(), entry.fileName.c_str(), entry.title.c_str());
            break;
        case kOutputTempFile:
            // The open descriptor keeps the data readable until the transmission ends.
            SendFile(entry.path.c_str(), entry.fileName.c_str(), entry.title.c_str());
            unlink(entry.path.c_str());
            break;
        case kOutputNothing:
            break;
        case kOutputXML:
            SendXML(request->m_outputDoc.Text());
            break;
        default:
            NotFoundPage();
            break;
    }
}

void CWorkerThread::NotFoundPage() {
    CXMLDocument& doc = request->m_outputDoc;
    doc.SetDocument("<root/>");
    doc.FindElement();
    doc.AddElement("error", nullptr, false, true);
    doc.EnterElement();
    doc.AddElement("title", "Page not found", false, true);
    std::string name = ecb && ecb->lpszPathInfo ? ecb->lpszPathInfo : request->PageName();
    name.erase(0, name.rfind('/') + 1);
    const std::string message = "There is no page \"" + name + "\". Choose a page from the menu.";
    doc.AddElement("message", message.c_str(), false, true);
    doc.LeaveElement();
    PageEntry_t entry;
    entry.Set("Page not found", "exception.orv", nullptr, false);
    answerStatus = "404 Object not found.";
    OutputPage(entry);
}

std::string CWorkerThread::BuildDocumentElement(const PageEntry_t& entry, std::string& failure) {
    auto readVariable = [&](const char* name, const char* message) {
        if (std::optional<std::string> value = ServerVariable(name)) return *value;
        if (failure.empty()) failure = message;
        return std::string();
    };
    auto parameter = [&](ServerParameterID id, int fallback, bool& found) {
        std::string value;
        found = LookupServerParameter(id, value);
        return found ? std::atoi(value.c_str()) : fallback;
    };

    CXMLDocument doc;
    doc.SetDocument("<DOCUMENT/>");
    doc.FindElement();
    AddChild(doc, "LCID", kLocaleId);
    AddChild(doc, "TITLE", entry.title);
    AddChild(doc, "CHGNOTSAVEDMSG", request->m_changeNotSavedText);

    std::string server =
        readVariable("SERVER_NAME",
                     "Failed to get server name from web server when the ISAPI was trying to use "
                     "API function GetServerVariable.");
    const std::string port =
        readVariable("SERVER_PORT",
                     "Failed to get port from web server when the ISAPI was trying to use API "
                     "function GetServerVariable.");
    if (port != "80" && port != "443") server += ":" + port;
    std::string subDir = urlSubDir;
    if (!subDir.empty() && subDir.back() == '/') subDir.pop_back();
    AddChild(doc, "servername", server + subDir);

    std::string browser;
    GetClientType(browser);  // the browser session keeps the class of its login request
    AddChild(doc, "useragent", browser.find('.') != std::string::npos ? "MSIE" : browser);
    std::string os;
    GetClientOS(os);
    AddChild(doc, "useros", os);
    std::string serverId;
    if (!LookupServerParameter(SP_SERVER_ID, serverId)) serverId.clear();
    AddChild(doc, "serverid", serverId);

    const char* path = ecb && ecb->lpszPathInfo ? ecb->lpszPathInfo : "";
    if (const char* slash = std::strrchr(path, '/')) AddChild(doc, "FILENAME", slash + 1);

    bool found = false;
    int forceHttps = parameter(SP_FORCE_HTTPS, 0, found);
    if (found) {
        const std::string https =
            readVariable("HTTPS",
                         "Failed to get information on whether data came from a secure port. ISAPI "
                         "was trying to use API function GetServerVariable.");
        AddChild(doc, "usehttps",
                 forceHttps != 0 ? forceHttps : strcasecmp(https.c_str(), "on") == 0);
    }
    AddChild(doc, "usevoip", parameter(SP_VOIP_INTEGRATION, 0, found));
    AddChild(doc, "ticketclose", parameter(SP_CLOSE_TICKET_AFTER_SEND, 2, found));
    AddChild(doc, "ticketroute", parameter(SP_AUTO_ROUTE_TO_INBOX, 2, found));
    AddChild(doc, "usedatetime", parameter(SP_TICKET_LIST_DATE, 0, found));
    request->AddURLParametersXML(doc);
    return doc.Text();
}

void CWorkerThread::OutputPage(PageEntry_t& entry) {
    std::string failure;
    std::string document = BuildDocumentElement(entry, failure);
    if (!failure.empty() && !t_serverVariableErrorShown) {
        // One answer only: the error page replaces the page (whose variables are unusable).
        ServerVariableErrorScope scope;
        ErrorPage(kErrSystem, failure.c_str(), false, nullptr);
        return;
    }

    std::string userXML = SessionUserXML();
    CXMLDocument& out = request->m_outputDoc;
    MoveToRoot(out);
    if (!userXML.empty()) out.AddSubDocument(userXML, false, true);
    out.AddSubDocument(document, false, true);

    FieldRef_t outputXML;
    if (entry.allowXML && request->FindURLParam("OutputXML", outputXML)) {
        SendXML(out.Text());
        return;
    }

    std::string url = std::string(urlSubDir) + entry.path;
    std::string file;
    if (url.size() > 259 || !MapURLToPath(ecb, url, file)) file = url;
    std::string html;
    if (!xsl.IsCreated()) xsl.Create();  // on the worker's own thread, at its first page
    xsl.Translate(out, file.c_str(), html);

    // The data island repeats the page's XML after the HTML: room for it at once, not by doubling.
    const std::string& scriptText = request->m_scriptDoc.Text();
    html.reserve(html.size() + userXML.size() + document.size() + scriptText.size() + 64);
    // The session's request token goes once on the island: the pages' scripts send it back with
    // every request that changes something (web/scripts/requesttoken.js).
    html += "<XML id=\"docXML\"";
    if (hasSessionCookie && !browserSession.RequestToken.empty())
        html += " data-token=\"" + browserSession.RequestToken + "\"";
    html += "><root>";
    if (!loginPageRequest) AppendIslandText(html, userXML);
    AppendIslandText(html, document);
    AppendIslandText(html, scriptText);
    html += "</root></XML>";
    SendHTML(html);
}

bool CWorkerThread::AnswerMaintenance() {
    if (!m_app->maintenanceRunning || pageRule.maintenance != DuringMaintenance::Notice)
        return false;
    // The flag follows the lock once a second: an operation whose end the status page has shown
    // holds nothing any more.
    if (!m_app->ProbeMaintenance()) return false;
    // Nothing was done: scripts and anything in front of the host must not take the notice
    // for an answer of the page.
    answerStatus = "503 Service Unavailable";
    ErrorPage(kErrMaintenance, "The Lumora Tidewell Engine is performing database maintenance.",
              false, "Please Wait");
    return true;
}
