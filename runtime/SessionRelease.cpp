// Ending sessions (logout, the session page, idle time-out, a changed login) and the release that
// follows the end of an agent's last session on every front end: its ticket locks are lifted and
// the tickets and outbound messages it created but never saved are deleted, with their
// attachments when nothing else uses them.
#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/AgentTickets.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "runtime/ISAPIData.h"
#include "runtime/ReloadMarks.h"
#include "runtime/RoutingEngine.h"
#include "runtime/SessionManager.h"
#include "runtime/SessionRelease.sql.h"

namespace {

// The ids of a comma-separated list; anything that is no number is skipped, so only integers
// ever reach the statements.
std::vector<int32_t> ParseIds(const std::string& list) {
    std::vector<int32_t> ids;
    const char* p = list.c_str();
    while (*p) {
        char* end = nullptr;
        // When nothing converts, end stays at p and the scan moves on by one character, so the
        // loop always advances: "12,x7," yields 12 and 7.
        long value = std::strtol(p, &end, 10);
        if (end != p) ids.push_back(static_cast<int32_t>(value));
        p = end != p ? end : p + 1;
        while (*p == ',' || *p == ' ') ++p;
    }
    return ids;
}

// One placeholder per id, so the same vector has to be passed as the statement's values.
CSqlBuilder IdSlots(const std::vector<int32_t>& ids) {
    CSqlBuilder slots;
    slots.Placeholders("ids", ids.size());
    return slots;
}

// Held digests are compared with fresh ones and are also kept in the session file. Changing the
// fields, their order or the hash would therefore make EndSessionsOfChangedLogins end the sessions
// that carry the old form.
std::string CredentialsDigest(const CredentialsRow& row) {
    // The line breaks keep neighbouring fields apart: without them domain "ab" with password "c"
    // would hash like domain "a" with password "bc".
    const std::string text = row.loginName + '\n' + std::to_string(row.loginType) + '\n' +
                             row.ntDomain + '\n' + row.password;
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    // Two hex digits for each of the 16 bytes and a terminating zero: 33 characters.
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace

// True only when the agent's last session went. With three browsers RefCount is 2: two calls count
// it down to 0 and the third erases the entry and queues the agent.
bool CSessionManager::ReleaseAgentSession(int agentId) {
    auto it = agentSessions.find(static_cast<uint32_t>(agentId));
    if (it == agentSessions.end()) return false;
    if (it->second.RefCount > 0) {
        --it->second.RefCount;
        return false;
    }
    agentSessions.erase(it);
    // resetLock is the innermost lock: it may be taken while agentLock and browserLock are held,
    // so code holding it must not ask for either of them.
    CCritSecLock guard(resetLock);
    resetAgents.push_back(agentId);
    resetPending = true;
    return true;
}

// browserLock is given up before agentLock is taken, because the paths that hold both take
// agentLock first.
bool CSessionManager::KillSession(const std::string& id) {
    int32_t agentId = 0;
    {
        CCritSecLock guard(browserLock);
        auto it = browserSessions.find(id);
        if (it != browserSessions.end()) {
            agentId = it->second.AgentID;
            browserSessions.erase(it);
        }
    }
    CCritSecLock guard(agentLock);
    return ReleaseAgentSession(agentId);
}

int CSessionManager::EndAgentSessions(int agentId, const std::string& keepId, CODBCConn* db) {
    // Read before any lock is taken: no session look-up waits for the database.
    const std::string credentials = db ? ReadCredentials(*db, agentId) : "";
    CCritSecLock agentGuard(agentLock);
    const int ended =
        EndBrowserSessions(agentId, keepId, [](const CBrowserSession&) { return true; });
    auto kept = agentSessions.find(static_cast<uint32_t>(agentId));
    // An empty digest, from a call without a database or an agent who may not log in, leaves the
    // old one in place, so a later EndSessionsOfChangedLogins still notices the difference.
    if (kept != agentSessions.end() && !credentials.empty()) kept->second.Credentials = credentials;
    return ended;
}

int CSessionManager::EndSessionsOfBrowser(int agentId, const std::string& markId,
                                          const std::string& keepId) {
    // Sessions without marks hold empty strings, so an empty markId would match them all.
    if (markId.empty()) return 0;
    CCritSecLock agentGuard(agentLock);
    return EndBrowserSessions(agentId, keepId, [&](const CBrowserSession& session) {
        return session.MarkShown == markId || session.MarkGiven == markId;
    });
}

// The predicate runs under both locks, so it should be quick and do no more than look at the
// session.
int CSessionManager::EndBrowserSessions(int agentId, const std::string& keepId,
                                        const std::function<bool(const CBrowserSession&)>& which) {
    int ended = 0;
    CCritSecLock browserGuard(browserLock);
    for (auto it = browserSessions.begin(); it != browserSessions.end();) {
        if (it->second.AgentID != agentId || it->first == keepId || !which(it->second)) {
            ++it;
            continue;
        }
        it = browserSessions.erase(it);
        // One release for each erased session keeps RefCount in step. With three sessions and one
        // kept it falls from 2 to 0 and the agent's entry stays; with none kept the last call
        // erases it and queues the agent.
        ReleaseAgentSession(agentId);
        ++ended;
    }
    return ended;
}

std::string CSessionManager::ReadCredentials(CODBCConn& db, int agentId) {
    const std::vector<int32_t> ids{agentId};
    const std::vector<CredentialsRow> rows = kCredentials.All(db, IdSlots(ids), ids);
    return rows.empty() ? std::string() : CredentialsDigest(rows.front());
}

void CSessionManager::EndSessionsOfChangedLogins(CODBCQuery* query, std::list<int>& endedAgents) {
    // The digests are copied out under the lock and compared with the database after it is
    // released, so the queries hold up no request. The price is that each entry must be checked
    // again below.
    std::map<int32_t, std::string> held;
    {
        CCritSecLock guard(agentLock);
        for (const auto& [id, session] : agentSessions) held[session.AgentID] = session.Credentials;
    }
    std::vector<int32_t> ids;
    for (const auto& entry : held) ids.push_back(entry.first);
    std::map<int32_t, std::string> now;
    // Sixty agents are read in batches of 25, 25 and 10. Agents for whom no row comes back are
    // missing from the map, which below counts as no longer allowed to log in.
    for (size_t from = 0; from < ids.size(); from += kReleaseBatch) {
        const std::vector<int32_t> batch(ids.begin() + from,
                                         ids.begin() + std::min(ids.size(), from + kReleaseBatch));
        for (const CredentialsRow& row :
             kCredentials.All(*query->GetConnection(), IdSlots(batch), batch))
            now[row.agentId] = CredentialsDigest(row);
    }

    CCritSecLock guard(agentLock);
    for (const auto& [agentId, before] : held) {
        auto it = agentSessions.find(static_cast<uint32_t>(agentId));
        // Gone meanwhile, or begun again by a login with the credentials of now.
        if (it == agentSessions.end() || it->second.Credentials != before) continue;
        const auto current = now.find(agentId);
        if (current != now.end() && before.empty()) {
            // A session restored from an older file: it takes the credentials of now.
            it->second.Credentials = current->second;
            continue;
        }
        if (current != now.end() && current->second == before) continue;
        // The entry goes whatever its RefCount, so the agent is queued directly here;
        // ReleaseAgentSession would only count one session down.
        agentSessions.erase(it);
        EraseBrowserSessions(agentId, "");
        {
            CCritSecLock resetGuard(resetLock);
            resetAgents.push_back(agentId);
            resetPending = true;
        }
        endedAgents.push_back(agentId);
    }
}

void CSessionManager::NoteFrontEndAgent(CODBCQuery* query, int agentId) {
    const int server = ThisServerId();
    kNoteHere.Execute(*query->GetConnection(), server, agentId, server, agentId);
}

// Compares the agents noted for this server with those that have a session here and corrects both
// directions. The database is used only while no lock is held.
void CSessionManager::ReconcileFrontEndAgents(CODBCQuery* query) {
    const int server = ThisServerId();
    // Read before the sessions are: a login enters its session before it notes the agent, so an
    // agent noted here has his session listed below unless it has ended since.
    const std::vector<int32_t> noted = kNotedHere.All(*query->GetConnection(), server);
    std::set<int32_t> live;
    {
        CCritSecLock guard(agentLock);
        for (const auto& [id, session] : agentSessions) live.insert(session.AgentID);
    }
    {
        CCritSecLock guard(resetLock);
        for (int32_t agentId : noted) {
            // Agents already waiting in the queue are passed over, so repeated runs do not queue
            // them twice.
            if (live.count(agentId) ||
                std::find(resetAgents.begin(), resetAgents.end(), agentId) != resetAgents.end())
                continue;
            resetAgents.push_back(agentId);
            resetPending = true;
        }
    }
    const std::set<int32_t> known(noted.begin(), noted.end());
    for (int32_t agentId : live)
        if (!known.count(agentId)) NoteFrontEndAgent(query, agentId);
}

void CSessionManager::ExpireSessions(std::list<int>& endedAgents) {
    SYSTEMTIME now;
    GetLocalSystemTime(&now);
    ExpireSessionsAt(SystemTimeToFileTime64(now), endedAgents);
}

void CSessionManager::ExpireSessionsAt(int64_t nowFileTime, std::list<int>& endedAgents) {
    DWORD minutes = kDefaultTimeoutMinutes;
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "SessionTimeoutMinutes", minutes) != 0)
        minutes = kDefaultTimeoutMinutes;
    // Minutes to 100-ns units: 20 minutes are 20 * 60 * 10000000 = 12000000000. A session last
    // used exactly at the cut-off is kept, since the test below is a strict "less than".
    const int64_t cutOff = nowFileTime - int64_t(minutes) * 60 * 10000000;
    // Both locks are held for the whole pass, agentLock first, so no request can refresh a session
    // between the check and its erasure.
    CCritSecLock agentGuard(agentLock);
    CCritSecLock browserGuard(browserLock);
    for (auto it = browserSessions.begin(); it != browserSessions.end();) {
        if (SystemTimeToFileTime64(it->second.LastRequest) < cutOff) {
            const int32_t agentId = it->second.AgentID;
            it = browserSessions.erase(it);
            // Only agents whose last session ended are reported; one with another browser still
            // active merely loses a count.
            if (ReleaseAgentSession(agentId)) endedAgents.push_back(agentId);
        } else {
            ++it;
        }
    }
}

