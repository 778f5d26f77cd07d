// The extension object: start-up, request hand-over, waking and stopping the threads.
#include "extension/ISAPIExtension.h"

#include <cstring>

#include "extension/EngineScheduler.h"
#include "extension/ISAPIApp.h"
#include "extension/PageClasses.h"
#include "extension/WorkerThread.h"
#include "foundation/DebugLog.h"
#include "platform/AlertDelivery.h"
#include "platform/Isapi.h"
#include "runtime/PageTasks.h"

namespace {

// A thread that did not end in time keeps running on its object; freeing it would pull the
// memory from under that thread, so such objects are left alive. Returns 1 for those.
int DeleteIfEnded(CThread* thread) {
    if (!thread) return 0;
    if (thread->Started()) return 1;
    delete thread;
    return 0;
}

}  // namespace

CISAPIExtension::~CISAPIExtension() = default;

CISAPIExtension& TheExtension() {
    static CISAPIExtension extension;
    return extension;
}

void CISAPIExtension::Initialize(HSE_VERSION_INFO* version) {
    version->dwExtensionVersion = (HSE_VERSION_MAJOR << 16) | HSE_VERSION_MINOR;
    std::memset(version->lpszExtensionDesc, 0, sizeof version->lpszExtensionDesc);
    std::strcpy(version->lpszExtensionDesc, "Lumora Tidewell ORV ISAPI Extension");
    app = new CISAPIApp();
    RegisterPages(app->pages);
}

int CISAPIExtension::StartThreads() {
    auto* worker = new CWorkerThread(app);
    worker->SetStopEvent(nullptr);
    worker->Start();
    AddWorker(worker);
    if (monitor) {
        monitor->SetStopEvent(nullptr);
        monitor->Start();
    }
    StartLocalSchedules();
    return 0;
}

int CISAPIExtension::QueueRequest(EXTENSION_CONTROL_BLOCK* ecb) {
    return app->queue.Push(ecb);
}

void CISAPIExtension::WakeWorkers() {
    CCritSecLock guard(m_workersLock);
    for (CWorkerThread* worker : workers) worker->WakeEvent().Set();
}

void CISAPIExtension::AddWorker(CWorkerThread* worker) {
    CCritSecLock guard(m_workersLock);
    workers.push_back(worker);
}

bool CISAPIExtension::RemoveFirstWorker() {
    CWorkerThread* worker = nullptr;
    {
        CCritSecLock guard(m_workersLock);
        if (workers.empty()) return false;
        worker = workers.front();
        workers.pop_front();
    }
    worker->StopEvent()->Set();
    if (worker->Join(kStopWaitMs)) delete worker;
    return true;
}

size_t CISAPIExtension::WorkerCount() {
    CCritSecLock guard(m_workersLock);
    return workers.size();
}

int CISAPIExtension::StopThreads() {
    std::list<CWorkerThread*> stopping;
    {
        CCritSecLock guard(m_workersLock);
        stopping.swap(workers);
    }
    // Every stop event first, so that the threads end in parallel.
    for (CWorkerThread* worker : stopping)
        if (worker->StopEvent()) worker->StopEvent()->Set();
    if (monitor && monitor->StopEvent()) monitor->StopEvent()->Set();
    for (CWorkerThread* worker : stopping) worker->Join(kStopWaitMs);
    if (monitor) monitor->Join(kStopWaitMs);
    m_stillRunning = DeleteIfEnded(monitor);
    monitor = nullptr;
    for (CWorkerThread* worker : stopping) m_stillRunning += DeleteIfEnded(worker);
    // Page tasks report into the sessions: the application must outlive any still running.
    m_stillRunning += PageTasks::StopAll(kStopWaitMs);
    return 0;
}

void CISAPIExtension::Terminate() {
    StopThreads();
    StopLocalSchedules();
    // Alerts the pages raised last are delivered before the library goes.
    StopLocalAlerts();
    if (app) {
        // Logins waiting for their check go back to the queue, to be answered with the rest.
        if (!app->logins.Stop(std::chrono::milliseconds(kStopWaitMs))) ++m_stillRunning;
        app->queue.RejectAll();
        // Threads that outlived the wait still use the application object.
        if (m_stillRunning == 0) delete app;
        app = nullptr;
    }
}
