// Events and the thread base; see Thread.h.
#include "runtime/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>

void CEvent::Set() {
    std::lock_guard guard(m_lock);
    m_set = true;
    for (Waiter* waiter : m_waiters) {
        std::lock_guard waiterGuard(waiter->lock);
        if (m_wakeOne && waiter->fired) continue;
        waiter->fired = true;
        waiter->cv.notify_all();
        if (m_wakeOne) break;
    }
}

void CEvent::Reset() {
    std::lock_guard guard(m_lock);
    m_set = false;
}

bool CEvent::IsSet() const {
    std::lock_guard guard(m_lock);
    return m_set;
}

bool CEvent::Wait(int timeoutMs) {
    CEvent* self = this;
    return WaitAny(&self, 1, timeoutMs) == 0;
}

void CEvent::AddWaiter(Waiter* waiter) {
    std::lock_guard guard(m_lock);
    m_waiters.push_back(waiter);
}

void CEvent::RemoveWaiter(Waiter* waiter) {
    std::lock_guard guard(m_lock);
    m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), waiter), m_waiters.end());
}

int CEvent::WaitAny(CEvent* const* events, int count, int timeoutMs) {
    // Under load an event is usually set already: answer without registering.
    for (int i = 0; i < count; ++i)
        if (events[i]->IsSet()) return i;
    Waiter waiter;
    // Registering before looking at the states means no Set can slip between the two.
    for (int i = 0; i < count; ++i) events[i]->AddWaiter(&waiter);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int result = -1;
    for (;;) {
        for (int i = 0; i < count && result < 0; ++i)
            if (events[i]->IsSet()) result = i;
        if (result >= 0) break;
        std::unique_lock lock(waiter.lock);
        if (!waiter.cv.wait_until(lock, deadline, [&] { return waiter.fired; })) break;
        waiter.fired = false;
    }
    for (int i = 0; i < count; ++i) events[i]->RemoveWaiter(&waiter);
    return result;
}

CThread::CThread(CISAPIApp* app) : m_app(app) {}

CThread::~CThread() {
    // Owners join before deleting; a thread still running here would use a dead object.
    if (m_thread.joinable()) m_thread.detach();
}

void CThread::SetStopEvent(CEvent* stopEvent) {
    if (stopEvent) {
        m_stopEvent = stopEvent;
        m_ownStopEvent.reset();
    } else {
        m_ownStopEvent = std::make_unique<CEvent>();
        m_stopEvent = m_ownStopEvent.get();
    }
}

void CThread::Start() {
    if (!m_stopEvent) SetStopEvent(nullptr);
    m_finished.Reset();
    try {
        m_thread = std::thread(&CThread::ThreadProc, this);
    } catch (const std::system_error&) {
        m_finished.Set();
    }
}

void CThread::ThreadProc(CThread* self) {
    self->m_threadId = static_cast<uint32_t>(syscall(SYS_gettid));
    try {
        self->Run();
    } catch (...) {
        // Run catches what a job throws; anything left must not take the process down.
    }
    self->m_finished.Set();
}

bool CThread::Join(int timeoutMs) {
    if (!m_thread.joinable()) return true;
    if (!m_finished.Wait(timeoutMs)) return false;
    m_thread.join();
    return true;
}
