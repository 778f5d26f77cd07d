// One login attempt: credentials, agent row, password check by login type, IP ranges, and the
// session copies, activity row and engine-log line of the outcome.
#include "extension/LoginAuth.h"

#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/AgentFns.h"
#include "extension/LoginAuth.sql.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/StringFns.h"
#include "foundation/Utf8.h"
#include "pages/people/XLRIntegration.h"
#include "platform/Isapi.h"
#include "platform/Logon.h"
#include "runtime/ISAPIData.h"
#include "runtime/LoginKnownClient.h"
#include "runtime/LoginThrottle.h"
#include "runtime/SessionManager.h"
#include "runtime/Thread.h"

namespace {

constexpr unsigned kLocalhost = 0x7F000001;

// Compares two secrets in a time that depends on neither's content nor on where they differ:
// both are hashed to one length first, so even their lengths stay hidden from the clock.
bool SameSecret(const char* a, const char* b) {
    unsigned char ha[crypto_generichash_BYTES], hb[crypto_generichash_BYTES];
    crypto_generichash(ha, sizeof ha, reinterpret_cast<const unsigned char*>(a), std::strlen(a),
                       nullptr, 0);
    crypto_generichash(hb, sizeof hb, reinterpret_cast<const unsigned char*>(b), std::strlen(b),
                       nullptr, 0);
    return sodium_memcmp(ha, hb, sizeof ha) == 0;
}

}  // namespace

CAuthenticate::CAuthenticate(CISAPIData* request) : CXMLDataClass(request) {}

CAuthenticate::~CAuthenticate() = default;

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

bool CAuthenticate::FindAgent() {
    const std::optional<LoginAgentRow> found = kLoginAgent.One(Db(), m_loginName);
    if (!found) return false;
    const LoginAgentRow& agent = *found;
    m_row.AgentID = agent.agentId;
    m_isNTUser = agent.loginType;
    m_password = agent.password;
    m_ntDomain = agent.ntDomain;
    m_styleSheetId = agent.styleSheetId;
    m_hasLoggedIn = agent.hasLoggedIn;
    AgentUser::CopySettings(agent, m_row);
    if (agent.escalateAgents == 0) {
        // An escalation to a group (a negative id) stays while the group does.
        const bool keep = m_row.EscalateToAgentID < 0 &&
                          kEscalationGroup.One(Db(), -m_row.EscalateToAgentID).has_value();
        if (!keep) m_row.EscalateToAgentID = 0;
    }
    return true;
}
bool CAuthenticate::CheckMailServerAccount() {
    std::string connection;
    GetServerParameter(28, connection, "");
    try {
        CODBCConn conn;
        conn.Connect(CXLRIntegration::DriverConnectionString(connection).c_str());
        std::optional<std::string> stored = kMailboxPassword.One(conn, m_loginName);
        // A mailbox without a password is no way in; the given one is never empty here.
        const bool equal =
            stored && !stored->empty() && SameSecret(stored->c_str(), m_givenPassword);
        if (stored) sodium_memzero(stored->data(), stored->size());
        return equal;
    } catch (const ODBCError_t& e) {
        LogText(&m_request->m_engine, 0x33080502, "ODBC Error authenticating XLR user %s: %s",
                m_loginName, e.m_message);
    } catch (...) {
        LogText(&m_request->m_engine, 0x33080502, "Unhandled exception authenticating XLR user %s",
                m_loginName);
    }
    return false;
}

