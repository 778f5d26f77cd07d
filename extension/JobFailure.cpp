// Failure handling of a job: the page-call handlers turn a page's exception into the error
// document, the worker-level handlers answer with an error page; both log to the engine, and
// database failures drop the connection so that every worker reconnects before its next job.
#include <strings.h>

#include <cstring>

#include "extension/ISAPIApp.h"
#include "extension/ISAPIExtension.h"
#include "extension/WorkerThread.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/HtmlSanitizer.h"
#include "foundation/Utf8.h"
#include "platform/Isapi.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// The query string as logged: the value of a "password" parameter never reaches a log.
std::string MaskedQuery(const char* query) {
    std::string in = query ? query : "";
    std::string out;
    size_t start = 0;
    while (start <= in.size()) {
        size_t end = in.find('&', start);
        if (end == std::string::npos) end = in.size();
        std::string pair = in.substr(start, end - start);
        size_t eq = pair.find('=');
        std::string name = pair.substr(0, eq);
        if (eq != std::string::npos && strcasecmp(name.c_str(), "password") == 0)
            pair = name + "=*****";
        out += pair;
        if (end < in.size()) out += '&';
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string CWorkerThread::JobLogPrefix() const {
    std::string agent = agentSession.AgentUserName.empty() ? "Unknown" : agentSession.AgentUserName;
    std::string path = "N/A";
    std::string query;
    if (ecb) {
        path = ecb->lpszPathInfo ? ecb->lpszPathInfo : "";
        query = MaskedQuery(ecb->lpszQueryString);
    }
    return "Agent: " + agent + ", URL: " + path + "?" + query;
}

void CWorkerThread::OnPageException(PageEntry_t& entry, int code, const char* title,
                                    const char* message, const char* extra, unsigned int logCode,
                                    const char* logKind, bool dropConnection,
                                    const char* logDetail) {
    request->m_outputDoc.SetDocument("<root/>");
    request->SetErrorXML(code, title, message, extra);
    if (logCode != 0) {
        if (logKind)
            LogText(&request->m_engine, logCode, "%s, %s: %s%s%s", JobLogPrefix().c_str(), logKind,
                    message, *logDetail ? " - " : "", logDetail);
        else
            LogText(&request->m_engine, logCode, "%s, Unhandled exception", JobLogPrefix().c_str());
    }
    if (dropConnection) {
        Disconnect();
        TheExtension().WakeWorkers();
    }
    if (request->m_useExceptionStylesheet && !request->IsXMLRequest()) {
        entry.type = kOutputXSL;
        entry.path = "Exception.orv";
    }
}

void CWorkerThread::ErrorPage(int code, const char* message, bool plainHtml, const char* title,
                              const char* field) {
    if (!message) message = "";
    if (plainHtml && !request->IsXMLRequest()) {
        SendHTML("<HTML><HEAD><TITLE>Lumora&reg; Tidewell</TITLE><BODY><H4>" +
                 HtmlEscaped(message) + "</H4></BODY></HTML>");
        return;
    }
    CXMLDocument& doc = request->m_outputDoc;
    doc.SetDocument("<root/>");
    // One shape for every failure and refusal, whoever answers: the page's scripts read its
    // code and message, and "complete" false, the same way as a page's own error.
    request->SetErrorXML(code, title ? title : "", message, field ? field : "");
    FieldRef_t outputXML;
    if (request->IsXMLRequest() || request->FindURLParam("OutputXML", outputXML)) {
        // The page's script waits for an answer it can show; without one it sees only a 500.
        if (!responseStarted) SendXML(doc.Text());
        return;
    }
    try {
        PageEntry_t entry;
        if (request->m_useExceptionStylesheet)
            entry.Set("Exception", "exception.orv", nullptr, false);
        else
            m_app->pages.Find(request->PageName(), entry);
        doc.AddElement("title", title ? title : "An exception has occurred!", false, true);
        doc.AddElement("user", nullptr, false, true);
        doc.EnterElement();
        doc.AddElement("stylesheetname", "./stylesheets/standard.css", false, true);
        doc.AddElement("menubackcolor", "#D4D0C8", false, true);
        doc.LeaveElement();
        OutputPage(entry);
    } catch (...) {
        // Messages can carry request text: shown, never interpreted.
        std::string text = HtmlEscaped(message);
        SendHTML("<HTML><HEAD><TITLE>" + text + "</TITLE><BODY><H2>" + text +
                 "</H2></BODY></HTML>");
    }
}

void CWorkerThread::SendJobError(int code, const char* message, const char* title,
                                 const char* field) {
    // A failure after the answer went out cannot be answered again.
    if (responseStarted) return;
    // A script request whose body could not be parsed is still a script request.
    FieldRef_t postXml;
    if (ecb && ecb->lpszMethod && strncasecmp(ecb->lpszMethod, "POST", 4) == 0 &&
        request->FindURLParam("POSTXML", postXml))
        request->m_xmlRequest = true;
    ErrorPage(code, message, false, title, field);
}

bool CWorkerThread::Reconnect(bool sendErrorPage) {
    try {
        conn.Connect();
        return true;
    } catch (const ODBCError_t& e) {
        Disconnect();
        LogText(&request->m_engine, 0x33050308, "%s, ODBC Exception: %s", JobLogPrefix().c_str(),
                e.m_message);
        if (sendErrorPage && ecb) {
            std::string text = std::string("Error connecting to database: ") + e.m_message;
            SendJobError(e.m_code, text.c_str(), nullptr);
            DoneWithSession();
        }
        return false;
    }
}

void CWorkerThread::HandleORVException(const CORVException& e) {
    if (ecb) {
        const std::string logged = std::string(e.GetMessageText()) +
                                   (e.m_logDetail.str().empty() ? "" : " - ") + e.m_logDetail.str();
        TheDebugLog().Write(("CWorkerThread::HandleORVException - " + logged).c_str());
        SendJobError(e.m_code, e.GetMessageText(), "Lumora Tidewell Exception", e.m_extra.c_str());
        LogText(&request->m_engine, 0x33050309, "%s, ORV Exception: %s", JobLogPrefix().c_str(),
                logged.c_str());
    }
    DoneWithSession();
}

void CWorkerThread::HandleTLMException(const wchar_t* text) {
    std::string narrow = WideToString(text ? text : L"");
    if (ecb) {
        TheDebugLog().Write(("CWorkerThread::HandleTLMException - " + narrow).c_str());
        SendJobError(kErrLibrary, narrow.c_str(), "Lumora Tidewell Exception");
        LogText(&request->m_engine, 0x33050309, "%s, ORV Exception: %s", JobLogPrefix().c_str(),
                narrow.c_str());
    }
    DoneWithSession();
}

void CWorkerThread::HandleODBCError(const ODBCError_t& e) {
    if (ecb) {
        TheDebugLog().Write(
            (std::string("CWorkerThread::HandleODBCError - ") + e.m_message).c_str());
        SendJobError(e.m_code, e.m_message, "Database (ODBC) Exception");
        LogText(&request->m_engine, 0x33050308, "%s, ODBC Exception: %s", JobLogPrefix().c_str(),
                e.m_message);
    }
    DoneWithSession();
    Disconnect();
    TheExtension().WakeWorkers();
}

void CWorkerThread::HandleUnhandledException() {
    if (ecb) {
        std::string prefix = JobLogPrefix();
        TheDebugLog().Write(
            ("CWorkerThread::HandleUnhandledException - " + prefix + ", Unhandled exception")
                .c_str());
        SendJobError(kErrUnhandled, "Unhandled exception", nullptr);
        LogText(&request->m_engine, 0x33050304, "%s, Unhandled exception", prefix.c_str());
    }
    DoneWithSession();
}
