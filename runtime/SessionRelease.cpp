// Ending sessions (logout, the session page, idle time-out) and the release that follows the end
// of an agent's last session: its ticket locks are lifted and the tickets and outbound messages
// it created but never saved are deleted, with their attachments when nothing else uses them.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "db/rows/Rows.h"
#include "domain/AttachmentLinks.h"
#include "foundation/AttachFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "runtime/ISAPIData.h"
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
        long value = std::strtol(p, &end, 10);
        if (end != p) ids.push_back(static_cast<int32_t>(value));
        p = end != p ? end : p + 1;
        while (*p == ',' || *p == ' ') ++p;
    }
    return ids;
}

CSqlBuilder IdSlots(const std::vector<int32_t>& ids) {
    CSqlBuilder slots;
    slots.Placeholders("ids", ids.size());
    return slots;
}

}  // namespace

bool CSessionManager::ReleaseAgentSession(int agentId) {
    auto it = agentSessions.find(static_cast<uint32_t>(agentId));
    if (it == agentSessions.end()) return false;
    if (it->second.RefCount > 0) {
        --it->second.RefCount;
        return false;
    }
    agentSessions.erase(it);
    CCritSecLock guard(resetLock);
    resetAgents.push_back(agentId);
    resetPending = true;
    return true;
}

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

int CSessionManager::EndAgentSessions(int agentId, const std::string& keepId) {
    CCritSecLock agentGuard(agentLock);
    CCritSecLock browserGuard(browserLock);
    int ended = 0;
    for (auto it = browserSessions.begin(); it != browserSessions.end();) {
        if (it->second.AgentID != agentId || it->first == keepId) {
            ++it;
            continue;
        }
        it = browserSessions.erase(it);
        ReleaseAgentSession(agentId);
        ++ended;
    }
    return ended;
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
    const int64_t cutOff = nowFileTime - int64_t(minutes) * 60 * 10000000;
    CCritSecLock agentGuard(agentLock);
    CCritSecLock browserGuard(browserLock);
    for (auto it = browserSessions.begin(); it != browserSessions.end();) {
        if (SystemTimeToFileTime64(it->second.LastRequest) < cutOff) {
            const int32_t agentId = it->second.AgentID;
            it = browserSessions.erase(it);
            if (ReleaseAgentSession(agentId)) endedAgents.push_back(agentId);
        } else {
            ++it;
        }
    }
}

void CSessionManager::ProcessResetQueue(CODBCQuery* query, CISAPIData* request) {
    ProcessResetQueue(query, request ? &request->m_engine : nullptr);
}

void CSessionManager::ProcessResetQueue(CODBCQuery* query, CRoutingEngine* engine) {
    CCritSecLock guard(resetLock);
    if (!resetPending) return;
    if (resetAgents.empty()) {
        resetPending = false;
        return;
    }
    std::string values[2];
    for (const ParameterRow& row : kActivityParameters.All(*query->GetConnection()))
        if (row.id == 48 || row.id == 49) values[row.id - 48] = row.value;
    const bool logActivity = std::atoi(values[0].c_str()) > 0 && std::atoi(values[1].c_str()) > 0;

    CORVString idList;
    for (int32_t agentId : resetAgents) {
        if (logActivity) LogAgentActivity(query, agentId, 2);
        idList += std::to_string(agentId) + ",";
    }
    std::string batch;
    while (idList.GetNextItems(kReleaseBatch, batch)) {
        PurgeUnsavedTickets(query, batch);
        PurgeUnsavedOutbound(query, batch);
        ResetTicketLocks(query, batch);
        if (engine) LogText(engine, 0x13050505, "Reset Locks for AgentID (%s)", batch.c_str());
    }
    resetAgents.clear();
    resetPending = false;
}

void CSessionManager::PurgeUnsavedTickets(CODBCQuery* query, const std::string& idList) {
    const std::vector<int32_t> ids = ParseIds(idList);
    if (ids.empty()) return;
    for (const auto& statement : kUnsavedTickets)
        statement.Run(*query->GetConnection(), IdSlots(ids), ids);
}

void CSessionManager::PurgeUnsavedOutbound(CODBCQuery* query, const std::string& idList) {
    const std::vector<int32_t> ids = ParseIds(idList);
    if (ids.empty()) return;
    CODBCConn& db = *query->GetConnection();
    const std::vector<int32_t> attachments = kUnsavedAttachments.All(db, IdSlots(ids), ids);
    kUnlinkUnsaved.Run(db, IdSlots(ids), ids);
    for (int32_t attachmentId : attachments) {
        if (GetAttachmentRefCount(*query, attachmentId) != 0) continue;
        const std::optional<AttachmentsRow> row = AttachmentsRow::ById(db, attachmentId);
        if (!row) continue;  // already gone
        std::string path;
        bool inside = false;
        try {
            inside = row->IsInbound
                         ? GetInboundAttachFilePath(row->AttachmentLocation.c_str(), &path)
                         : GetOutboundAttachFilePath(row->AttachmentLocation.c_str(), &path);
        } catch (const CORVException&) {
            inside = false;  // no folder configured: there is no file of ours to delete
        }
        // A file that cannot be deleted stays on disk; its row goes all the same.
        if (inside && !path.empty()) unlink(path.c_str());
        AttachmentsRow::Delete(db, attachmentId);
    }
    kUnsavedOutbound.Run(db, IdSlots(ids), ids);
}

void CSessionManager::ResetTicketLocks(CODBCQuery* query, const std::string& idList) {
    const std::vector<int32_t> ids = ParseIds(idList);
    if (ids.empty()) return;
    kUnlockTickets.Run(*query->GetConnection(), IdSlots(ids), ids);
}

void CSessionManager::LogAgentActivity(CODBCQuery* query, int agentId, int activityId) {
    kLogActivity.Run(*query->GetConnection(), agentId, activityId);
}