// Every refusal costs one check of a stored hash, whichever way the account logs in: the stored
// hash's own check, or one spent on nothing after a refusal by the mail server or the system
// (whose own pause after a failure is left out, platform/Logon.cpp), so that the time of an
// answer does not tell unknown names, and the kinds of account, apart.
bool CAuthenticate::VerifyPassword() {
    // An empty password never logs anyone in, whatever the account type would say of it.
    if (m_givenPassword[0] == '\0') {
        SpendPasswordCheck(m_givenPassword);
        return false;
    }
    bool ok = false;
    switch (m_isNTUser) {
        case kStoredPassword:
            return VerifyStoredPassword(m_password.c_str(), m_givenPassword);
        case kSystemAccount:
            ok = Logon::CheckSystemAccount(m_loginName, m_ntDomain.c_str(), m_givenPassword);
            if (m_request->m_stopEvent && m_request->m_stopEvent->IsSet())
                ORV_THROW(kErrLogin, CORVString(8u), 1, "");
            break;
        case kMailServerAccount:
            ok = CheckMailServerAccount();
            break;
        default:
            break;
    }
    if (!ok) SpendPasswordCheck(m_givenPassword);
    return ok;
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
    CODBCQuery& q = Db().StatementQuery();
    m_row.IsAdmin = IsAgentAdmin(q, m_row.AgentID);
    const std::string userXML = AgentUser::BuildUserXML(m_row, &q);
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
    agent.Credentials = CSessionManager::ReadCredentials(&q, m_row.AgentID);
    m_request->m_browserSession->AgentID = m_row.AgentID;
}

int CAuthenticate::Finish(int code) {
    const std::string& address = m_request->m_browserSession->IP;
    if (code == kLoggedIn) {
        std::string activity, auth;
        GetServerParameter(48, activity, "");
        GetServerParameter(49, auth, "");
        if (std::atoi(activity.c_str()) > 0 && std::atoi(auth.c_str()) > 0) {
            std::string userAgent;
            char buffer[1024] = {};
            DWORD size = sizeof buffer;
            EXTENSION_CONTROL_BLOCK* ecb = m_request->Ecb();
            if (ecb && ecb->GetServerVariable(ecb->ConnID, "HTTP_USER_AGENT", buffer, &size))
                userAgent = buffer;
            // The log's text columns hold 50 characters.
            const std::string data1 = Utf8FirstCharacters(address, 50);
            const std::string data2 = Utf8FirstCharacters(userAgent, 50);
            constexpr int32_t kLoginActivity = 1;
            kLogActivity.Run(Db(), m_row.AgentID, kLoginActivity, data1, data2);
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
    EXTENSION_CONTROL_BLOCK* ecb = m_request->Ecb();
    if (!ecb || !ecb->GetServerVariable) return {};
    char cookies[8192];
    DWORD size = sizeof cookies;
    if (!ecb->GetServerVariable(ecb->ConnID, "HTTP_COOKIE", cookies, &size)) return {};
    return CKnownClient::Verify(cookies, m_loginName);
}

int CAuthenticate::Run(PageEntry_t&) {
    if (!ReadCredentials()) return kNoCredentials;
    CLoginThrottle& throttle = CLoginThrottle::Instance();
    const CLoginThrottle::Client client{m_request->m_browserSession->IP, KnownClientId()};
    m_secondsToWait = throttle.SecondsToWait(m_loginName, client, CLoginThrottle::Configured());
    std::optional<CLoginThrottle::CheckSlot> slot;
    int refusal = kThrottled;
    if (m_secondsToWait == 0) {
        slot.emplace(throttle, !client.knownId.empty());
        // Every place for a stranger's check is taken: refused at once, to try again shortly.
        if (!*slot) {
            m_secondsToWait = 1;
            refusal = kBusy;
        }
    }
    if (m_secondsToWait > 0) {
        sodium_memzero(m_givenPassword, sizeof m_givenPassword);
        return refusal;
    }
    int code = kNoAgent;
    if (!FindAgent()) {
        SpendPasswordCheck(m_givenPassword);
    } else {
        if (!VerifyPassword())
            code = kBadPassword;
        else if (!AddressAllowed(Db(), m_row.AgentID, m_request->m_browserSession->IP))
            code = kOutsideIPRanges;
        else
            code = kLoggedIn;
        if (code == kLoggedIn) FillSessions();
    }
    slot.reset();
    sodium_memzero(m_givenPassword, sizeof m_givenPassword);
    sodium_memzero(m_password.data(), m_password.size());
    // An address outside the agent's ranges is no guess at his password.
    if (code != kOutsideIPRanges) throttle.Record(m_loginName, client, code == kLoggedIn);
    if (code == kLoggedIn) m_knownClientMark = CKnownClient::Issue(m_loginName);
    return Finish(code);
}
