// One login attempt: credentials, agent row, password check by login type (on the login check
// queue's threads), IP ranges, and the session copies, activity row and engine-log line of the
// outcome.
#include "extension/LoginAuth.h"

#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/AgentFns.h"
#include "extension/LoginAuth.sql.h"
#include "foundation/Cipher.h"
#include "foundation/DebugLog.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/StringFns.h"
#include "foundation/Utf8.h"
#include "pages/framework/ServerParameters.h"
#include "pages/people/XLRIntegration.h"
#include "platform/Isapi.h"
#include "platform/Logon.h"
#include "runtime/ISAPIData.h"
#include "runtime/LoginCheckQueue.h"
#include "runtime/LoginKnownClient.h"
#include "runtime/LoginThrottle.h"
#include "runtime/SessionManager.h"

namespace {

constexpr unsigned kLocalhost = 0x7F000001;
// A login form holds a name and a password of 200 bytes each: a body that size is kept for the job
// that finishes the login when the web server did not hand it over whole, never a larger one.
constexpr size_t kMostKeptBody = 64 * 1024;

}  // namespace

struct CAuthenticate::PendingLogin : CLoginCheckQueue::Check {
    std::string loginName;  // as typed
    CLoginThrottle::Client client;
    std::optional<LoginAgentRow> agent;  // none: no enabled agent has the name
    std::string mailServer;              // the connection string, for a mail-server account
    std::string failure;                 // why the mail server could not be asked, for the log
    char password[4 * 50 + 1] = {};

    ~PendingLogin() override {
        sodium_memzero(password, sizeof password);
        if (agent) sodium_memzero(agent->password.data(), agent->password.size());
    }

    // Every refusal costs one check of a stored hash, whichever way the account logs in: the
    // stored hash's own check, or one spent on nothing after a refusal by the mail server or the
    // system (whose own pause after a failure is left out, platform/Logon.cpp), so that the time
    // of an answer does not tell the kinds of account apart. A name no agent has is waited out by
    // the queue for as long as checks take, without one; it runs here only until a check has
    // shown how long that is.
    bool Run() override {
        // An empty password never logs anyone in, whatever the account type would say of it.
        if (!agent || password[0] == '\0') {
            SpendPasswordCheck(password);
            return false;
        }
        bool ok = false;
        switch (agent->loginType) {
            case kStoredPassword:
                return VerifyStoredPassword(agent->password.c_str(), password);
            case kSystemAccount:
                ok =
                    Logon::CheckSystemAccount(loginName.c_str(), agent->ntDomain.c_str(), password);
                break;
            case kMailServerAccount:
                ok = CheckMailServerAccount();
                break;
            default:
                break;
        }
        if (!ok) SpendPasswordCheck(password);
        return ok;
    }

    bool CheckMailServerAccount() {
        try {
            CODBCConn conn;
            conn.Connect(CXLRIntegration::DriverConnectionString(mailServer).c_str());
            std::optional<std::string> stored = kMailboxPassword.One(conn, loginName);
            // A mailbox without a password is no way in; the given one is never empty here.
            const bool equal = stored && !stored->empty() && SameSecretBytes(*stored, password);
            if (stored) sodium_memzero(stored->data(), stored->size());
            return equal;
        } catch (const ODBCError_t& e) {
            failure = "ODBC Error authenticating XLR user " + loginName + ": " + e.m_message;
        } catch (...) {
            failure = "Unhandled exception authenticating XLR user " + loginName;
        }
        return false;
    }
};

CAuthenticate::CAuthenticate(CISAPIData* request, CLoginCheckQueue& checks)
    : CXMLDataClass(request), m_checks(checks) {}

CAuthenticate::~CAuthenticate() {
    sodium_memzero(m_givenPassword, sizeof m_givenPassword);
}

bool CAuthenticate::VerifyStoredPassword(const char* stored, const char* password) {
    static const bool ready = sodium_init() >= 0;
    if (!ready || !password) return false;
    const size_t length = stored ? strnlen(stored, crypto_pwhash_STRBYTES) : 0;
    if (length == 0 || length >= crypto_pwhash_STRBYTES) {
        SpendPasswordCheck(password);
        return false;
    }
    return crypto_pwhash_str_verify(stored, password, std::strlen(password)) == 0;
}

