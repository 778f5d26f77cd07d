// CMonitorThread: the web front end's one background thread. It checks the front end in and out
// of the Servers table, hands the reload signal on to the caches and workers, watches the
// database-maintenance mutex, passes changes to and from the other front ends on the database
// (ending the sessions of agents whose login changed) and, about once a minute, does the
// housekeeping: worker count, expired sessions and changed logins, stale upload entries, the
// check-in time and the session file.
#pragma once

#include <memory>
#include <optional>

#include "runtime/RoutingEngine.h"
#include "runtime/Thread.h"

class CISAPIExtension;
class CODBCConn;
class CODBCQuery;

class CMonitorThread : public CThread {
public:
    // One-second time-outs between housekeeping rounds (the round runs at the next one).
    static constexpr int kRoundTimeouts = 60;
    static constexpr int kWaitMs = 1000;
    static constexpr int kMaxWorkers = 32;
    // Rounds without a try after the shared database did not answer.
    static constexpr int kShareRetryRounds = 10;
    // The longest a check-in waits for a lock someone else holds.
    static constexpr int kCheckInWaitMs = 500;

    CMonitorThread(CISAPIApp* app, CISAPIExtension* extension);
    ~CMonitorThread() override;

    unsigned Run() override;
    // Writes WebStatus and WebCheckIn of this server's row on a connection of its own; failures
    // go to the engine's log.
    void CheckIn(int serverId, bool up);
    // Worker count from SP_WORKER_THREADS: from the cached parameters at each round, and
    // read from the database at start.
    void AdjustWorkerThreads();
    void AdjustWorkersFromDatabase();
    void Housekeeping();
    // Every round: announces this front end's changes to the others on the database and
    // reloads the caches when one of them announced one (ReloadMarks.h).
    void ShareChanges();
    // Ends the sessions of agents whose login changed (on any front end) and, with reconcile,
    // puts right this front end's list of the agents it holds sessions of.
    void CheckSessions(bool reconcile);
    // Worker count for a parameter text: 0 gives 1, above 32 (or negative) gives 32.
    static int WantedWorkers(const char* text);

    // The server id the last Run read ("ServerID", 1 when missing).
    int ServerId() const { return m_serverId; }
    bool MaintenanceRunning() const { return m_maintenanceRunning; }

private:
    // The reload signal: the caches, and every worker's connection at its next job.
    void OnReload();
    // Marks the cached lists, rights and agent sessions for reloading before the next jobs.
    void ReloadCaches();
    void SetWorkerCount(int count);
    // The connection kept for the rounds' database work, made when there is none.
    CODBCConn& ShareDb();
    void EndSessionsOfChangedLogins(CODBCQuery& query);

    CISAPIExtension* m_extension;
    bool m_maintenanceRunning = false;
    int m_timeouts = kRoundTimeouts;
    int m_serverId = 1;
    std::unique_ptr<CODBCConn> m_shareDb;  // kept between rounds; dropped during maintenance
    std::optional<int> m_reloadMark;
    int m_shareBackoff = 0;
    CRoutingEngine m_engine;
};
