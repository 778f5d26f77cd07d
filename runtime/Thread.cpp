// Events and the thread base; see Thread.h.
#include "runtime/Thread.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

namespace {

// How long, and how many at once, waiters of a wake-one event spin before they sleep. Under
// load the next request comes within microseconds, and a sleeping worker costs a system call
// to wake and a context switch on each side. Spinners yield now and then, so that on a busy
// machine they give way to the threads with work.
constexpr auto kSpinTime = std::chrono::microseconds(200);
constexpr int kMaxSpinners = 4;
constexpr unsigned kSpinsPerLook = 64;  // pauses between looks at the clock (and yields)

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

uint32_t* Word(std::atomic<uint32_t>& state) {
    return reinterpret_cast<uint32_t*>(&state);
}

// Sleeps while *word is still `expected`, at most `timeout`; wakes early or spuriously too.
void FutexWait(std::atomic<uint32_t>& word, uint32_t expected, std::chrono::nanoseconds timeout) {
    timespec relative{static_cast<time_t>(timeout.count() / 1000000000),
                      static_cast<long>(timeout.count() % 1000000000)};
    syscall(SYS_futex, Word(word), FUTEX_WAIT_PRIVATE, expected, &relative, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, Word(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Marks a waiter woken; true when it had not been woken yet.
bool Fire(std::atomic<uint32_t>& state) {
    const uint32_t old = state.exchange(1);
    if (old == 2) FutexWake(state);
    return old != 1;
}

// Wakes to a signal are numbered, and each thread keeps the number of its latest: a waiter that
// only timed out and listens again keeps its place behind those that worked since. Ordering by
// registration instead would let every idle worker's one-second time-out make it the first to
// be woken, and a lone stream of requests would wander over all the workers, each with cold
// caches and a database session that has not yet run the page's statements.
std::atomic<uint64_t> g_wakes{0};
thread_local uint64_t t_warmth = 0;
// Only a thread that comes from work spins: one that listens again after a time-out has been
// idle a while, and spinning would only let it take the next request from a warmer one.
thread_local bool t_fromWork = false;

}  // namespace

void CEvent::Set() {
    m_set.store(true);
    if (m_wakeOne && TakeSpinner()) return;
    // m_lock keeps every listed waiter alive: a waiter unregisters under it before it goes.
    std::lock_guard guard(m_lock);
    // The warmest waiter first (the list is kept in order of warmth).
    for (auto waiter = m_waiters.rbegin(); waiter != m_waiters.rend(); ++waiter)
        if (Fire((*waiter)->state) && m_wakeOne) break;
}

// A waiter still spinning sees m_set on its own; taking its count stands for waking it.
bool CEvent::TakeSpinner() {
    int spinners = m_spinners.load();
    while (spinners > 0)
        if (m_spinners.compare_exchange_weak(spinners, spinners - 1)) return true;
    return false;
}

void CEvent::Reset() {
    // No waiter list to touch, so no lock: a Reset racing a Set ends either way, as it would
    // under the lock.
    m_set.store(false);
}

bool CEvent::IsSet() const {
    // Set writes m_set before it looks at the waiters, and waiters register before they look
    // here: a waiter is either found by the Set or sees the event set.
    return m_set.load();
}

bool CEvent::Wait(int timeoutMs) {
    CEvent* self = this;
    return WaitAny(&self, 1, timeoutMs) == 0;
}

void CEvent::AddWaiter(Waiter* waiter) {
    std::lock_guard guard(m_lock);
    const auto place =
        std::upper_bound(m_waiters.begin(), m_waiters.end(), waiter,
                         [](const Waiter* a, const Waiter* b) { return a->warmth < b->warmth; });
    m_waiters.insert(place, waiter);
}

void CEvent::RemoveWaiter(Waiter* waiter) {
    std::lock_guard guard(m_lock);
    m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), waiter), m_waiters.end());
}

int CEvent::Spin(CEvent* const* events, int count) {
    CEvent* shared = nullptr;
    for (int i = 0; i < count; ++i)
        if (events[i]->m_wakeOne) shared = events[i];
    if (!shared) return -1;
    int spinners = shared->m_spinners.load();
    do {
        if (spinners >= kMaxSpinners) return -1;
    } while (!shared->m_spinners.compare_exchange_weak(spinners, spinners + 1));

    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    int result = -1;
    for (unsigned n = 1; result < 0; ++n) {
        for (int i = 0; i < count && result < 0; ++i)
            if (events[i]->IsSet()) result = i;
        if (result >= 0) break;
        if (n % kSpinsPerLook == 0) {
            if (std::chrono::steady_clock::now() >= until) break;
            std::this_thread::yield();
        }
        Pause();
    }
    // A spinner finding no count left was taken by a Set: that signal is its to handle. With
    // no result the caller's register-then-look still sees it.
    if (!shared->TakeSpinner()) PassOn(events, count, result);
    return result;
}

// A waiter that took a wake-one signal but ends on another event (stop, wake) hands the
// signal on, or the request behind it would wait for some worker's time-out.
void CEvent::PassOn(CEvent* const* events, int count, int result) {
    if (result < 0) return;
    for (int i = 0; i < count; ++i)
        if (i != result && events[i]->m_wakeOne && events[i]->IsSet()) events[i]->Set();
}

int CEvent::WaitAny(CEvent* const* events, int count, int timeoutMs) {
    const int result = Listen(events, count, timeoutMs);
    t_fromWork = result >= 0;
    if (t_fromWork) t_warmth = ++g_wakes;
    return result;
}

int CEvent::Listen(CEvent* const* events, int count, int timeoutMs) {
    // Under load an event is usually set already: answer without registering.
    for (int i = 0; i < count; ++i)
        if (events[i]->IsSet()) return i;
    const int spun = t_fromWork ? Spin(events, count) : -1;
    if (spun >= 0) return spun;
    Waiter waiter;
    waiter.warmth = t_warmth;
    // Registering before looking at the states means no Set can slip between the two.
    for (int i = 0; i < count; ++i) events[i]->AddWaiter(&waiter);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int result = -1;
    for (;;) {
        for (int i = 0; i < count && result < 0; ++i)
            if (events[i]->IsSet()) result = i;
        if (result >= 0) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        uint32_t state = waiter.state.load();
        if (state == 1) {
            // Woken, but the work was gone when we looked: listen again. The look after this
            // store sees any Set that finds the waiter idle. A woken waiter that found its event
            // set keeps state 1 until it unregisters, so that further wake-one signals pass it
            // by for waiters that still sleep.
            waiter.state.store(0);
            continue;
        }
        if (state == 0 && !waiter.state.compare_exchange_strong(state, 2)) continue;
        FutexWait(waiter.state, 2, deadline - now);
    }
    for (int i = 0; i < count; ++i) events[i]->RemoveWaiter(&waiter);
    if (waiter.state.load() == 1) PassOn(events, count, result);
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
