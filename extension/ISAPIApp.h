// CISAPIApp: the state every thread of the extension shares: the maintenance flag, the request
// queue and the password checks waiting beside it, with the page registry, sessions and reference
// cache.
#pragma once

#include <atomic>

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

    // True while another process maintains the database; written by the monitor only.
    std::atomic<bool> maintenanceRunning{false};
    CRequestQueue queue;
    // A login's request waits here, without a worker, while its password is checked; then it
    // goes back to the queue.
    CLoginCheckQueue logins{CLoginCheckQueue::ForThisMachine(),
                            [this](EXTENSION_CONTROL_BLOCK* ecb) { queue.Resume(ecb); }};
    CPageMap pages;  // filled once at start-up, read-only afterwards
    CSessionManager sessions;
    CListCache cache;
};
