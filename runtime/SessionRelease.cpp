// Ending sessions (logout, the session page, idle time-out) and the release that follows the end
// of an agent's last session: its ticket locks are lifted and the tickets and outbound messages
// it created but never saved are deleted, with their attachments when nothing else uses them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/Attachments.h"
#include "foundation/AttachFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "runtime/ISAPIData.h"
#include "runtime/RoutingEngine.h"
#include "runtime/SessionManager.h"
#include "domain/AttachmentLinks.h"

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

// "IN (?,?,...)" for the ids, bound on the query in order.
std::string BindIdList(CODBCQuery& query, const std::vector<int32_t>& ids) {
    std::string text = "IN (";
    for (size_t i = 0; i < ids.size(); ++i) {
        text += i ? ",?" : "?";
        query.BindParam(ids[i]);
    }
    return text + ")";
}

// Runs sql with "%s" replaced by the owner condition "AND <column> IN (...)". There is no form
// for all agents: other front ends on the same database hold sessions this one knows nothing of.
void RunLimited(CODBCQuery& query, const char* sqlFormat, const char* column,
                const std::vector<int32_t>& ids) {
    if (ids.empty()) return;
    query.Initialize();
    const std::string condition = std::string(" AND ") + column + " " + BindIdList(query, ids);
    std::string sql = sqlFormat;
    sql.replace(sql.find("%s"), 2, condition);
    query.Execute(sql.c_str());
    query.Initialize();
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
    char values[2][255] = {};
    int32_t parameterId = 0;
    char text[255] = {};
    SQLLEN textInd = 0;
    query->Initialize();
    query->BindCol(parameterId);
    query->BindCol(text, sizeof text, &textInd);
    query->Execute(
        "SELECT ServerParameterID,DataValue FROM ServerParameters WHERE "
        "ServerParameterID=48 OR ServerParameterID=49");
    while (query->Fetch() == 0) {
        if (textInd < 0) text[0] = '\0';
        if (parameterId == 48 || parameterId == 49)
            std::snprintf(values[parameterId - 48], sizeof values[0], "%s", text);
    }
    query->Initialize();
    const bool logActivity = std::atoi(values[0]) > 0 && std::atoi(values[1]) > 0;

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
    RunLimited(*query,
               "DELETE FROM TicketNotesRead WHERE TicketNoteID IN (SELECT TicketNoteID FROM "
               "TicketNotes WHERE TicketID IN (SELECT TicketID FROM Tickets WHERE IsDeleted=3%s))",
               "OwnerID", ids);
    RunLimited(*query,
               "DELETE FROM TicketNotes WHERE TicketID IN (SELECT TicketID FROM Tickets WHERE "
               "IsDeleted=3%s)",
               "OwnerID", ids);
    RunLimited(*query,
               "DELETE FROM TicketFieldsTicket WHERE TicketID IN (SELECT TicketID FROM Tickets "
               "WHERE IsDeleted=3%s)",
               "OwnerID", ids);
    RunLimited(*query, "DELETE FROM Tickets WHERE IsDeleted=3%s", "OwnerID", ids);
}

void CSessionManager::PurgeUnsavedOutbound(CODBCQuery* query, const std::string& idList) {
    const std::vector<int32_t> ids = ParseIds(idList);
    if (ids.empty()) return;
    std::vector<int32_t> attachments;
    {
        int32_t attachmentId = 0;
        query->Initialize();
        const std::string condition = " AND AgentID " + BindIdList(*query, ids);
        query->BindCol(attachmentId);
        const std::string sql =
            "SELECT AttachmentID FROM OutboundMessageAttachments WHERE OutboundMessageID IN "
            "(SELECT OutboundMessageID FROM OutboundMessages WHERE IsDeleted=3" +
            condition + ")";
        query->Execute(sql.c_str());
        while (query->Fetch() == 0) attachments.push_back(attachmentId);
        query->Initialize();
    }
    RunLimited(*query,
               "DELETE FROM OutboundMessageAttachments WHERE OutboundMessageID IN (SELECT "
               "OutboundMessageID FROM OutboundMessages WHERE IsDeleted=3%s)",
               "AgentID", ids);
    for (int32_t attachmentId : attachments) {
        if (GetAttachmentRefCount(*query, attachmentId) != 0) continue;
        TAttachments row;
        row.m_AttachmentID = attachmentId;
        if (row.Query(*query) != 0) continue;  // already gone
        std::string path;
        bool inside = false;
        try {
            inside = row.m_IsInbound ? GetInboundAttachFilePath(row.m_AttachmentLocation, &path)
                                     : GetOutboundAttachFilePath(row.m_AttachmentLocation, &path);
        } catch (const CORVException&) {
            inside = false;  // no folder configured: there is no file of ours to delete
        }
        // A file that cannot be deleted stays on disk; its row goes all the same.
        if (inside && !path.empty()) unlink(path.c_str());
        row.Delete(*query);
    }
    RunLimited(*query, "DELETE FROM OutboundMessages WHERE IsDeleted=3%s", "AgentID", ids);
}

void CSessionManager::ResetTicketLocks(CODBCQuery* query, const std::string& idList) {
    const std::vector<int32_t> ids = ParseIds(idList);
    if (ids.empty()) return;
    query->Initialize();
    std::string sql = "UPDATE Tickets SET LockedBy=0 WHERE LockedBy ";
    sql += BindIdList(*query, ids);
    query->Execute(sql.c_str());
    query->Initialize();
}

void CSessionManager::LogAgentActivity(CODBCQuery* query, int agentId, int activityId) {
    int32_t agent = agentId;
    int32_t activity = activityId;
    query->Initialize();
    query->BindParam(agent);
    query->BindParam(activity);
    query->Execute("INSERT INTO AgentActivityLog (AgentID,ActivityID) VALUES (?,?)");
    query->Initialize();
}
