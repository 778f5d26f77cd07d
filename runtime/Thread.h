// CThread: the base of every long-running thread (workers, monitor, page tasks), and CEvent,
// the manual-reset event these threads wait on, alone or several at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CISAPIApp;

// A mutex for very short critical sections that many threads touch per request (the request
// queue, event waiter lists): a contender first spins briefly, since putting a thread to sleep
// and waking it costs far more than the section it waits for.
class CAdaptiveMutex {
public:
    void lock() {
        for (int i = 0; i < kSpins; ++i) {
            if (m_mutex.try_lock()) return;
            Pause();
        }
        m_mutex.lock();
    }
    bool try_lock() { return m_mutex.try_lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    static constexpr int kSpins = 100;
    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    std::mutex m_mutex;
};

// A manual-reset event: stays signalled until reset, wakes every waiter.
class CEvent {
public:
    // wakeOne: a Set wakes one waiter that has not been woken yet instead of all of them,
    // for events that stand for work only one waiter can take (the request queue).
    explicit CEvent(bool initiallySet = false, bool wakeOne = false)
        : m_set(initiallySet), m_wakeOne(wakeOne) {}
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was (or became) signalled within the time-out.
    bool Wait(int timeoutMs);

    // Index of the first signalled event (in the given order), or -1 after the time-out.
    static int WaitAny(CEvent* const* events, int count, int timeoutMs);

private:
    struct Waiter {
        // 0 idle, 1 woken, 2 asleep on this word (a futex).
        std::atomic<uint32_t> state{0};
        // When its thread last woke to a signal (a global count): the higher, the warmer.
        uint64_t warmth = 0;
    };
    void AddWaiter(Waiter* waiter);
    void RemoveWaiter(Waiter* waiter);
    bool TakeSpinner();
    // WaitAny but for noting the wake in the thread's warmth.
    static int Listen(CEvent* const* events, int count, int timeoutMs);
    static int Spin(CEvent* const* events, int count);
    static void PassOn(CEvent* const* events, int count, int result);

    CAdaptiveMutex m_lock;
    std::atomic<bool> m_set;
    bool m_wakeOne;
    // Waiters of a wake-one event that spin before they sleep; a Set takes one of them
    // instead of waking a sleeper.
    std::atomic<int> m_spinners{0};
    std::vector<Waiter*> m_waiters;
};

class CThread {
public:
    explicit CThread(CISAPIApp* app);
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // nullptr asks for a new event of this thread's own; any other event is used, not owned
    // (page tasks share the stop event of the worker that started them).
    void SetStopEvent(CEvent* stopEvent);
    // Starts Run on a new thread. A thread that cannot be created leaves the object idle.
    void Start();
    virtual unsigned Run() = 0;

    // Waits up to timeoutMs for Run to return. True when the thread has ended and was joined;
    // false when it still runs (the object must then not be destroyed).
    bool Join(int timeoutMs);
    bool Started() const { return m_thread.joinable(); }

    CEvent* StopEvent() const { return m_stopEvent; }
    CEvent& WakeEvent() { return m_wakeEvent; }
    uint32_t ThreadId() const { return m_threadId; }

protected:
    uint32_t m_threadId = 0;
    CISAPIApp* m_app;
    std::thread m_thread;
    CEvent* m_stopEvent = nullptr;
    std::unique_ptr<CEvent> m_ownStopEvent;
    CEvent m_wakeEvent;
    CEvent m_finished;  // set when Run has returned

private:
    static void ThreadProc(CThread* self);
};
