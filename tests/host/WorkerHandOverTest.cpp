// The hand-over of requests from the host's threads to the workers: waiting workers spin a
// little before they sleep, and a request must never be left to a worker that is busy.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Isapi.h"
#include "runtime/RequestQueue.h"
#include "runtime/Thread.h"

namespace {

// Jobs that only finish once all of a round's jobs run at the same time: when a request is
// left queued behind a busy worker (instead of waking an idle one) the round misses its time.
class Round {
public:
    explicit Round(int size) : m_size(size) {}
    void Join() {
        std::unique_lock lock(m_lock);
        ++m_arrived;
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(500),
                                [this] { return m_arrived >= m_size; }))
            m_missed = true;
        ++m_left;
        m_changed.notify_all();
    }
    // True when every job of the round ran alongside the others.
    bool WaitEnd() {
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_left >= m_size; });
        return m_left >= m_size && !m_missed;
    }

private:
    const int m_size;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_arrived = 0, m_left = 0;
    bool m_missed = false;
};

}  // namespace

TEST(WorkerHandOver, EveryQueuedRequestReachesAnIdleWorkerAtOnce) {
    constexpr int kWorkers = 4;
    CRequestQueue queue;
    CEvent stop;
    std::atomic<Round*> round{nullptr};
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.emplace_back([&] {
            CEvent* waitSet[] = {&stop, &queue.readyEvent};
            while (CEvent::WaitAny(waitSet, 2, 1000) != 0) {
                EXTENSION_CONTROL_BLOCK* ecb = nullptr;
                if (queue.Pop(&ecb) == 0) round.load()->Join();
            }
        });

    EXTENSION_CONTROL_BLOCK blocks[kWorkers] = {};
    // Kept until the workers end: the last job of a round may still be leaving it.
    std::vector<std::unique_ptr<Round>> rounds;
    int missed = 0;
    // Alternate between workers that are still spinning and workers that went to sleep.
    for (int r = 0; r < 60; ++r) {
        rounds.push_back(std::make_unique<Round>(kWorkers));
        round = rounds.back().get();
        for (auto& block : blocks) ASSERT_EQ(queue.Push(&block), 0);
        missed += !rounds.back()->WaitEnd();
        if (r % 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop.Set();
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(queue.Count(), 0u);
}

// A lone stream of requests stays with the worker that took the last one, though idle workers
// listen again after each time-out: hopping would give each request a cold worker.
TEST(WorkerHandOver, ALoneStreamStaysWithTheWorkerThatLastWorked) {
    CRequestQueue queue;
    CEvent stop;
    std::atomic<int> taker{-1};
    std::vector<std::thread> workers;
    for (int id = 0; id < 3; ++id)
        workers.emplace_back([&, id] {
            CEvent* waitSet[] = {&stop, &queue.readyEvent};
            while (CEvent::WaitAny(waitSet, 2, 40) != 0) {
                EXTENSION_CONTROL_BLOCK* ecb = nullptr;
                if (queue.Pop(&ecb) == 0) taker = id;
            }
        });
    EXTENSION_CONTROL_BLOCK block{};
    int last = -1, hops = 0;
    // Each request after every idle worker's time-out came round at least once.
    for (int r = 0; r < 20; ++r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(queue.Push(&block), 0);
        for (int i = 0; i < 500 && taker < 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int now = taker.exchange(-1);
        ASSERT_GE(now, 0);
        hops += last >= 0 && now != last;
        last = now;
    }
    stop.Set();
    for (auto& worker : workers) worker.join();
    // A time-out that ends just as a request comes may still take it, now and then.
    EXPECT_LE(hops, 4) << hops;
}
