// CWorkerThread: a thread that takes requests from the queue and answers them one at a time,
// with its own database connection and request object.
#pragma once

#include <cstdint>
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "runtime/ISAPIThread.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"
#include "runtime/XSLTranslator.h"

class CISAPIData;
class CORVException;
struct ODBCError_t;

class CWorkerThread : public CISAPIThread {
public:
    // A job number past this starts again at 1.
    static constexpr uint32_t kMaxJobNumber = 0x7FFFFFFF;
    // How long an idle worker waits before looking at its state again.
    static constexpr int kWaitMs = 1000;

    explicit CWorkerThread(CISAPIApp* app);
    ~CWorkerThread() override;

    unsigned Run() override;
    void Init();
    void Disconnect();
    // Takes one request from the queue and runs it; false when another worker took it.
    bool RunOneJob();
    void DoJob();

    static uint32_t NextJobNumber(uint32_t previous) {
        return previous >= kMaxJobNumber ? 1 : previous + 1;
    }

    // Page call and output (PageOutput.cpp).
    void CallPage();
    void OutputPage(PageEntry_t& entry);
    // True when the maintenance notice answered the request; the job then ends.
    bool AnswerMaintenance();
    // True when the request would change something without proving that it comes from this
    // system's pages (CRequestGuard); it is then answered with a refusal and the job ends.
    bool RefuseForeignRequest();
    // False when the request's Origin or Referer names another place than the configured host
    // name ("HostName"), or without one the Host header.
    bool FromOwnSite();
    // A request header by its server-variable name ("HTTP_ORIGIN"); empty when absent.
    std::string RequestHeader(const char* variable);

    // Failure handling (JobFailure.cpp).
    // The error document (code, title, message, form field; the shape of a page's own error),
    // rendered, or as XML to a script's request (an XML form, or OutputXML).
    void ErrorPage(int code, const char* message, bool plainHtml, const char* title,
                   const char* field = "");
    bool Reconnect(bool sendErrorPage);
    void HandleORVException(const CORVException& e);
    void HandleODBCError(const ODBCError_t& e);
    void HandleTLMException(const wchar_t* text);
    void HandleUnhandledException();
    // "Agent: %s, URL: %s?%s" of the log lines, with a password parameter masked.
    std::string JobLogPrefix() const;
    // The agent session's user element; empty without a session.
    std::string SessionUserXML() const;
    // The answer a row calls for after the page ran.
    void AnswerEntry(PageEntry_t& entry);
    // The 404 answer to a page key the registry does not know, rendered in the pages' layout.
    void NotFoundPage();
    // The DOCUMENT element of a rendered page; failure names a server variable that could not
    // be read (its value counts as empty).
    std::string BuildDocumentElement(const PageEntry_t& entry, std::string& failure);

    // Job processing and the login flow (JobProcessing.cpp).
    void LookForLostCookie(int agentId);
    void GetLoginPage();
    // With HTTPS-only on, answers a plain-HTTP login request with the refusal; true then.
    bool RefuseUnsecuredLogin();
    void Authenticate(bool loginPost);
    void SendLoginPage(bool showError, const char* errorText);
    void RedirectToStartPage(bool hasLoggedIn);
    void SessionExpired();
    static bool IsValidHostName(const char* text);
    // Ends the job's request unless a file transmission owns it.
    void FinishJob();

    CODBCConn conn;
    CODBCQuery query;
    int loginPageRequest = 0;
    CAgentSession agentSession;
    CBrowserSession browserSession;
    CISAPIData* request = nullptr;
    // What the worker does for the request's page before any page object runs, as the page
    // table says it; read as the job starts.
    WorkerRule pageRule;
    CXSLTranslator xsl;

protected:
    bool LookupServerParameter(ServerParameterID id, std::string& out) override;

private:
    // Page-call handler: the error document, the engine-log entry (with the detail only the log
    // may hold), the exception stylesheet.
    void OnPageException(PageEntry_t& entry, int code, const char* title, const char* message,
                         const char* extra, unsigned int logCode, const char* logKind,
                         bool dropConnection, const char* logDetail = "");
    // Worker-level answer: the rendered error page, or the error document for a script request.
    void SendJobError(int code, const char* message, const char* title, const char* field = "");

    // The part of a job that runs inside the failure handlers.
    void RunJob();
};
