// CISAPIApp: the state every thread of the extension shares: the maintenance flag, the request
// queue and the password checks waiting beside it, with the page registry, sessions and reference
// cache.
#pragma once

#include <atomic>
#include <mutex>

#include "db/DatabaseMutex.h"
#include "pages/framework/ListCache.h"
#include "runtime/LoginCheckQueue.h"
#include "runtime/PageMap.h"
#include "runtime/RequestQueue.h"
#include "runtime/SessionManager.h"

class CISAPIApp {
public:
    CISAPIApp() = default;
    virtual ~CISAPIApp() = default;
    CISAPIApp(const CISAPIApp&) = delete;
    CISAPIApp& operator=(const CISAPIApp&) = delete;

    // True while maintenance holds the database, on whichever front end it runs.
    std::atomic<bool> maintenanceRunning{false};
    // Asks the database-maintenance lock now and sets maintenanceRunning by it: the monitor at
    // each round, and a worker before it answers with the maintenance notice, so that the notice
    // never outlives an operation whose end the status page has shown already.
    bool ProbeMaintenance() {
        std::lock_guard<std::mutex> guard(m_maintenanceProbeLock);
        const bool held = m_maintenanceProbe.IsLocked();
        maintenanceRunning = held;
        return held;
    }
    CRequestQueue queue;
    // A login's request waits here, without a worker, while its password is checked; then it
    // goes back to the queue.
    CLoginCheckQueue logins{CLoginCheckQueue::ForThisMachine(),
                            [this](EXTENSION_CONTROL_BLOCK* ecb) { queue.Resume(ecb); }};
    CPageMap pages;  // filled once at start-up, read-only afterwards
    CSessionManager sessions;
    CListCache cache;

private:
    std::mutex m_maintenanceProbeLock;
    CDBMaintenanceMutex m_maintenanceProbe;
};
