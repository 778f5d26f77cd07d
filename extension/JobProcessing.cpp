// What one request is: the keep-alive probe, the login page (shown or posted), a request without
// a usable session, or a page request of a logged-in agent. Only the last reaches a page object;
// the worker answers the others itself.
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/AccessLevels.h"
#include "extension/ISAPIApp.h"
#include "extension/JobProcessing.sql.h"
#include "extension/LoginAuth.h"
#include "extension/WorkerThread.h"
#include "foundation/DebugLog.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Registry.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ServerParameters.h"
#include "platform/Isapi.h"
#include "runtime/ISAPIData.h"
#include "runtime/LoginKnownClient.h"
#include "runtime/PageMap.h"
#include "runtime/RequestGuard.h"

namespace {

// A printf format with two %s, the client type and then the support link; SendLoginPage escapes
// both for HTML before filling them in. A literal percent sign added to this text would have to be
// doubled.
constexpr const char* kUnsupportedClient =
    "You are accessing Lumora&reg; Tidewell from an unsupported Browser or OS!<br><br>Your "
    "unsupported Browser or OS: %s<br><br>Tidewell Version 5 has been tested on the following "
    "Browser and OS combinations:<br><br>Browsers<ul><li>Chrome</li><li>Internet "
    "Explorer</li><li>Safari</li></ul>Operating "
    "Systems<ul><li>Android</li><li>iOS</li><li>Linux</li><li>OS "
    "X</li><li>Windows</li></ul>Utilization of any other Browser or OS may result in undesirable "
    "behavior.<br><br>Please visit the Tidewell <a href=\"%s\">support pages</a> for additional "
    "information regarding support for your browser.";

// The format attribute lets the compiler check each call's arguments against its format string,
// which a plain variadic function would not get.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer, so a message longer than 1023 characters, for instance one with a
// long query string, is cut there and still terminated.
void DebugLog(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    TheDebugLog().Write(line);
}

// A request without a method matches nothing, so it takes neither the GET nor the POST road of the
// login page.
bool IsMethod(const EXTENSION_CONTROL_BLOCK* ecb, const char* method) {
    return ecb->lpszMethod && strcasecmp(ecb->lpszMethod, method) == 0;
}

// Removes the cookie lines added so far, so that the answer carries the one id it settles on.
void DropCookieLines(CORVString& headers) {
    // Works on a copy and rebuilds the block line by line: "Set-Cookie: a=1\r\nX: 2\r\n" becomes
    // "X: 2\r\n". Lines that are kept stay in their order.
    std::string text = headers.c_str();
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // The end lies behind the line break, so a kept line brings its own "\r\n" along; a last
        // line without one runs to the end of the text.
        end = end == std::string::npos ? text.size() : end + 2;
        // 12 is the length of "Set-Cookie: " with its blank. The comparison is case-sensitive, so
        // it matches lines spelled exactly like this.
        if (text.compare(start, 12, "Set-Cookie: ") != 0) kept += text.substr(start, end - start);
        start = end;
    }
    headers = kept.c_str();
}

}  // namespace

// Each road through DoJob ends here exactly once, after its answer has been sent or the request
// has been handed to the password check.
void CWorkerThread::FinishJob() {
    request->CloseBody();
    DoneWithSession();
}

