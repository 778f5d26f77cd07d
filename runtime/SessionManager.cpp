// The session manager's maps: look-up, creation, refresh and the per-agent setters, and the
// loading of an agent session from the database with its "user" element.
#include "runtime/SessionManager.h"

#include <sys/random.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/AgentFns.h"
#include "foundation/BaseUtils.h"
#include "foundation/Cipher.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "runtime/AgentUser.h"
#include "runtime/SessionManager.sql.h"

// The extent 20 is repeated in the header's extern declaration, so a new entry means changing
// both. Too few entries would still compile and leave null names at the end of the table.
const UserAccessItem_t kUserAccessItems[20] = {
    {"contact", 3},     {"stdresp", 5},  {"stdreports", 7},  {"schedreports", 8}, {"autoopen", 9},
    {"agentaudit", 10}, {"voip", 11},    {"pref", 12},       {"prefgen", 13},     {"preftb", 14},
    {"prefav", 15},     {"prefsig", 16}, {"prefmydict", 17}, {"prefmyfold", 18},  {"prefmyal", 19},
    {"prefmycont", 20}, {"rrtm", 21},    {"ctas", 22},       {"rrr", 23},         {"rdc", 24},
};

// The comparison is exact, letter case and the leading "./" included; any other spelling gets the
// last colour. The results are string literals, so the caller frees nothing.
const char* MenuBackColor(const std::string& styleSheetFile) {
    if (styleSheetFile == "./stylesheets/earth.css") return "#90C0E8";
    if (styleSheetFile == "./stylesheets/hotdog.css") return "#FEC51D";
    return "#D4D0C8";
}

// One gettimeofday reading supplies both the calendar fields and the milliseconds, so the two
// cannot come from different seconds.
void GetLocalSystemTime(SYSTEMTIME* out) {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    // std::tm counts years from 1900 and months from 0, SYSTEMTIME from year 0 and month 1: March
    // 2024 arrives as 124 and 2 and leaves as 2024 and 3.
    out->wYear = static_cast<WORD>(local.tm_year + 1900);
    out->wMonth = static_cast<WORD>(local.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    out->wDay = static_cast<WORD>(local.tm_mday);
    out->wHour = static_cast<WORD>(local.tm_hour);
    out->wMinute = static_cast<WORD>(local.tm_min);
    out->wSecond = static_cast<WORD>(local.tm_sec);
    out->wMilliseconds = static_cast<WORD>(now.tv_usec / 1000);
}

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDays1601To1970 = 134774;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day becomes the last day of its year.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years: -1 becomes -400 /
    // 400 = -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: March is month 0 and February month 11. The unsigned addition
    // of -3 wraps round to the right value. 1 January gives (153 * 10 + 2) / 5 + 0 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, 719468 the days from 0000-03-01 to 1970-01-01.
    // For 1970-01-01 itself the era is 4 and doe is 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, by way of the same March-based 400-year eras. For z = 0 it finds
// era 4, doe 135080, yoe 369 and doy 306, which is 1 January of the following calendar year, 1970.
void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take the leap days out before dividing by 365. The last one matters on the
    // final day of an era alone: without it doe 146096 would give year 400 instead of 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t year = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March, so 10 and 11 are January and February, which the next line moves to
    // the following calendar year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(year + (m <= 2));
}

}  // namespace

// wDayOfWeek is ignored. Midnight of 1970-01-01 gives 134774 * 864000000000 = 116444736000000000.
int64_t SystemTimeToFileTime64(const SYSTEMTIME& in) {
    const int64_t days = DaysFromCivil(in.wYear, in.wMonth, in.wDay) + kDays1601To1970;
    return days * kTicksPerDay +
           (int64_t(in.wHour) * 3600 + int64_t(in.wMinute) * 60 + in.wSecond) * kTicksPerSecond +
           int64_t(in.wMilliseconds) * 10000;
}