void CSessionManager::ProcessResetQueue(CODBCQuery* query, CISAPIData* request) {
    // Without a request there is no engine, and the release goes ahead without its log line.
    ProcessResetQueue(query, request ? &request->m_engine : nullptr);
}

void CSessionManager::ProcessResetQueue(CODBCQuery* query, CRoutingEngine* engine) {
    // Held to the end, database work included: an agent queued meanwhile has to wait, or the final
    // clear would drop him unreleased.
    CCritSecLock guard(resetLock);
    if (!resetPending) return;
    if (resetAgents.empty()) {
        resetPending = false;
        return;
    }
    std::string values[2];
    // Ids 48 and 49 land in values[0] and values[1]. A missing or non-numeric value counts as 0,
    // and activity is logged only when both are above 0.
    for (const ParameterRow& row : kActivityParameters.All(*query->GetConnection()))
        if (row.id == 48 || row.id == 49) values[row.id - 48] = row.value;
    const bool logActivity = std::atoi(values[0].c_str()) > 0 && std::atoi(values[1].c_str()) > 0;

    CORVString idList;
    for (int32_t agentId : resetAgents) {
        if (logActivity) LogAgentActivity(query, agentId, 2);
        idList += std::to_string(agentId) + ",";
    }
    CODBCConn& db = *query->GetConnection();
    const int server = ThisServerId();
    std::string batch;
    while (idList.GetNextItems(kReleaseBatch, batch)) {
        // This front end holds them no more; those another one still holds keep what they hold
        // there. Forgotten first and looked for after, so that of two front ends ending the
        // same agent at once the later one always releases.
        std::vector<int32_t> ids = ParseIds(batch);
        kForgetHere.Execute(db, IdSlots(ids), server, ids);
        // Agents another front end still holds are struck from the batch, so only the rest have
        // their tickets released and appear in the log line.
        for (int32_t held : kHeldElsewhere.All(db, IdSlots(ids), server, ids))
            std::erase(ids, held);
        if (ids.empty()) continue;
        std::string released;
        for (int32_t agentId : ids)
            released += (released.empty() ? "" : ",") + std::to_string(agentId);
        domain::ReleaseAgentsTickets(db, ids);
        if (engine) LogText(engine, 0x13050505, "Reset Locks for AgentID (%s)", released.c_str());
    }
    // Reached only when every batch went through. An exception before this leaves queue and flag
    // as they were, and the next call starts over with all the agents.
    resetAgents.clear();
    resetPending = false;
}

void CSessionManager::LogAgentActivity(CODBCQuery* query, int agentId, int activityId) {
    kLogActivity.Execute(*query->GetConnection(), agentId, activityId);
}