// Sorts the request by elimination, and the order matters: the probe and the login page come
// before any session is required, then a missing cookie, a posted login and an unusable session
// are dealt with. What is left has a loaded agentSession and browserSession, which CallPage and
// the refusal checks rely on. A branch that answers must call FinishJob and return, or a second
// answer would follow.
void CWorkerThread::DoJob() {
    loginPageRequest = 0;
    // Every cookie set for an HTTPS request is marked Secure.
    CheckHTTPS();
    const char* path = ecb->lpszPathInfo ? ecb->lpszPathInfo : "";
    const char* slash = std::strrchr(path, '/');
    ReadSessionCookie();
    CSessionManager& sessions = m_app->sessions;

    // The probe is answered before any login or recovery step, so an expired session is reported
    // as dead and is not replaced by a login page the polling script could not use.
    if (pageRule.keepAlive) {
        DebugLog("CWorkerThread::DoJob - sessiontickler for Session [ %s ]", sessionId);
        // GetSession reports success as 0, so the start value -1 makes a request without a cookie
        // count as not alive.
        int found = -1;
        if (hasSessionCookie)
            found = sessions.GetSession(sessionId, &agentSession, &browserSession);
        CXMLDocument& doc = request->m_outputDoc;
        doc.SetDocument("<root/>");
        doc.FindElement();
        doc.AddElement("Session", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "Alive", found == 0 ? "1" : "0");
        DebugLog("CWorkerThread::DoJob - sessiontickler for Session [ %s ] returning [%d]",
                 sessionId, found);
        SendXML(doc.Text());
        FinishJob();
        return;
    }

    // Only the last path segment counts, in any case: "/desk/LOGIN.ORV" is the login page,
    // "/login.orv/x" is not. Authenticate reads this flag later to choose between the start page
    // and the page asked for.
    loginPageRequest = slash && strcasecmp(slash + 1, "login.orv") == 0;
    if (loginPageRequest && IsMethod(ecb, "GET")) {
        DebugLog(
            "CWorkerThread::DoJob - if we are getting the login page, then make sure we set a "
            "cookie");
        GetLoginPage();
        FinishJob();
        return;
    }

    // 0 stands for "no agent named". Any other value is the agent the client believes it is logged
    // in as, and it is checked against the session further down.
    int lostAgent = 0;
    request->GetURLInt("ck_agentid", lostAgent, true);
    DebugLog("CWorkerThread::DoJob - Request is for page [ %s ] ck_agentid is [%d]",
             request->PageName().c_str(), lostAgent);

    // A recovered session sets hasSessionCookie and the request goes on below as if the cookie had
    // been sent. Otherwise it ends inside this block.
    if (!hasSessionCookie) {
        if (lostAgent != 0) {
            DebugLog("* CWorkerThread::DoJob - looking for lost coookie for agent id [ %d ]",
                     lostAgent);
            LookForLostCookie(lostAgent);
        }
        if (!hasSessionCookie) {
            DebugLog("CWorkerThread::DoJob - no cookie found");
            // A GET of the login page has set a cookie and returned above, so a login request
            // arriving here without one did not bring that cookie back.
            if (loginPageRequest) {
                ErrorPage(
                    kErrLogin,
                    "Your browser does not accept cookies. You will have to enable them to login.",
                    false, nullptr);
            } else {
                DebugLog("CWorkerThread::DoJob - create new session");
                CSessionManager::NewSessionID(sessionId);
                SetSessionCookie();
                DebugLog(
                    "CWorkerThread::DoJob - attempt to authenticate as the username and password "
                    "URL parameters may be present");
                // With false, a browser gets the login form, while a desktop client may log in
                // with the credentials in its URL.
                Authenticate(false);
            }
            FinishJob();
            return;
        }
    }

    // This comes before the session is loaded, because a login form is posted with an id that
    // belongs to no logged-in session yet.
    if (loginPageRequest && IsMethod(ecb, "POST")) {
        DebugLog(
            "CWorkerThread::DoJob - Posting the login page - authenticate username and password");
        // A login form on another site would log this browser in as someone else; a password
        // never travels a plain port the switch closed, even posted directly.
        if (!FromOwnSite()) {
            // SendLoginPage decides by browserSession.UserAgent whether the browser is supported.
            // Authenticate fills that in on its own road; here it has to be done first.
            GetClientType(browserSession.UserAgent);
            SendLoginPage(true, "The login came from another site. Log in on this page.");
        } else if (!RefuseUnsecuredLogin()) {
            // Reached only when RefuseUnsecuredLogin returned false; when it returned true it has
            // already sent the refusal.
            Authenticate(true);
        }
        FinishJob();
        return;
    }

    if (sessions.GetSession(sessionId, &agentSession, &browserSession) != 0) {
        DebugLog(
            "CWorkerThread::DoJob - failed to get agent session and browser sesssion from session "
            "id");
        // From here on the flag means "has a usable session", so an unknown id and a session of
        // the wrong agent share the recovery below.
        hasSessionCookie = 0;
    }
    // Set after GetSession, which fills agentSession and would otherwise leave the number of
    // another job in it. The same holds after the other places that replace the copy.
    agentSession.JobID = static_cast<int32_t>(jobNumber);
    // With ck_agentid=7 in the URL and a cookie whose session belongs to agent 12, the page was
    // opened under another login; acting on it as agent 12 would be wrong, so the session is not
    // used.
    if (lostAgent != 0 && lostAgent != agentSession.AgentID) {
        DebugLog("CWorkerThread::DoJob - invalid agent id");
        hasSessionCookie = 0;
    }
    if (!hasSessionCookie) {
        DebugLog("CWorkerThread::DoJob - Ooops wrong session");
        LookForLostCookie(lostAgent);
        // Finding an id is not enough: the session behind it must still load, or the request is
        // treated as not logged in.
        if (hasSessionCookie && sessions.GetSession(sessionId, &agentSession, &browserSession) != 0)
            hasSessionCookie = 0;
        agentSession.JobID = static_cast<int32_t>(jobNumber);
        if (!hasSessionCookie) {
            DebugLog(
                "CWorkerThread::DoJob - since we have a session, attempt to authenticate the user "
                "as the username and password URL parameters may be present");
            // The copies may hold the session of a different agent, loaded above and then
            // rejected. They are emptied so that nothing of it reaches the login attempt or the
            // log, where the name then reads "Unknown".
            agentSession = CAgentSession();
            agentSession.AgentUserName = "Unknown";
            agentSession.JobID = static_cast<int32_t>(jobNumber);
            browserSession = CBrowserSession();
            Authenticate(false);
            FinishJob();
            return;
        }
    }

    // Refreshed before Removed is tested, so that the test and the page both see the agent's
    // current state and not the one from login time.
    if (agentSession.RefreshPending)
        sessions.RefreshAgentSession(&agentSession, *query.GetConnection());
    if (agentSession.Removed) {
        SessionExpired();
        FinishJob();
        return;
    }

    // The query goes to the log, so the credentials a desktop client may send in its URL are taken
    // out first.
    const std::string logged = CURLDecoder::QueryWithoutCredentials(ecb->lpszQueryString, true);
    DebugLog(
        "CWorkerThread::DoJob - We have received a job from the queue for page [ %s ] with URL "
        "string [ %s ] by agent [ %s ] with id [ %d ] at ip [ %s ]",
        request->PageName().c_str(), logged.c_str(), agentSession.AgentUserName.c_str(),
        agentSession.AgentID, browserSession.IP.c_str());
    request->m_sessionId = sessionId;

    // One answer per request: the maintenance notice or a refusal replaces the page.
    if (!AnswerMaintenance() && !RefuseForeignRequest()) CallPage();
    FinishJob();
}

