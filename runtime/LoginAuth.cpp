// One login attempt: credentials, agent row, password check by login type, IP ranges, and the
// session copies, activity row and engine-log line of the outcome.
#include "runtime/LoginAuth.h"

#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "foundation/BaseUtils.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/StringFns.h"
#include "pages/people/XLRIntegration.h"
#include "platform/Isapi.h"
#include "platform/Logon.h"
#include "runtime/ISAPIData.h"
#include "runtime/LoginThrottle.h"
#include "runtime/SessionManager.h"
#include "runtime/Thread.h"
#include "domain/AgentFns.h"

namespace {

// Decides one login attempt and records the result. Run reads the credentials, lets the login
// throttle refuse before any database or hash work, loads the agent row into m_row, then tests the
// password and after it the client address. Only a full success fills the agent and browser
// sessions. FindAgent, VerifyPassword and FillSessions pass their data through members and must
// run in that order. The queries on the request's one statement each start from Initialize, since
// they share it. Both password buffers are wiped before the throttle records the attempt and
// Finish logs it.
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
    // sodium_init returns 0 the first time and 1 when it was already done; only a negative value
    // is a failure. The static makes the call once for all threads.
    static const bool ready = sodium_init() >= 0;
    if (!ready || !password) return false;
    // A valid hash string and its terminator fit in crypto_pwhash_STRBYTES, so a length equal to
    // that means no terminator was found. Such a value, like an empty or null one, is refused
    // after a decoy check that takes the time a real one would.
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
    // call_once makes concurrent first attempts wait until decoy is complete, so none reads it
    // half written. made stays false in all but the attempt that ran the lambda, which is how the
    // test below tells who has already paid.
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
    CODBCQuery& q = *m_request->m_statement;
    SQLLEN passwordInd = 0, nameInd = 0, domainInd = 0, fileInd = 0, prefixInd = 0;
    int32_t escalateAgents = 0, approvedAgents = 0, approverGroups = 0;
    q.Initialize();
    q.BindParam(m_loginName);
    // The binds carry no index: columns are matched by position, so a change to the SELECT list
    // needs the same change at the same place here.
    q.BindCol(m_row.AgentID);
    q.BindCol(m_isNTUser);
    q.BindCol(m_password, sizeof m_password, &passwordInd);
    q.BindCol(m_row.Name, sizeof m_row.Name, &nameInd);
    q.BindCol(m_ntDomain, sizeof m_ntDomain, &domainInd);
    q.BindCol(m_styleSheetId);
    q.BindCol(m_row.StyleSheetFile, sizeof m_row.StyleSheetFile, &fileInd);
    q.BindColBit(m_row.UseIM);
    q.BindColBit(m_row.NewMessageFormat);
    q.BindCol(m_row.EscalateToAgentID);
    q.BindColBit(m_row.QuoteMsgInReply);
    q.BindCol(m_row.ReplyQuotedPrefix, sizeof m_row.ReplyQuotedPrefix, &prefixInd);
    q.BindCol(m_row.MaxReportRowsPerPage);
    q.BindColBit(m_row.RequireGetOldest);
    q.BindColBit(m_hasLoggedIn);
    q.BindColBit(m_row.ForceSpellCheck);
    q.BindColBit(m_row.SignatureTopReply);
    q.BindColBit(m_row.ShowMessagesInbound);
    q.BindColBit(m_row.UsePreviewPane);
    q.BindColTinyInt(m_row.CloseTicket);
    q.BindColTinyInt(m_row.RouteToInbox);
    q.BindColBit(m_row.UseMarkAsRead);
    q.BindCol(m_row.MarkAsReadSeconds);
    q.BindCol(m_row.OutboundApprovalFromID);
    q.BindColBit(m_row.UseAutoFill);
    q.BindCol(m_row.DefaultTicketBoxID);
    q.BindCol(m_row.DefaultTicketDblClick);
    q.BindCol(m_row.ReadReceipt);
    q.BindCol(m_row.DeliveryConfirmation);
    q.BindCol(escalateAgents);
    q.BindCol(approvedAgents);
    q.BindCol(approverGroups);
    // The three counts at the end tell whether the escalation agent is still active, how many
    // active agents name this one as approver, and how many of his groups serve as approver. A
    // negative OutboundApprovalFromID is a group, so -12 stands for group 12. With duplicate login
    // names the lowest AgentID wins.
    q.Execute(
        "SELECT TOP 1 A.AgentID,A.IsNTUser,A.Password,A.Name,A.NTDomain,A.StyleSheetID,"
        "S.Filename,A.UseIM,A.NewMessageFormat,A.EscalateToAgentID,A.QuoteMsgInReply,"
        "A.ReplyQuotedPrefix,A.MaxReportRowsPerPage,A.RequireGetOldest,A.HasLoggedIn,"
        "A.ForceSpellCheck,A.SignatureTopReply,A.ShowMessagesInbound,A.UsePreviewPane,"
        "A.CloseTicket,A.RouteToInbox,A.UseMarkAsRead,A.MarkAsReadSeconds,"
        "A.OutboundApprovalFromID,A.UseAutoFill,A.DefaultTicketBoxID,A.DefaultTicketDblClick,"
        "A.ReadReceipt,A.DeliveryConfirmation,"
        "(SELECT COUNT(*) FROM Agents E WHERE E.AgentID=A.EscalateToAgentID AND E.IsEnabled=1 "
        "AND E.IsDeleted=0),"
        "(SELECT COUNT(*) FROM Agents E WHERE E.OutboundApprovalFromID=A.AgentID AND "
        "E.IsEnabled=1 AND E.IsDeleted=0),"
        "(SELECT COUNT(*) FROM AgentGroupings G WHERE G.AgentID=A.AgentID AND G.GroupID IN "
        "(SELECT -X.OutboundApprovalFromID FROM Agents X WHERE X.OutboundApprovalFromID<0)) "
        "FROM Agents as A LEFT OUTER JOIN StyleSheets as S ON A.StyleSheetID = S.StyleSheetID "
        "WHERE A.LoginName=? AND A.IsEnabled=1 AND A.IsDeleted=0 ORDER BY A.AgentID");
    const bool found = q.Fetch() == 0;
    q.Initialize();
    if (!found) return false;
    // ODBC reports NULL by a negative length and leaves the buffer alone, so the text of a NULL
    // column is emptied here, or stale content would count as its value.
    if (passwordInd < 0) m_password[0] = '\0';
    if (nameInd < 0) m_row.Name[0] = '\0';
    if (domainInd < 0) m_ntDomain[0] = '\0';
    if (fileInd < 0) m_row.StyleSheetFile[0] = '\0';
    if (prefixInd < 0) m_row.ReplyQuotedPrefix[0] = '\0';