// A refusal must take as long whether or not the login name exists, or the time of the answer
// tells which names do: where there is no hash to check, one made for nothing is checked. Making
// it costs what checking it does, so the attempt that makes it checks nothing more.
void CAuthenticate::SpendPasswordCheck(const char* password) {
    static const bool ready = sodium_init() >= 0;
    if (!ready) return;
    static std::once_flag once;
    static char decoy[crypto_pwhash_STRBYTES];
    bool made = false;
    std::call_once(once, [&made] {
        unsigned char secret[32];
        randombytes_buf(secret, sizeof secret);
        made = crypto_pwhash_str(decoy, reinterpret_cast<const char*>(secret), sizeof secret,
                                 crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                 crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0;
        if (!made) decoy[0] = '\0';
    });
    if (!made && decoy[0] != '\0' && password)
        crypto_pwhash_str_verify(decoy, password, std::strlen(password));
}

bool CAuthenticate::ReadCredentials() {
    if (!m_request->GetFormBuffer("username", m_loginName, sizeof m_loginName, true) &&
        !m_request->GetURLBuffer("username", m_loginName, sizeof m_loginName, true))
        return false;
    if (!m_request->GetFormBuffer("password", m_givenPassword, sizeof m_givenPassword, true) &&
        !m_request->GetURLBuffer("password", m_givenPassword, sizeof m_givenPassword, true))
        return false;
    return true;
}

void CAuthenticate::Adopt(const PendingLogin& login) {
    const LoginAgentRow& agent = *login.agent;
    m_row.AgentID = agent.agentId;
    m_styleSheetId = agent.styleSheetId;
    m_hasLoggedIn = agent.hasLoggedIn;
    AgentUser::CopySettings(agent, m_row);
    if (agent.escalateAgents == 0) {
        // An escalation to a group (a negative id) stays while the group does.
        const bool keep = m_row.EscalateToAgentID < 0 &&
                          kEscalationGroup.One(Db(), -m_row.EscalateToAgentID).has_value();
        if (!keep) m_row.EscalateToAgentID = 0;
    }
}

bool CAuthenticate::AddressAllowed(CODBCConn& db, int agentId, const std::string& address) {
    const bool ipv6 = address.find(':') != std::string::npos;
    const uint32_t number = ipv6 ? 0 : StringToIP(address);
    bool anyRange = false;
    bool inside = false;
    // A NULL bound reads as 0.
    for (const RangeRow& range : kRanges.All(db, agentId, agentId)) {
        anyRange = true;
        if (ipv6) break;
        const auto low = static_cast<uint32_t>(range.lower);
        const auto high = static_cast<uint32_t>(range.upper);
        inside = low <= number && number <= high;
        if (inside) break;
    }
    if (!anyRange || inside) return true;
    return !ipv6 && agentId == 1 && number == kLocalhost;
}

void CAuthenticate::FillSessions() {
    m_row.IsAdmin = domain::IsAgentAdmin(Db(), m_row.AgentID);
    const std::string userXML = AgentUser::BuildUserXML(m_row, Db());
    m_request->m_outputDoc.SetDocument(userXML);

    CAgentSession& agent = *m_request->m_agentSession;
    agent.AgentID = m_row.AgentID;
    agent.UserXML = userXML;
    agent.IsAdmin = m_row.IsAdmin;
    agent.UseAutoFill = m_row.UseAutoFill != 0;
    agent.IsOutboundApprover = m_row.IsOutboundApprover;
    agent.AgentUserName = m_row.Name;
    agent.EscalateToAgentID = m_row.EscalateToAgentID;
    agent.RequireGetOldest = m_row.RequireGetOldest != 0;
    agent.MaxRowsPerPage = m_row.MaxReportRowsPerPage > 0 ? m_row.MaxReportRowsPerPage : 25;
    agent.IP = m_request->m_browserSession->IP;
    agent.Credentials = CSessionManager::ReadCredentials(Db(), m_row.AgentID);
    m_request->m_browserSession->AgentID = m_row.AgentID;
}

int CAuthenticate::Finish(int code) {
    const std::string& address = m_request->m_browserSession->IP;
    if (code == kLoggedIn) {
        std::string activity, auth;
        GetServerParameter(SP_ENABLE_AGENT_ACTIVITY, activity, "");
        GetServerParameter(SP_ENABLE_AGENT_AUTH, auth, "");
        if (std::atoi(activity.c_str()) > 0 && std::atoi(auth.c_str()) > 0) {
            const std::string userAgent =
                CISAPIData::ServerVariable(m_request->Ecb(), "HTTP_USER_AGENT").value_or("");
            // The log's text columns hold 50 characters.
            const std::string data1 = Utf8FirstCharacters(address, 50);
            const std::string data2 = Utf8FirstCharacters(userAgent, 50);
            constexpr int32_t kLoginActivity = 1;
            kLogActivity.Execute(Db(), m_row.AgentID, kLoginActivity, data1, data2);
        }
    }
    static const unsigned kLogCodes[] = {0x13080501, 0x23080502, 0x23080502, 0x23080502};
    static const unsigned kTexts[] = {1, 2, 4, 3};
    if (code >= 0 && code <= 3)
        LogResource(&m_request->m_engine, kLogCodes[code], kTexts[code], m_loginName,
                    address.c_str());
    return code;
}

std::string CAuthenticate::KnownClientId() {
    const std::optional<std::string> cookies =
        CISAPIData::ServerVariable(m_request->Ecb(), "HTTP_COOKIE");
    if (!cookies) return {};
    return CKnownClient::Verify(*cookies, m_loginName);
}

int CAuthenticate::Run(PageEntry_t&) {
    if (std::optional<CLoginCheckQueue::Outcome> outcome = m_checks.TakeOutcome(m_request->Ecb()))
        return Conclude(static_cast<PendingLogin&>(*outcome->check), outcome->ran, outcome->right);
    if (!ReadCredentials()) return kNoCredentials;
    return Submit();
}

int CAuthenticate::Submit() {
    auto login = std::make_shared<PendingLogin>();
    login->loginName = m_loginName;
    std::memcpy(login->password, m_givenPassword, sizeof login->password);
    sodium_memzero(m_givenPassword, sizeof m_givenPassword);
    login->client = {m_request->m_browserSession->IP, KnownClientId()};
    m_secondsToWait = CLoginThrottle::Instance().SecondsToWait(m_loginName, login->client,
                                                               CLoginThrottle::Configured());
    if (m_secondsToWait > 0) return kThrottled;
    login->agent = kLoginAgent.One(Db(), m_loginName);
    if (login->agent && login->agent->loginType == kMailServerAccount)
        GetServerParameter(SP_MAIL_SERVER_DATABASE, login->mailServer, "");
    // What the web server did not hand over with the request was read from the connection once;
    // the job that finishes the login parses the request again and needs it from here.
    EXTENSION_CONTROL_BLOCK* ecb = m_request->Ecb();
    std::string body;
    if (ecb->cbTotalBytes != ecb->cbAvailable) {
        if (!m_request->IsBodyInBuffer() || m_request->BodySize() > kMostKeptBody)
            ORV_THROW(kErrBadRequest, "The login form is too large.", 0, "");
        body.assign(m_request->BodyData(), m_request->BodySize());
    }
    CLoginCheckQueue::Attempt attempt;
    attempt.address = login->client.address;
    attempt.name = CLoginThrottle::NameKey(m_loginName);
    // A client logging in again and again has no place ahead of anyone, nor a name guessed in.
    CLoginThrottle& throttle = CLoginThrottle::Instance();
    const bool known = !login->client.knownId.empty();
    if (throttle.LoggedInLately(m_loginName, login->client))
        attempt.line = CLoginCheckQueue::Line::kSuspect;
    else if (known)
        attempt.line = CLoginCheckQueue::Line::kKnown;
    else if (throttle.StrangersFailed(m_loginName))
        attempt.line = CLoginCheckQueue::Line::kSuspect;
    else
        attempt.line = CLoginCheckQueue::Line::kClean;
    attempt.noAgent = !login->agent;
    if (m_checks.Submit(ecb, attempt, std::move(login), std::move(body)) ==
        CLoginCheckQueue::Queued::kWaiting)
        return kChecking;
    m_secondsToWait = m_checks.RetrySeconds();
    return kBusy;
}

int CAuthenticate::Conclude(PendingLogin& login, bool ran, bool right) {
    CopyUtf8(m_loginName, sizeof m_loginName, login.loginName);
    m_knownClientShown = login.client.knownId;
    if (!ran) {
        m_secondsToWait = m_checks.RetrySeconds();
        return kBusy;
    }
    if (!login.failure.empty())
        LogText(&m_request->m_engine, 0x33080502, "%s", login.failure.c_str());
    int code = kNoAgent;
    if (login.agent) {
        Adopt(login);
        if (!right)
            code = kBadPassword;
        else if (!AddressAllowed(Db(), m_row.AgentID, m_request->m_browserSession->IP))
            code = kOutsideIPRanges;
        else
            code = kLoggedIn;
        if (code == kLoggedIn) FillSessions();
    }
    // A right password from outside the agent's ranges counts as a failure too: left out, the
    // count would tell it from a wrong one, and the ranges would not slow guessing at all.
    CLoginThrottle::Instance().Record(login.loginName, login.client, code == kLoggedIn);
    if (code == kLoggedIn) m_knownClientMark = CKnownClient::Issue(login.loginName);
    return Finish(code);
}