void FileTime64ToSystemTime(int64_t in, SYSTEMTIME* out) {
    // Values before 1601 become 1601-01-01 00:00, which also keeps the remainder below from
    // turning negative.
    if (in < 0) in = 0;
    const int64_t days = in / kTicksPerDay;
    int64_t rest = in % kTicksPerDay;
    int y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days - kDays1601To1970, y, m, d);
    out->wYear = static_cast<WORD>(y);
    out->wMonth = static_cast<WORD>(m);
    out->wDay = static_cast<WORD>(d);
    // 1601-01-01 was a Monday.
    out->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    const int64_t seconds = rest / kTicksPerSecond;
    out->wHour = static_cast<WORD>(seconds / 3600);
    out->wMinute = static_cast<WORD>(seconds / 60 % 60);
    out->wSecond = static_cast<WORD>(seconds % 60);
    // Ticks below a millisecond are dropped. SystemTimeToFileTime64 produces none, so a valid
    // SYSTEMTIME survives the round trip.
    out->wMilliseconds = static_cast<WORD>(rest % kTicksPerSecond / 10000);
}

void CAgentSession::Load(CODBCConn& db) {
    IsAdmin = domain::IsAgentAdmin(db, AgentID);

    // Without a row the other settings keep their former values, apart from IsAdmin, which is
    // already set; callers have to look at Removed before using them.
    const std::optional<SessionAgentRow> found = kSessionAgent.One(db, AgentID);
    if (!found) {
        Removed = true;
        RefreshPending = false;
        return;
    }
    const SessionAgentRow& agent = *found;
    AgentUserRow_t row;
    AgentUser::CopySettings(agent, row);
    // An agent with neither escalation right gets no target. This comes before BuildUserXML and
    // the copy into the session, so both see the same 0.
    if (agent.escalateAgents == 0 && agent.escalateGroupMembers == 0) row.EscalateToAgentID = 0;
    row.IsAdmin = IsAdmin;
    row.AgentID = AgentID;

    UserXML = AgentUser::BuildUserXML(row, db);
    UseAutoFill = row.UseAutoFill != 0;
    AgentUserName = row.Name;
    EscalateToAgentID = row.EscalateToAgentID;
    RequireGetOldest = row.RequireGetOldest != 0;
    IsOutboundApprover = row.IsOutboundApprover;
    // Zero or a negative setting falls back to 25 rows, the same default the class starts with.
    MaxRowsPerPage = row.MaxReportRowsPerPage > 0 ? row.MaxReportRowsPerPage : 25;
    RefreshPending = false;
}

CSessionManager::CSessionManager(bool loadFile) {
    if (loadFile) LoadSessions();
}

// An exception leaving a destructor would end the process, hence the catch-all around the save.
CSessionManager::~CSessionManager() {
    try {
        SaveSessions();
    } catch (...) {
        // A session file that cannot be written costs the sessions, never the shutdown.
    }
}

// The buffer must hold 17 bytes. Clearing all of them first supplies the terminating zero, since
// the loop writes only the first 16.
void CSessionManager::NewSessionID(char* buffer) {
    std::memset(buffer, 0, 17);
    int filled = 0;
    while (filled < 16) {
        unsigned char bytes[32];
        // About 234 of 256 byte values are usable, so 32 bytes normally fill the 16 letters in one
        // call; the outer loop covers short reads and unlucky draws.
        ssize_t got = getrandom(bytes, sizeof bytes, 0);
        if (got < 0) {
            // A signal merely interrupted the call, so it is repeated; any other error throws
            // rather than hand out a predictable id.
            if (errno == EINTR) continue;
            ORV_THROW(kErrInvalid, "No random source for session identifiers", 1, "");
        }
        for (ssize_t i = 0; i < got && filled < 16; ++i) {
            // 234 = 9 * 26: rejecting the bytes above keeps every letter equally likely.
            if (bytes[i] >= 234) continue;
            buffer[filled++] = static_cast<char>('A' + bytes[i] % 26);
        }
    }
}