    // No active agent has this id, so it is either a group or outdated. A value of -7 is looked up
    // as group 7 and kept only if that is an undeleted escalation group; anything else becomes 0.
    if (escalateAgents == 0) {
        bool keep = false;
        if (m_row.EscalateToAgentID < 0) {
            int32_t groupId = -m_row.EscalateToAgentID;
            int32_t found = 0;
            q.BindParam(groupId);
            q.BindCol(found);
            q.Execute(
                "SELECT GroupID FROM Groups WHERE GroupID=? AND IsEscalationGroup = 1 AND "
                "IsDeleted = 0");
            keep = q.Fetch() == 0;
            q.Initialize();
        }
        if (!keep) m_row.EscalateToAgentID = 0;
    }
    m_row.IsOutboundApprover = approvedAgents > 0 || approverGroups > 0;
    return true;
}

bool CAuthenticate::CheckMailServerAccount() {
    std::string connection;
    GetServerParameter(28, connection, "");
    try {
        // This connection goes to the mail server's database and lives only for this check; the
        // request's own statement is not touched. q is declared after conn and so is destroyed
        // before it.
        CODBCConn conn;
        conn.Connect(CXLRIntegration::DriverConnectionString(connection).c_str());
        CODBCQuery q(&conn);
        char stored[256] = {};
        SQLLEN storedInd = 0;
        q.BindParam(m_loginName);
        q.BindCol(stored, sizeof stored, &storedInd);
        q.Execute("SELECT U_Password FROM Users WHERE U_Mailbox=? AND U_AccountDisabled=0");
        const bool found = q.Fetch() == 0;
        if (storedInd < 0) stored[0] = '\0';
        // A mailbox without a password is no way in; the given one is never empty here.
        const bool equal = found && stored[0] != '\0' && SameSecret(stored, m_givenPassword);
        sodium_memzero(stored, sizeof stored);
        return equal;
    } catch (const ODBCError_t& e) {
        // A database failure is logged and then counts as a refusal, so VerifyPassword spends its
        // check as for a wrong password.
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
            // Returned directly, because VerifyStoredPassword does one hash check itself, real or
            // decoy; going on to the end of this method would charge a refusal twice.
            return VerifyStoredPassword(m_password, m_givenPassword);
        case kSystemAccount:
            ok = Logon::CheckSystemAccount(m_loginName, m_ntDomain, m_givenPassword);
            // A stop request raised by the end of the system's check ends the attempt by
            // exception, before its result is used or recorded by the throttle.
            if (m_request->m_stopEvent && m_request->m_stopEvent->IsSet())
                throw CORVException(__FILE__, __LINE__, 775, CORVString(8u), 1, "");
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

bool CAuthenticate::AddressAllowed(CODBCQuery& q, int agentId, const std::string& address) {
    const bool ipv6 = address.find(':') != std::string::npos;
    const uint32_t number = ipv6 ? 0 : StringToIP(address);
    int32_t id = agentId;
    int32_t lower = 0, upper = 0;
    SQLLEN lowerInd = 0, upperInd = 0;
    q.Initialize();
    q.BindParam(id);
    q.BindParam(id);
    q.BindCol(lower, &lowerInd);
    q.BindCol(upper, &upperInd);
    q.Execute(
        "SELECT LowerRange,UpperRange FROM IPRanges LEFT OUTER JOIN AgentGroupings ON "
        "IPRanges.GroupID = AgentGroupings.GroupID WHERE IPRanges.AgentID=? OR "
        "AgentGroupings.AgentID = ?");
    bool anyRange = false;
    bool inside = false;
    while (!inside && q.Fetch() == 0) {
        anyRange = true;
        // The ranges are 32-bit IPv4 numbers, so one row is enough to refuse an IPv6 address; with
        // no row it is admitted.
        if (ipv6) break;
        const uint32_t low = lowerInd < 0 ? 0 : static_cast<uint32_t>(lower);
        const uint32_t high = upperInd < 0 ? 0 : static_cast<uint32_t>(upper);
        inside = low <= number && number <= high;
    }
    q.Initialize();
    if (!anyRange || inside) return true;
    return !ipv6 && agentId == 1 && number == kLocalhost;
}

void CAuthenticate::FillSessions() {
    CODBCQuery& q = *m_request->m_statement;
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
    // Zero or a negative setting becomes 25, so the session always holds a positive number of
    // rows.
    agent.MaxRowsPerPage = m_row.MaxReportRowsPerPage > 0 ? m_row.MaxReportRowsPerPage : 25;
    agent.IP = m_request->m_browserSession->IP;
    m_request->m_browserSession->AgentID = m_row.AgentID;
}

int CAuthenticate::Finish(int code) {
    const std::string& address = m_request->m_browserSession->IP;
    if (code == kLoggedIn) {
        std::string activity, auth;
        GetServerParameter(48, activity, "");
        GetServerParameter(49, auth, "");
        // Both parameters must be positive numbers for the activity row; atoi turns an empty or
        // non-numeric text into 0, which switches it off.
        if (std::atoi(activity.c_str()) > 0 && std::atoi(auth.c_str()) > 0) {
            std::string userAgent;
            char buffer[1024] = {};
            // size goes in as the capacity and comes back as the length. A User-Agent that does
            // not fit makes the call fail, and the row is then written with an empty text.
            DWORD size = sizeof buffer;
            EXTENSION_CONTROL_BLOCK* ecb = m_request->Ecb();
            if (ecb && ecb->GetServerVariable(ecb->ConnID, "HTTP_USER_AGENT", buffer, &size))
                userAgent = buffer;
            // The log's text columns hold 50 characters.
            const std::string data1 = Utf8Prefix(address, 50);
            const std::string data2 = Utf8Prefix(userAgent, 50);
            int32_t agentId = m_row.AgentID;
            int32_t activityId = 1;
            CODBCQuery& q = *m_request->m_statement;
            q.Initialize();
            q.BindParam(agentId);
            q.BindParam(activityId);
            q.BindParam(data1.c_str());
            q.BindParam(data2.c_str());
            q.Execute(
                "INSERT INTO AgentActivityLog (AgentID,ActivityID,Data1,Data2) VALUES (?,?,?,?)");
            q.Initialize();
        }
    }
    // Both tables are indexed by the result code. The texts are not in code order: code 2 logs
    // text 4 and code 3 logs text 3. Only code 0 has a log code of its own; results outside 0 to 3
    // are returned without a log line.
    static const unsigned kLogCodes[] = {0x13080501, 0x23080502, 0x23080502, 0x23080502};
    static const unsigned kTexts[] = {1, 2, 4, 3};
    if (code >= 0 && code <= 3)
        LogResource(&m_request->m_engine, kLogCodes[code], kTexts[code], m_loginName,
                    address.c_str());
    return code;
}

int CAuthenticate::Run(PageEntry_t&) {
    if (!ReadCredentials()) return kNoCredentials;
    CLoginThrottle& throttle = CLoginThrottle::Instance();
    const std::string& address = m_request->m_browserSession->IP;
    // Asked before the row is read or a hash computed, so a throttled attempt costs little. It is
    // neither recorded nor logged, and m_secondsToWait keeps the length of the wait.
    m_secondsToWait = throttle.SecondsToWait(m_loginName, address, CLoginThrottle::Configured());
    if (m_secondsToWait > 0) {
        sodium_memzero(m_givenPassword, sizeof m_givenPassword);
        return kThrottled;
    }
    int code = kNoAgent;
    if (!FindAgent()) {
        SpendPasswordCheck(m_givenPassword);
    } else {
        // The password is tested before the address, so kOutsideIPRanges is returned only to
        // someone who gave the right password.
        if (!VerifyPassword())
            code = kBadPassword;
        else if (!AddressAllowed(*m_request->m_statement, m_row.AgentID,
                                 m_request->m_browserSession->IP))
            code = kOutsideIPRanges;
        else
            code = kLoggedIn;
        if (code == kLoggedIn) FillSessions();
    }
    sodium_memzero(m_givenPassword, sizeof m_givenPassword);
    sodium_memzero(m_password, sizeof m_password);
    // An address outside the agent's ranges is no guess at his password.
    if (code != kOutsideIPRanges) throttle.Record(m_loginName, address, code == kLoggedIn);
    return Finish(code);
}