// A header the client did not send reads as an empty string, so callers cannot tell it from one
// sent empty.
std::string CWorkerThread::RequestHeader(const char* variable) {
    return ServerVariable(variable).value_or("");
}

bool CWorkerThread::FromOwnSite() {
    // The host name (with its port, if not the scheme's) the configuration gives ("HostName"),
    // else the one the browser asked for: behind a proxy that changes the Host header, the
    // configured name is the one the pages are served under.
    std::string host;
    // A configured name that is present but empty is treated like a missing one; otherwise the
    // comparison would run against an empty host.
    if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "HostName", host) != ERROR_SUCCESS ||
        host.empty())
        host = RequestHeader("HTTP_HOST");
    return CRequestGuard::FromHost(host, RequestHeader("HTTP_ORIGIN"),
                                   RequestHeader("HTTP_REFERER"));
}

// Returns true when it has answered the request, in which case the page must not run. A request
// that changes nothing passes at once. A changing one must come from this site and, from a
// browser, also carry the token its session got at login; desktop clients are held to the first
// condition alone.
bool CWorkerThread::RefuseForeignRequest() {
    // What a GET may change is the page's row's to say; a page not in the table answers "not
    // found" and changes nothing.
    PageEntry_t row;
    m_app->pages.Find(request->PageName(), row);
    if (!CRequestGuard::Changes(ecb->lpszMethod, row.get, *request)) return false;
    bool proven = FromOwnSite();
    if (proven && !CRequestGuard::IsDesktopClient(browserSession.UserAgent)) {
        // The token is looked for in the header, then in the URL, then in the form, and the first
        // place that has it decides. If none has it, given stays empty and is compared like that.
        std::string given = RequestHeader(CRequestGuard::kTokenVariable);
        if (given.empty() && !request->GetURLString(CRequestGuard::kTokenField, given, true))
            request->GetFormString(CRequestGuard::kTokenField, given, true);
        proven = CRequestGuard::TokenMatches(browserSession.RequestToken, given);
    }
    if (proven) return false;
    DebugLog("CWorkerThread::DoJob - refused a changing request to page [ %s ] from outside",
             request->PageName().c_str());
    // Has to be set before SendJobError, which sends the answer.
    answerStatus = "403 Forbidden";
    SendJobError(
        kErrForeignRequest,
        "This request did not come from a page of this help desk, so nothing was changed. Open "
        "the page again and repeat what you did.",
        "Request refused");
    return true;
}

