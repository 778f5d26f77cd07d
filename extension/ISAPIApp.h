// CISAPIApp: the state every thread of the extension shares: the maintenance flag and the
// request queue, with the page registry, sessions and reference cache beside them.
#pragma once

#include <atomic>

#include "pages/framework/ListCache.h"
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
    CPageMap pages;  // filled once at start-up, read-only afterwards
    CSessionManager sessions;
    CListCache cache;
};
