// The mail-server login test. The password is posted (never part of the address, which lands in
// logs and the browser's history); a posted placeholder stands for the password stored with the
// source or destination named by "ID", which the edit pages never send to the browser.
#include "pages/routing/TestLogin.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "db/ODBCConn.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/routing/MailServerForm.h"
#include "pages/routing/TestLogin.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageTasks.h"
#include "runtime/PageVariants.h"
#include "runtime/RoutingEngine.h"
#include "runtime/SessionManager.h"

namespace {

// The test states of the agent's session, by code: the text of the results page and the engine
// result that ends a test in the state. A result not listed ends it in the last state.
struct LoginTestState {
    const char* text;
    std::optional<int> engineResult;
};
const LoginTestState kStates[] = {
    {"No test in progress", std::nullopt},
    {"Test in progress", std::nullopt},
    {"Test successful", 0},
    {"Error connecting to host", 4},
    {"Authentication failed", 5},
    {"Authentication not supported", 6},
    {"Test failed for an unknown reason", std::nullopt},
};
constexpr int kRunning = 1;
constexpr int kFailed = static_cast<int>(std::size(kStates)) - 1;

void Wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

// The stored password of the source or destination the URL "ID" names.
std::string StoredPassword(const CISAPIData& request, CODBCConn& db, bool destination) {
    const int id = kIdField.Read(request).id;
    if (id == 0) return {};
    return DecipherPassword(StoredMailPassword(db, destination, id).c_str());
}

}  // namespace

const char* LoginTestStateText(int state) {
    return state >= 0 && state <= kFailed ? kStates[state].text : nullptr;
}

int LoginTestStateOf(int engineResult) {
    for (int state = 0; state < kFailed; ++state)
        if (kStates[state].engineResult == engineResult) return state;
    return kFailed;
}

int LoginTestSecureMode(int ssl, int sslMode) {
    return ssl == 1 && (sslMode == 1 || sslMode == 2) ? sslMode : ssl;
}

CTestLoginThread::CTestLoginThread(CSessionManager* sessions)
    : CThread(nullptr), m_sessions(sessions) {}

CTestLoginThread::~CTestLoginThread() {
    Wipe(m_password);
}

unsigned CTestLoginThread::Run() {
    int result = -1;
    {
        CRoutingEngine engine;
        if (m_smtp)
            engine.TestSMTPAuth(m_host.c_str(), m_port, m_user.c_str(), m_password.c_str(),
                                m_timeout, m_secureMode, &result);
        else
            engine.TestPOP3Auth(m_host.c_str(), m_port, m_apop != 0, m_user.c_str(),
                                m_password.c_str(), m_timeout, m_secureMode, &result);
    }
    Wipe(m_password);
    // Shutting down: the sessions may be going away, and nobody is left to read the outcome.
    if (StopEvent() && StopEvent()->IsSet()) return 0;
    m_sessions->SetLoginTestStatus(m_agentId, LoginTestStateOf(result));
    return 0;
}

int CTestLogin::Run(PageEntry_t& entry) {
    if (entry.variant.As<variants::TestLogin>() == variants::TestLogin::Start)
        StartTest();
    else
        WriteResults();
    return 0;
}

void CTestLogin::StartTest() {
    auto task = std::make_unique<CTestLoginThread>(m_request->m_sessions);
    ServerForm server = kServerForm.Read(*m_request);
    const std::string& kind = server.kind;
    const int ssl = server.ssl, sslMode = server.sslMode;
    task->m_port = server.port;
    task->m_host = std::move(server.host);
    task->m_user = std::move(server.user);
    task->m_password = std::move(server.password);
    task->m_timeout = server.timeout;
    task->m_secureMode = LoginTestSecureMode(ssl, sslMode);

    CXMLDocument& doc = PageDoc();
    doc.AddElement("Test", nullptr, false, true);
    const int element = doc.GetChild();
    doc.SetAttribute(element, "URL", m_request->m_urlSubDir + "testloginresults.orv?OutputXML=1");
    doc.SetAttribute(element, "qu", kind);
    doc.SetAttribute(element, "pt", task->m_port);
    doc.SetAttribute(element, "ho", task->m_host);
    doc.SetAttribute(element, "un", task->m_user);
    doc.SetAttribute(element, "pw", task->m_password.empty() ? "" : kPasswordPlaceholder);
    doc.SetAttribute(element, "ct", task->m_timeout);
    doc.SetAttribute(element, "sl", ssl);
    doc.SetAttribute(element, "sm", sslMode);

    if (kind == "ms") {
        task->m_apop = kApopField.Read(*m_request).apop;
        doc.SetAttribute(element, "ap", task->m_apop);
        task->m_smtp = false;
    } else if (kind == "md") {
        task->m_smtp = true;
    } else {
        ORV_THROW(kErrBadRequest, "qu contains invalid type", 1, "");
    }
    if (task->m_password == kPasswordPlaceholder)
        task->m_password = StoredPassword(*m_request, Db(), task->m_smtp);

    task->m_agentId = SessionAgentID();
    m_request->m_sessions->SetLoginTestStatus(task->m_agentId, kRunning);
    PageTasks::Start(std::move(task));
}

void CTestLogin::WriteResults() {
    CAgentSession session;
    int state = m_request->m_agentSession ? m_request->m_agentSession->LoginTestStatus : 0;
    if (m_request->m_sessions->FindAgentSession(SessionAgentID(), &session))
        state = session.LoginTestStatus;
    CXMLDocument& doc = PageDoc();
    doc.AddElement("LoginTestResults", nullptr, false, true);
    const int element = doc.GetChild();
    doc.SetAttribute(element, "Code", state);
    if (const char* text = LoginTestStateText(state))
        doc.SetAttribute(element, "Description", text);
}
