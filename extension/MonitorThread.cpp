// The monitor thread's loop, its check-in and its housekeeping round.
#include "extension/MonitorThread.h"

#include <cstdlib>
#include <list>
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/AccessLevels.h"
#include "extension/ISAPIApp.h"
#include "extension/ISAPIExtension.h"
#include "extension/MonitorThread.sql.h"
#include "extension/WorkerThread.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/ORVEvent.h"
#include "foundation/Registry.h"
#include "foundation/Utf8.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ReloadMarks.h"
#include "runtime/UploadProgress.h"

CMonitorThread::CMonitorThread(CISAPIApp* app, CISAPIExtension* extension)
    : CThread(app), m_extension(extension) {}

CMonitorThread::~CMonitorThread() = default;

int CMonitorThread::WantedWorkers(const char* text) {
    const unsigned wanted = static_cast<unsigned>(std::atoi(text));
    if (wanted == 0) return 1;
    return wanted > static_cast<unsigned>(kMaxWorkers) ? kMaxWorkers : static_cast<int>(wanted);
}

unsigned CMonitorThread::Run() {
    std::unique_ptr<CReloadEvent> reload;
    try {
        reload = std::make_unique<CReloadEvent>();
    } catch (...) {
        TheDebugLog().Write("CMonitorThread::Run - reload event not available");
    }
    m_serverId = ThisServerId();
    CheckIn(m_serverId, true);
    AdjustWorkersFromDatabase();

    for (;;) {
        // Held by whichever front end on the database maintains it.
        m_maintenanceRunning = m_app->ProbeMaintenance();
        // The stop event wakes the wait at once; the reload event is looked at every round.
        const bool stop = m_stopEvent->Wait(reload ? 0 : kWaitMs);
        if (stop) break;
        if (reload && reload->Wait(kWaitMs)) {
            OnReload();
            reload->Reset();
            continue;
        }
        if (m_stopEvent->IsSet()) break;
        m_app->logins.ExpireWaiting();
        if (m_maintenanceRunning)
            m_shareDb.reset();
        else
            ShareChanges();
        ++m_timeouts;
        if (m_maintenanceRunning || m_timeouts <= kRoundTimeouts) continue;
        Housekeeping();
    }
    CheckIn(m_serverId, false);
    return 0;
}

void CMonitorThread::OnReload() {
    ReloadCaches();
    if (m_extension) m_extension->WakeWorkers();
}

void CMonitorThread::ReloadCaches() {
    m_app->cache.MarkAllStale();
    domain::CAccessLevels::Instance().Clear();
    m_app->sessions.SetRefreshPendingAll();
    TheDebugLog().Reload();
}

void CMonitorThread::Housekeeping() {
    m_timeouts = 0;
    // Values written behind the front end's back (by the engine, by hand) show within a round.
    m_app->cache.Expire(m_app->cache.m_ServerParameters);
    AdjustWorkerThreads();
    std::list<int> ended;
    m_app->sessions.ExpireSessions(ended);
    for (int agentId : ended) {
        AgentNameRow_t agent;
        const char* name = m_app->cache.m_AgentNames.Find(agentId, agent) ? agent.Name.c_str() : "";
        LogText(&m_engine, 0x13080504, "Session for %s timed out", name);
    }
    CUploadProgress::Instance().Purge();
    CheckIn(m_serverId, true);
    CheckSessions(true);
    m_app->sessions.SaveSessions();
}

CODBCConn& CMonitorThread::ShareDb() {
    if (!m_shareDb) {
        auto conn = std::make_unique<CODBCConn>();
        conn->Connect();
        m_shareDb = std::move(conn);
    }
    return *m_shareDb;
}

void CMonitorThread::CheckSessions(bool reconcile) {
    if (m_shareBackoff > 0) return;
    try {
        CODBCQuery query(&ShareDb());
        EndSessionsOfChangedLogins(query);
        if (reconcile) m_app->sessions.ReconcileFrontEndAgents(&query);
    } catch (...) {
        m_shareDb.reset();
        m_shareBackoff = kShareRetryRounds;
    }
}