// Leaves its result in the members: on success sessionId and hasSessionCookie describe the found
// session, on failure hasSessionCookie is 0. The caller still has to load the session with
// GetSession.
void CWorkerThread::LookForLostCookie(int agentId) {
    std::string address;
    GetClientIP(address);
    DebugLog(
        "CWorkerThread::LookForLostCookie - Looking for lost cookie for AgentID %d at IP "
        "Address %s",
        agentId, address.c_str());
    // An address alone would hand the session to anyone behind the same router or proxy: the
    // client must also show the recovery key it was given at login.
    std::string key;
    request->GetURLString("ck_key", key, true);
    std::string found;
    // The result overwrites the flag, so a failed search also clears a value left from before.
    // FindLostSession reports success as 0.
    hasSessionCookie = m_app->sessions.FindLostSession(address, agentId, key, &found) == 0;
    if (hasSessionCookie) {
        std::snprintf(sessionId, sizeof sessionId, "%s", found.c_str());
        // Sends the id to the browser again, so that its next request needs no recovery.
        SetSessionCookie();
    }
}

// Returns true when the login was refused and the refusal has been sent; the caller must then send
// nothing more. A missing parameter row, an empty value or "0" leaves the switch off, and so does
// text that does not start with a number.
bool CWorkerThread::RefuseUnsecuredLogin() {
    ServerParametersRow forced;
    if (!m_app->cache.m_ServerParameters.Find(25, forced) ||
        std::atoi(forced.DataValue.c_str()) == 0)
        return false;
    DebugLog("CWorkerThread::GetLoginPage - the force https switch is set.");
    CheckHTTPS();
    if (secure) return false;
    ErrorPage(kErrAccessDenied, "Access denied - Unsecured port.", false, nullptr);
    std::string address;
    GetClientIP(address);
    LogText(&request->m_engine, 0x33070503,
            "Attempt to access Tidewell through unsecured port from IP %s", address.c_str());
    return true;
}

void CWorkerThread::GetLoginPage() {
    if (RefuseUnsecuredLogin()) return;
    // Each showing of the login page hands out a new id. It serves only to prove that the browser
    // returns cookies; a successful login replaces it.
    CSessionManager::NewSessionID(sessionId);
    SetSessionCookie();
    DebugLog("CWorkerThread::GetLoginPage - ready to authenticate.");
    Authenticate(false);
}