// The two locks are taken one after the other, never together: elsewhere agentLock comes before
// browserLock, and nesting them here the other way round could deadlock. The caller gets copies,
// so changing them does not change the maps.
int CSessionManager::GetSession(const std::string& id, CAgentSession* agent,
                                CBrowserSession* browser) {
    int32_t agentId = 0;
    {
        CCritSecLock guard(browserLock);
        auto it = browserSessions.find(id);
        if (it == browserSessions.end()) return -1;
        GetLocalSystemTime(&it->second.LastRequest);
        *browser = it->second;
        agentId = it->second.AgentID;
    }
    CCritSecLock guard(agentLock);
    auto it = agentSessions.find(static_cast<uint32_t>(agentId));
    if (it == agentSessions.end()) return -2;
    *agent = it->second;
    return 0;
}

// Enters or replaces the browser session, then adjusts the agent's count. An agent session that
// already exists is kept as stored; the caller's agent is not copied over it.
void CSessionManager::CreateSession(const std::string& id, CAgentSession* agent,
                                    CBrowserSession* browser) {
    GetLocalSystemTime(&browser->LastRequest);
    bool isNew = false;
    bool agentChanged = false;
    int32_t oldAgent = 0;
    {
        CCritSecLock guard(browserLock);
        auto it = browserSessions.find(id);
        if (it == browserSessions.end()) {
            browserSessions.emplace(id, *browser);
            isNew = true;
        } else {
            oldAgent = it->second.AgentID;
            agentChanged = oldAgent != browser->AgentID;
            it->second = *browser;
        }
    }
    CCritSecLock guard(agentLock);
    auto it = agentSessions.find(static_cast<uint32_t>(agent->AgentID));
    // Sessions begun with credentials the agent's row no longer holds end as this login, made
    // with the new ones, begins; the agent goes on working, so nothing of his is released.
    if (it != agentSessions.end() && !it->second.Credentials.empty() &&
        !agent->Credentials.empty() && it->second.Credentials != agent->Credentials) {
        // This login's own browser session was entered above, so its id is spared; the others go
        // together with the agent entry that counted them.
        EraseBrowserSessions(agent->AgentID, id);
        agentSessions.erase(it);
        it = agentSessions.end();
    }
    if (it == agentSessions.end()) {
        agent->CreateTime = browser->LastRequest;
        // RefCount counts the sessions beyond the first, so the first login leaves 0 and a second
        // browser makes it 1.
        agent->RefCount = 0;
        agentSessions.emplace(static_cast<uint32_t>(agent->AgentID), *agent);
    } else if (isNew || agentChanged) {
        ++it->second.RefCount;
    }
    // A browser that went from agent 7 to agent 9 is one session fewer for 7. The guard above
    // still holds agentLock, which ReleaseAgentSession needs.
    if (agentChanged) ReleaseAgentSession(oldAgent);
}

int CSessionManager::FindLostSession(const std::string& ip, int agentId,
                                     const std::string& recoveryKey, std::string* id) {
    // An empty key proves nothing and must not match a session stored without one.
    if (recoveryKey.empty()) return -1;
    CCritSecLock guard(browserLock);
    for (const auto& [key, session] : browserSessions) {
        if (session.AgentID != agentId || session.IP != ip) continue;
        // Compared so that the key cannot be found one letter at a time.
        if (!SameSecretBytes(session.RecoveryKey, recoveryKey)) continue;
        *id = key;
        return 0;
    }
    return -1;
}

void CSessionManager::RefreshAgentSession(CAgentSession* copy, CODBCConn& db) {
    // The database is read before agentLock is taken, so look-ups by other requests do not wait
    // for it.
    copy->Load(db);
    CCritSecLock guard(agentLock);
    auto it = agentSessions.find(static_cast<uint32_t>(copy->AgentID));
    // The session ended during the load; storing the copy would bring it back without a browser
    // session.
    if (it == agentSessions.end()) return;
    // An agent who no longer qualifies loses all sessions at once, whatever RefCount says, and is
    // queued once for release.
    if (copy->Removed) {
        agentSessions.erase(it);
        EraseBrowserSessions(copy->AgentID, "");
        CCritSecLock resetGuard(resetLock);
        resetAgents.push_back(copy->AgentID);
        resetPending = true;
        return;
    }
    // The count and the credentials are the manager's own: a copy may be older than either.
    copy->RefCount = it->second.RefCount;
    copy->Credentials = it->second.Credentials;
    it->second = *copy;
}

