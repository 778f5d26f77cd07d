// CRequestQueue: the bounded hand-over of requests from the web server's threads to the
// workers. A full queue refuses the request at once instead of letting work pile up.
#pragma once

#include <deque>

#include "runtime/Thread.h"

struct EXTENSION_CONTROL_BLOCK;

class CRequestQueue {
public:
    static constexpr size_t kCapacity = 32;

    CRequestQueue() = default;
    virtual ~CRequestQueue() = default;

    // 0 when queued, -1 when kCapacity requests are already waiting. Wakes the workers either way.
    int Push(EXTENSION_CONTROL_BLOCK* ecb);
    // A request taken once and handed back (a login whose password check is over): it goes
    // first and is never refused.
    void Resume(EXTENSION_CONTROL_BLOCK* ecb);
    // 0 with the oldest request, -1 when empty (out untouched).
    int Pop(EXTENSION_CONTROL_BLOCK** out);
    // Answers every waiting request with "503 OK" and ends it (shutdown).
    void RejectAll();
    size_t Count();

    // Signalled while requests may be waiting; the workers wait on it. Each push wakes one
    // idle worker: waking them all would only send the others back to sleep.
    CEvent readyEvent{false, true};

private:
    std::deque<EXTENSION_CONTROL_BLOCK*> m_items;
    // Taken by the web server's threads and every worker for each request; held for a few
    // instructions only.
    CAdaptiveMutex m_lock;
};