// Ends in one of four ways: the login page with or without a message, a request handed over to the
// password check, a refusal by the address lock, or a new session and a redirect. The login itself
// runs in two passes: the first Run queues the check and returns kChecking, and when the request
// is taken up again the second Run finds the outcome and concludes it.
void CWorkerThread::Authenticate(bool loginPost) {
    DebugLog("CWorkerThread::Authenticate - Get client IP address.");
    // Both values must be in browserSession before Run: the throttle and the agent's address
    // ranges work with the IP, and the lines below choose by the client type.
    GetClientIP(browserSession.IP);
    GetClientType(browserSession.UserAgent);
    DebugLog(
        "CWorkerThread::Authenticate - Call auth to check for username and password in URL "
        "or Form.");
    // A browser logs in through the login form only: credentials in a link would log whoever
    // follows it in as someone else. The desktop clients have no form; they send them in the URL.
    if (!loginPost && !CRequestGuard::IsDesktopClient(browserSession.UserAgent)) {
        SendLoginPage(false, nullptr);
        return;
    }
    CAuthenticate auth(request, m_app->logins);
    PageEntry_t empty;
    const int result = auth.Run(empty);
    if (result == CAuthenticate::kChecking) {
        // The password check has the request now; the worker that takes it up again after the
        // check answers it, by this same road.
        requestTakenOver = true;
        return;
    }
    // kThrottled means this name or client has to wait before a further try, kBusy that the check
    // could not be queued or did not run. Both tell the user how long, as in "Too many failed
    // logins: please try again in 1 second."
    if (result == CAuthenticate::kThrottled || result == CAuthenticate::kBusy) {
        const int wait = auth.SecondsToWait();
        const std::string text =
            std::string(result == CAuthenticate::kBusy ? "Too many logins at once"
                                                       : "Too many failed logins") +
            ": please try again in " + std::to_string(wait) +
            (wait == 1 ? " second." : " seconds.");
        SendLoginPage(true, text.c_str());
        return;
    }
    if (result != CAuthenticate::kLoggedIn) {
        DebugLog(
            "CWorkerThread::Authenticate - Failed to authenticate with username and password "
            "from URL or Form, sending Login Page.");
        // After a posted form the page says "Login Failed."; a desktop client whose URL carried no
        // valid credentials gets the page without an error.
        SendLoginPage(loginPost, nullptr);
        return;
    }
    DebugLog(
        "CWorkerThread::Authenticate - Authenticated with username and password from URL or "
        "Form.");

    CSessionManager& sessions = m_app->sessions;
    std::string ipLock;
    auth.GetServerParameter(SP_SESSION_IP_LOCK, ipLock, "");
    if (std::atoi(ipLock.c_str()) > 0) {
        std::string recorded;
        sessions.GetAgentSessionIP(agentSession.AgentID, &recorded);
        if (!recorded.empty() && recorded != browserSession.IP) {
            // The successful check has put the agent's settings into the output document; they are
            // replaced before a refusal is written.
            request->m_outputDoc.SetDocument("<root/>");
            SendLoginPage(true, "Agent is already logged in!");
            LogText(&request->m_engine, 0x23080502,
                    "Agent %s attempted to login from %s, but Agent is already logged in from %s",
                    auth.LoginName(), browserSession.IP.c_str(), recorded.c_str());
            return;
        }
    }

    // A fresh id for every login: an id the browser brought along (perhaps planted by someone
    // else) never becomes a logged-in session.
    const std::string previous = hasSessionCookie ? sessionId : "";
    CSessionManager::NewSessionID(sessionId);
    char key[17];
    // The recovery key comes from the same generator as the session id but is a separate value: a
    // client that lost its cookie must show it as ck_key in LookForLostCookie.
    CSessionManager::NewSessionID(key);
    browserSession.RecoveryKey = key;
    browserSession.RequestToken = CRequestGuard::NewToken();
    browserSession.MarkShown = auth.KnownClientShown();
    browserSession.MarkGiven = CKnownClient::IdOf(auth.KnownClientMark());
    // The browser session has to be complete by now, since recovery key, request token and marks
    // are stored with the new session here.
    sessions.CreateSession(sessionId, &agentSession, &browserSession);
    sessions.EndSessionsOfBrowser(agentSession.AgentID, browserSession.MarkShown, sessionId);
    CSessionManager::NoteFrontEndAgent(&query, agentSession.AgentID);
    // The session the browser had before is ended, so its old id stops working once the new one is
    // in use.
    if (!previous.empty() && previous != sessionId) sessions.KillSession(previous);
    hasSessionCookie = 1;
    // DoJob or GetLoginPage may already have added a cookie line for an earlier id. This must also
    // come before the known-client cookie is added below, because it removes each cookie line it
    // finds.
    DropCookieLines(headerText);
    SetSessionCookie();
    // The browser is known from now on: nobody else's failures in this name delay its logins.
    if (!auth.KnownClientMark().empty())
        AddHeader(CKnownClient::CookieLine(auth.KnownClientMark(), secure).c_str());
    request->m_sessionId = sessionId;

    // A login through the login page leads to the start page; credentials sent with another page's
    // URL lead back to that page.
    if (loginPageRequest) {
        RedirectToStartPage(auth.HasLoggedIn());
        return;
    }
    std::string email;
    if (pageRule.keepsContactEmail && request->GetFormString("email", email, true)) {
        sessions.SetContactEmailPending(agentSession.AgentID, 1);
        sessions.SetContactEmail(agentSession.AgentID, email);
    }
    const char* path = ecb->lpszPathInfo ? ecb->lpszPathInfo : "";
    if (const char* slash = std::strrchr(path, '/')) {
        // The credentials are not repeated: they would stay in the browser's history and logs.
        std::string url = slash + 1;
        // The redirect uses the last path segment only, so it stays in the same directory:
        // "/desk/ticket.orv?id=5&password=x" leads to "ticket.orv?id=5".
        const std::string rest = CURLDecoder::QueryWithoutCredentials(ecb->lpszQueryString, false);
        if (!rest.empty()) url += "?" + rest;
        Redirect(url.c_str());
    }
}