// Leaves RefCount alone, so it suits callers that drop the agent's whole entry as well. An empty
// keepId spares none; EndBrowserSessions is the variant that counts down.
void CSessionManager::EraseBrowserSessions(int agentId, const std::string& keepId) {
    CCritSecLock browserGuard(browserLock);
    for (auto b = browserSessions.begin(); b != browserSessions.end();) {
        if (b->second.AgentID == agentId && b->first != keepId)
            b = browserSessions.erase(b);
        else
            ++b;
    }
}

void CSessionManager::SetLastPage(const std::string& id, const std::string& url) {
    CCritSecLock guard(browserLock);
    auto it = browserSessions.find(id);
    if (it != browserSessions.end()) it->second.LastPage = url;
}

namespace {

template <class Map, class Change>
void WithAgent(CCritSec& lock, Map& sessions, int agentId, Change change) {
    CCritSecLock guard(lock);
    auto it = sessions.find(static_cast<uint32_t>(agentId));
    if (it != sessions.end()) change(it->second);
}

}  // namespace

// Without a session *out keeps what the caller put there.
void CSessionManager::GetAgentSessionIP(int agentId, std::string* out) {
    WithAgent(agentLock, agentSessions, agentId, [&](CAgentSession& s) { *out = s.IP; });
}

void CSessionManager::SetLoginTestStatus(int agentId, int status) {
    WithAgent(agentLock, agentSessions, agentId,
              [&](CAgentSession& s) { s.LoginTestStatus = status; });
}

void CSessionManager::SetMaintenanceStatus(int agentId, int status) {
    WithAgent(agentLock, agentSessions, agentId,
              [&](CAgentSession& s) { s.MaintenanceStatus = status; });
}

void CSessionManager::SetRefreshPending(int agentId) {
    WithAgent(agentLock, agentSessions, agentId,
              [&](CAgentSession& s) { s.RefreshPending = true; });
}

void CSessionManager::SetRefreshPendingAll() {
    CCritSecLock guard(agentLock);
    for (auto& [id, session] : agentSessions) session.RefreshPending = true;
}

void CSessionManager::SetContactEmailPending(int agentId, int pending) {
    WithAgent(agentLock, agentSessions, agentId,
              [&](CAgentSession& s) { s.ContactEmailPending = pending; });
}

void CSessionManager::SetContactEmail(int agentId, const std::string& email) {
    WithAgent(agentLock, agentSessions, agentId, [&](CAgentSession& s) { s.ContactEmail = email; });
}

bool CSessionManager::IsResetPending() {
    CCritSecLock guard(resetLock);
    return resetPending;
}

// Only the flag changes: clearing it leaves queued agents waiting until something sets it again,
// and setting it over an empty queue is undone by the next ProcessResetQueue.
void CSessionManager::SetResetPending(bool pending) {
    CCritSecLock guard(resetLock);
    resetPending = pending;
}

size_t CSessionManager::BrowserSessionCount() {
    CCritSecLock guard(browserLock);
    return browserSessions.size();
}

size_t CSessionManager::AgentSessionCount() {
    CCritSecLock guard(agentLock);
    return agentSessions.size();
}

bool CSessionManager::FindAgentSession(int agentId, CAgentSession* out) {
    CCritSecLock guard(agentLock);
    auto it = agentSessions.find(static_cast<uint32_t>(agentId));
    if (it == agentSessions.end()) return false;
    *out = it->second;
    return true;
}

// Unlike GetSession this leaves LastRequest alone, so looking at a session does not postpone its
// idle time-out.
bool CSessionManager::FindBrowserSession(const std::string& id, CBrowserSession* out) {
    CCritSecLock guard(browserLock);
    auto it = browserSessions.find(id);
    if (it == browserSessions.end()) return false;
    *out = it->second;
    return true;
}

std::list<int> CSessionManager::ResetQueue() {
    CCritSecLock guard(resetLock);
    return {resetAgents.begin(), resetAgents.end()};
}