void CMonitorThread::EndSessionsOfChangedLogins(CODBCQuery& query) {
    std::list<int> ended;
    m_app->sessions.EndSessionsOfChangedLogins(&query, ended);
    for (int agentId : ended) {
        AgentNameRow_t agent;
        const char* name = m_app->cache.m_AgentNames.Find(agentId, agent) ? agent.Name.c_str() : "";
        LogText(&m_engine, 0x13080504, "Sessions of %s ended: the agent's login changed", name);
    }
}

void CMonitorThread::ShareChanges() {
    if (m_shareBackoff > 0) {
        --m_shareBackoff;
        return;
    }
    const bool changed = m_app->cache.TakeSharedChange();
    try {
        CODBCQuery query(&ShareDb());
        if (changed) RaiseReloadMarks(query, m_serverId);
        const std::optional<int> mark = ReadReloadMark(query, m_serverId);
        // Pages may have filled the caches before the first reading: it reloads them too. Another
        // front end's change is one of data, never of the database itself, so the workers keep
        // their connections: a reconnect would cost each worker's next job a new session and
        // its statements prepared and planned again. A changed agent may be one whose password
        // was changed there: his sessions here end within this round.
        if (mark && mark != m_reloadMark) {
            ReloadCaches();
            EndSessionsOfChangedLogins(query);
        }
        m_reloadMark = mark;
    } catch (...) {
        // The change is announced once the database answers again; until then a connection is
        // tried only every few rounds.
        if (changed) m_app->cache.NoteSharedChange();
        m_shareDb.reset();
        m_shareBackoff = kShareRetryRounds;
    }
}

void CMonitorThread::CheckIn(int serverId, bool up) {
    CODBCConn conn;
    try {
        conn.Connect();
        // A restore holds the database (SQLite) or the Servers rows (PostgreSQL) for as long as
        // it runs: the check-in waits for nobody and comes again at the next round.
        conn.LimitLockWait(kCheckInWaitMs);
        TIMESTAMP_STRUCT now{};
        GetTimeStamp(&now);
        (up ? kCheckInUp : kCheckInDown).Execute(conn, now, serverId);
    } catch (const ODBCError_t& e) {
        if (conn.IsLockRefusal(e)) {
            TheDebugLog().Write(
                (std::string("CMonitorThread::CheckIn - the database is busy, next round: ") +
                 e.m_message)
                    .c_str());
            return;
        }
        LogText(&m_engine, 0x3305020D, "The ORVISAPI DB CheckIn failed: %s", e.m_message);
    } catch (...) {
        LogText(&m_engine, 0x3305020D,
                "An Unkown or undefined exception has occurred in the ORVISAPI DB CheckIn.");
    }
}

void CMonitorThread::AdjustWorkerThreads() {
    if (!m_extension) return;
    ServerParametersRow row;
    if (!m_app->cache.m_ServerParameters.Find(29, row)) return;
    SetWorkerCount(WantedWorkers(row.DataValue.c_str()));
}

// At start the cached parameters are empty until some page asks for one, so the count is read
// from the database itself: otherwise one worker would answer every login until then.
void CMonitorThread::AdjustWorkersFromDatabase() {
    if (!m_extension) return;
    std::string value;
    try {
        CODBCConn conn;
        conn.Connect();
        const std::optional<std::optional<std::string>> stored = kWorkerCount.One(conn);
        if (!stored || !*stored) return;
        value = **stored;
    } catch (...) {
        // The first housekeeping round tries again through the cache.
        TheDebugLog().Write("CMonitorThread::Run - worker count not read at start");
        return;
    }
    SetWorkerCount(WantedWorkers(value.c_str()));
}

void CMonitorThread::SetWorkerCount(int count) {
    const size_t wanted = static_cast<size_t>(count);
    while (m_extension->WorkerCount() < wanted) {
        auto* worker = new CWorkerThread(m_app);
        worker->SetStopEvent(nullptr);
        worker->Start();
        m_extension->AddWorker(worker);
    }
    while (m_extension->WorkerCount() > wanted && m_extension->RemoveFirstWorker()) {
    }
}