// The page chosen here is not the redirect's target: it is stored as the last page, and the
// browser is sent to the frame page, tidewell.orv or client.orv.
void CWorkerThread::RedirectToStartPage(bool hasLoggedIn) {
    int32_t agentId = agentSession.AgentID;
    const std::optional<int32_t> view =
        kMyTicketsView.One(*query.GetConnection(), agentId, agentId);
    const bool haveView = view.has_value();
    const int32_t viewId = view.value_or(0);

    // The longest text is the ticket view with an eleven-character number, 28 + 11 = 39
    // characters, so neither form is cut.
    char url[128];
    if (haveView)
        std::snprintf(url, sizeof url, "mytickets.orv?TicketBoxView=%d", viewId);
    else
        std::snprintf(url, sizeof url, "apreferences.orv?selectid=%d", agentId);
    // On the first login the access level to the preferences also counts: an agent with
    // kAccessDelete there starts on the preferences even if a view exists. The mark set at the end
    // makes later logins skip this.
    if (!hasLoggedIn) {
        const unsigned char level = domain::CAccessLevels::Instance().Level(
            *query.GetConnection(), agentId, kObjectAgentPreferences, 0);
        // Without a My Tickets view the preferences are the only start page there is.
        if (level != kAccessDelete && haveView)
            std::snprintf(url, sizeof url, "mytickets.orv?TicketBoxView=%d", viewId);
        else
            std::snprintf(url, sizeof url, "apreferences.orv?selectid=%d", agentId);
        kMarkLoggedIn.Execute(*query.GetConnection(), agentId);
    }
    request->SetLastPage(url);

    const std::string& type = browserSession.UserAgent;
    // The type is a name followed by a version, so "TidewellClient.5.1" gives "TidewellClient";
    // without a dot the whole text is the prefix.
    const std::string prefix = type.substr(0, type.find('.'));
    if (prefix == "TidewellClient" || prefix == "3CXPlugIn") {
        char line[256];
        // The desktop clients learn from these headers which agent was logged in; that id and the
        // key below are what LookForLostCookie asks for.
        std::snprintf(line, sizeof line, "%s: %d\r\n",
                      prefix == "TidewellClient" ? "TidewellClientAgent" : "3CXPlugInAgent",
                      agentId);
        AddHeader(line);
        // The client proves with this key that a session it lost the cookie of is its own.
        std::snprintf(line, sizeof line, "TidewellClientKey: %s\r\n",
                      browserSession.RecoveryKey.c_str());
        AddHeader(line);
        Redirect("client.orv");
    } else {
        Redirect("tidewell.orv");
    }
}

