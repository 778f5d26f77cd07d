// CISAPIExtension: the one process-wide extension object. It owns the application object and
// the threads, and stands behind the three exports.
#pragma once

#include <list>

#include "foundation/CritSec.h"

struct EXTENSION_CONTROL_BLOCK;
struct HSE_VERSION_INFO;
class CISAPIApp;
class CThread;
class CWorkerThread;

class CISAPIExtension {
public:
    // How long a stopping thread is waited for before it is given up on.
    static constexpr int kStopWaitMs = 20000;

    CISAPIExtension() = default;
    virtual ~CISAPIExtension();

    void Initialize(HSE_VERSION_INFO* version);
    int StartThreads();
    // 0 queued, -1 queue full.
    int QueueRequest(EXTENSION_CONTROL_BLOCK* ecb);
    void WakeWorkers();
    int StopThreads();
    void Terminate();

    // Adds a started worker / stops and removes the first one; for the monitor's worker count.
    void AddWorker(CWorkerThread* worker);
    bool RemoveFirstWorker();
    size_t WorkerCount();

    CISAPIApp* App() const { return app; }
    // The monitor thread is created by its own part of the runtime and handed over here.
    void SetMonitor(CThread* thread) { monitor = thread; }

    std::list<CWorkerThread*> workers;
    CISAPIApp* app = nullptr;
    CThread* monitor = nullptr;

private:
    // Worker threads walk the list to wake each other while the monitor changes it.
    CCritSec m_workersLock;
    int m_stillRunning = 0;
};

CISAPIExtension& TheExtension();