// Needs browserSession.UserAgent to be filled. An unsupported client gets a plain notice in place
// of the form, and a server name that is missing or malformed gets an error page; only after these
// checks is the login document built.
void CWorkerThread::SendLoginPage(bool showError, const char* errorText) {
    const std::string& type = browserSession.UserAgent;
    int major = 0, minor = 0;
    // Both numbers must be read: "Internet.Explorer.9" yields only one, so both go back to 0 and
    // the client counts as unsupported on this test.
    if (std::sscanf(type.c_str(), "Internet.Explorer.%d.%d", &major, &minor) != 2)
        major = minor = 0;
    // Version 5.5 is the lowest accepted: 5.0 fails, 5.5 and 11.0 pass.
    bool supported = major > 5 || (major == 5 && minor >= 5);
    if (!supported) {
        static const char* const kClients[] = {"TidewellClient", "3CXPlugIn", "iPad",   "iPhone",
                                               "iPod",           "Android",   "Chrome", "Safari"};
        const std::string prefix = type.substr(0, type.find('.'));
        for (const char* client : kClients) supported = supported || prefix == client;
    }
    if (!supported) {
        std::string support = "#";
        RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "SupportURL", support);
        // Client type and link are written into HTML, so both are escaped; the type is derived
        // from what the client says of itself.
        std::string escapedType, escapedLink;
        CXMLDocument::EscapeText(type, true, escapedType);
        CXMLDocument::EscapeText(support, true, escapedLink);
        // The format's length still counts its two "%s", so the buffer has four bytes more than
        // the text and its terminator need. The resize cuts it to the length actually written.
        std::string text(
            std::strlen(kUnsupportedClient) + escapedType.size() + escapedLink.size() + 1, '\0');
        text.resize(std::snprintf(text.data(), text.size(), kUnsupportedClient, escapedType.c_str(),
                                  escapedLink.c_str()));
        SendHTML("<HTML><HEAD><TITLE>Lumora&reg; Tidewell</TITLE><BODY><H4>" + text +
                 "</H4></BODY></HTML>");
        return;
    }

    DebugLog("CWorkerThread::SendLoginPage - Get SERVER_NAME from web server");
    const std::optional<std::string> server = ServerVariable("SERVER_NAME");
    if (!server) {
        DebugLog("CWorkerThread::SendLoginPage - Failed to get SERVER_NAME from web server");
        ErrorPage(kErrSystem,
                  "Failed to get server name from web server when the ISAPI was trying to use API "
                  "function GetServerVariable.",
                  false, nullptr);
        return;
    }
    DebugLog(
        "CWorkerThread::SendLoginPage - Retrieved SERVER_NAME from web server with the value "
        "%s and size of %d",
        server->c_str(), static_cast<int>(server->size()));
    if (!IsValidHostName(server->c_str())) {
        ErrorPage(
            kErrInvalid,
            "Invalid server name, the only characters that can be used in the server host name "
            "are \"A\" to \"Z\", \"a\" to \"z\", \"0\" to \"9\", and the hyphen (\"-\").",
            false, nullptr);
        return;
    }

    DebugLog("CWorkerThread::SendLoginPage - Get Tidewell version from registry");
    std::string version;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "Version", version);
    CXMLDocument& doc = request->m_outputDoc;
    doc.SetDocument("<root/>");
    doc.FindElement();
    doc.AddElement("Version", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Number", version);
    // Without showError the element is left out altogether, which is how the stylesheet can tell a
    // first showing from a failed attempt.
    if (showError) doc.AddElement("Error", errorText ? errorText : "Login Failed.", false, true);

    DebugLog("CWorkerThread::SendLoginPage - Set Login Page XSL");
    PageEntry_t entry;
    entry.Set("Tidewell Login", "login.orv", nullptr, false);
    // The login page never carries an agent's settings.
    const std::string keepUser = agentSession.UserXML;
    // The settings are taken out of the session copy only while the page is written and put back
    // afterwards. They can be present even here, when the address lock refuses a login whose
    // password was right.
    agentSession.UserXML.clear();
    OutputPage(entry);
    agentSession.UserXML = keepUser;
}

// A script request gets an error document it can read, since a redirect would hand it the HTML of
// the login page instead.
void CWorkerThread::SessionExpired() {
    if (request->IsXMLRequest()) {
        request->SetErrorXML(1283, "", "Your session has expired!", "");
        SendXML(request->m_outputDoc.Text());
    } else {
        Redirect("login.orv");
    }
}

bool CWorkerThread::IsValidHostName(const char* text) {
    // Read as unsigned bytes, because with a signed char the bytes from 128 up would be negative
    // and fail the last test. An empty text passes.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const unsigned char c = *p;
        const bool ok = c == '-' || c == '.' || c == ':' || (c >= '0' && c <= '9') ||
                        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128;
        if (!ok) return false;
    }
    return true;
}
