// The login check queue on its own: the order checks run in (known browsers first, then names
// nobody failed in, then the rest; in each line as they came, networks that failed lately behind
// the rest, none taking every thread; one check at a time per name), names no agent has answered
// without a thread, a full line giving way to its most crowded network, refusals of checks that
// waited their longest or outlived the queue, and the hand-back of a request only once the job that
// submitted it has ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Isapi.h"
#include "runtime/LoginCheckQueue.h"

namespace {

using Queued = CLoginCheckQueue::Queued;
using Line = CLoginCheckQueue::Line;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Records the requests handed back and the order the checks ran in; every check waits for its
// gate (the bench's, unless given one of its own), so that a test lines checks up behind the first
// before any of them runs.
struct Bench {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> ran;
    size_t started = 0;
    std::vector<EXTENSION_CONTROL_BLOCK*> handedBack;
    std::map<EXTENSION_CONTROL_BLOCK*, CLoginCheckQueue::Clock::time_point> handedAt;
    std::map<std::string, int> running, mostRunning;  // by login name
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::deque<EXTENSION_CONTROL_BLOCK> blocks;  // a deque keeps their addresses as it grows
    std::map<EXTENSION_CONTROL_BLOCK*, std::string> names;

    // A check named "name" or "name#n": the login name is the part before '#'.
    static std::string LoginName(const std::string& name) { return name.substr(0, name.find('#')); }
    struct Check : CLoginCheckQueue::Check {
        Bench* bench;
        std::string name;
        bool right;
        std::shared_future<void> gate;
        Check(Bench* b, std::string n, bool r, std::shared_future<void> g = {})
            : bench(b), name(std::move(n)), right(r), gate(g.valid() ? g : b->opened) {}
        bool Run() override {
            {
                std::lock_guard hold(bench->lock);
                ++bench->started;
                int& now = ++bench->running[LoginName(name)];
                bench->mostRunning[LoginName(name)] =
                    std::max(bench->mostRunning[LoginName(name)], now);
                bench->changed.notify_all();
            }
            gate.wait();
            std::lock_guard hold(bench->lock);
            --bench->running[LoginName(name)];
            bench->ran.push_back(name);
            bench->changed.notify_all();
            return right;
        }
    };

    std::unique_ptr<CLoginCheckQueue> Queue(int threads, size_t mostWaiting,
                                            CLoginCheckQueue::Clock::duration longestWait) {
        return std::make_unique<CLoginCheckQueue>(
            CLoginCheckQueue::Limits{threads, mostWaiting, longestWait},
            [this](EXTENSION_CONTROL_BLOCK* ecb) {
                std::lock_guard hold(lock);
                handedBack.push_back(ecb);
                handedAt[ecb] = CLoginCheckQueue::Clock::now();
                changed.notify_all();
            });
    }
    // Submits a check named `name` from `address` for a job that ends at once.
    Queued Submit(CLoginCheckQueue& queue, const std::string& name, const std::string& address,
                  Line line = Line::kClean, bool right = false, std::shared_future<void> gate = {},
                  bool noAgent = false) {
        EXTENSION_CONTROL_BLOCK* ecb = &blocks.emplace_back();
        names[ecb] = name;
        const Queued queued = queue.Submit(ecb, {address, LoginName(name), line, noAgent},
                                           std::make_shared<Check>(this, name, right, gate));
        queue.JobEnded(ecb);
        return queued;
    }
    // The one thread runs `name`'s check, which holds it until the gate opens; then a1 to aN of
    // network A (10.0.0.0/24) line up.
    void OccupyThenLineUpA(CLoginCheckQueue& queue, const std::string& name,
                           const std::string& address, int count) {
        EXPECT_EQ(Submit(queue, name, address), Queued::kWaiting);
        WaitForStarts(1);
        for (int i = 1; i <= count; ++i)
            EXPECT_EQ(Submit(queue, "a" + std::to_string(i), "10.0.0." + std::to_string(i + 1)),
                      Queued::kWaiting);
    }
    EXTENSION_CONTROL_BLOCK* Ecb(const std::string& name) {
        for (const auto& [ecb, n] : names)
            if (n == name) return ecb;
        return nullptr;
    }
    void WaitFor(size_t handed) {
        std::unique_lock hold(lock);
        ASSERT_TRUE(
            changed.wait_for(hold, seconds(30), [&] { return handedBack.size() >= handed; }))
            << handedBack.size() << " handed back; ran " << testing::PrintToString(ran);
    }
    void WaitForRuns(size_t runs) {
        std::unique_lock hold(lock);
        ASSERT_TRUE(changed.wait_for(hold, seconds(30), [&] { return ran.size() >= runs; }));
    }
    void WaitForStarts(size_t starts) {
        std::unique_lock hold(lock);
        ASSERT_TRUE(changed.wait_for(hold, seconds(30), [&] { return started >= starts; }));
    }
    // The names of the requests handed back whose check was refused, in the order handed back.
    std::vector<std::string> Refused(CLoginCheckQueue& queue) {
        std::vector<std::string> refused;
        std::lock_guard hold(lock);
        for (EXTENSION_CONTROL_BLOCK* ecb : handedBack) {
            const auto outcome = queue.TakeOutcome(ecb);
            if (outcome && !outcome->ran) refused.push_back(names[ecb]);
        }
        return refused;
    }
};

TEST(LoginCheckQueue, KnownBrowsersFirstThenCleanNamesThenTheRest) {
    Bench bench;
    auto queue = bench.Queue(1, 64, seconds(60));
    // Network A guesses: its first check, running, fails.
    bench.OccupyThenLineUpA(*queue, "a0", "10.0.0.1", 3);
    // b1's name was failed in lately: it waits behind every name nobody failed in.
    EXPECT_EQ(bench.Submit(*queue, "b1", "10.0.1.1", Line::kSuspect, true), Queued::kWaiting);
    // C is one IPv6 site (/48): when c1 fails, c2 is a failing network's too.
    EXPECT_EQ(bench.Submit(*queue, "c1", "2001:db8:1:2::1"), Queued::kWaiting);
    EXPECT_EQ(bench.Submit(*queue, "c2", "2001:db8:1:ffff::9", Line::kClean, true),
              Queued::kWaiting);
    EXPECT_EQ(bench.Submit(*queue, "k1", "10.0.0.9", Line::kKnown, true), Queued::kWaiting);
    bench.gate.set_value();
    bench.WaitFor(8);
    EXPECT_EQ(bench.ran,
              (std::vector<std::string>{"a0", "k1", "c1", "a1", "a2", "a3", "c2", "b1"}));
    for (const auto& [name, right] :
         {std::pair{"k1", true}, std::pair{"b1", true}, std::pair{"a2", false}}) {
        const auto outcome = queue->TakeOutcome(bench.Ecb(name));
        ASSERT_TRUE(outcome) << name;
        EXPECT_TRUE(outcome->ran) << name;
        EXPECT_EQ(outcome->right, right) << name;
        EXPECT_EQ(static_cast<Bench::Check&>(*outcome->check).name, name);
    }
}

// Two threads, one held by network A: while B waits, A gets no second one, though it came first.
TEST(LoginCheckQueue, NoNetworkTakesEveryThreadWhileAnotherWaits) {
    Bench bench;
    auto queue = bench.Queue(2, 64, seconds(60));
    std::promise<void> first, second;
    EXPECT_EQ(
        bench.Submit(*queue, "a1", "10.0.0.1", Line::kClean, true, first.get_future().share()),
        Queued::kWaiting);
    bench.WaitForStarts(1);
    EXPECT_EQ(
        bench.Submit(*queue, "c1", "10.0.2.1", Line::kClean, true, second.get_future().share()),
        Queued::kWaiting);
    bench.WaitForStarts(2);
    for (const char* name : {"a2", "a3"})
        EXPECT_EQ(bench.Submit(*queue, name, "10.0.0.7", Line::kClean, true), Queued::kWaiting);
    EXPECT_EQ(bench.Submit(*queue, "b1", "10.0.1.1", Line::kClean, true), Queued::kWaiting);
    bench.gate.set_value();
    second.set_value();
    bench.WaitForRuns(4);
    first.set_value();
    bench.WaitFor(5);
    EXPECT_EQ(bench.ran, (std::vector<std::string>{"c1", "b1", "a2", "a3", "a1"}));
}

// One name on many connections, its browser's mark on each, holds one thread at the most: the
// other thread goes to the next name, in whichever line it waits.
TEST(LoginCheckQueue, OneCheckAtATimePerName) {
    Bench bench;
    auto queue = bench.Queue(2, 64, seconds(60));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(
            bench.Submit(*queue, "flooder#" + std::to_string(i), "10.0.0.1", Line::kKnown, true),
            Queued::kWaiting);
    EXPECT_EQ(bench.Submit(*queue, "agent", "10.0.1.1", Line::kSuspect, true), Queued::kWaiting);
    bench.WaitForStarts(2);
    {
        std::lock_guard hold(bench.lock);
        EXPECT_EQ(bench.running["flooder"], 1);
        EXPECT_EQ(bench.running["agent"], 1);
    }
    bench.gate.set_value();
    bench.WaitFor(5);
    EXPECT_EQ(bench.mostRunning["flooder"], 1);
}

// A name no agent has is answered as a failure after as long as a check has lately taken, in its
// turn, without a thread: the only thread meanwhile runs an agent's check. Before any check has
// run, such a name's check runs (a password made for nothing), so that its time is known.
TEST(LoginCheckQueue, NamesNoAgentHasCostNoThread) {
    Bench bench;
    auto queue = bench.Queue(1, 64, seconds(60));
    std::promise<void> timed;
    EXPECT_EQ(bench.Submit(*queue, "nobody0", "10.0.0.1", Line::kClean, false,
                           timed.get_future().share(), true),
              Queued::kWaiting);
    bench.WaitForStarts(1);
    std::this_thread::sleep_for(milliseconds(300));
    timed.set_value();
    bench.WaitFor(1);

    std::promise<void> agent;
    const auto submitted = CLoginCheckQueue::Clock::now();
    // Each from a network of its own, so that both come before the agent's check.
    for (const auto& [name, address] : {std::pair{"nobody1", "10.0.2.1"}, {"nobody2", "10.0.3.1"}})
        EXPECT_EQ(bench.Submit(*queue, name, address, Line::kClean, true, {}, true),
                  Queued::kWaiting);
    EXPECT_EQ(
        bench.Submit(*queue, "agent", "10.0.1.1", Line::kClean, true, agent.get_future().share()),
        Queued::kWaiting);
    bench.WaitFor(3);  // both answered while the agent's check holds the thread
    {
        std::lock_guard hold(bench.lock);
        EXPECT_EQ(bench.running["agent"], 1);
    }
    agent.set_value();
    bench.WaitFor(4);
    EXPECT_EQ(bench.ran, (std::vector<std::string>{"nobody0", "agent"}));
    for (const char* name : {"nobody1", "nobody2"}) {
        const auto outcome = queue->TakeOutcome(bench.Ecb(name));
        ASSERT_TRUE(outcome) << name;
        EXPECT_TRUE(outcome->ran && !outcome->right) << name;
        EXPECT_GE(bench.handedAt[bench.Ecb(name)] - submitted, milliseconds(300)) << name;
    }
}

// A full line refuses the newest of its most crowded network (in the known browsers' line: name),
// not the newcomer from one with fewer; a check that waited its longest, or that waits when the
// queue stops, is refused without running, and nothing is submitted to a stopped queue.
TEST(LoginCheckQueue, RefusesTheCrowdedTheLongWaitingAndAtStop) {
    Bench bench;
    auto queue = bench.Queue(1, 4, seconds(5));
    bench.OccupyThenLineUpA(*queue, "running", "192.0.2.1", 4);
    EXPECT_EQ(bench.Submit(*queue, "b1", "10.0.1.1"), Queued::kWaiting);  // a4 gives way
    EXPECT_EQ(bench.Submit(*queue, "a5", "10.0.0.6"), Queued::kBusy);     // A has 3, B 1
    EXPECT_EQ(bench.Submit(*queue, "b2", "10.0.1.2"), Queued::kWaiting);  // a3 gives way
    EXPECT_EQ(bench.Submit(*queue, "b3", "10.0.1.3"), Queued::kBusy);     // 2 and 2
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(bench.Submit(*queue, "k#" + std::to_string(i), "10.0.2.1", Line::kKnown),
                  Queued::kWaiting);
    EXPECT_EQ(bench.Submit(*queue, "j", "10.0.2.1", Line::kKnown), Queued::kWaiting);  // k#4 goes
    bench.WaitFor(3);
    EXPECT_EQ(bench.Refused(*queue), (std::vector<std::string>{"a4", "a3", "k#4"}));

    queue->ExpireWaiting(CLoginCheckQueue::Clock::now() + seconds(6));
    bench.WaitFor(11);
    EXPECT_EQ(bench.Refused(*queue),
              (std::vector<std::string>{"k#1", "k#2", "k#3", "j", "a1", "a2", "b1", "b2"}));

    // Stopping lets the running check end; what waits then is refused. Until the stop takes
    // hold, each newcomer from a network of its own is let in.
    EXPECT_EQ(bench.Submit(*queue, "k1", "10.0.0.1", Line::kKnown), Queued::kWaiting);
    std::thread stopper([&] { queue->Stop(); });
    int late = 0;
    while (bench.Submit(*queue, "late" + std::to_string(late),
                        "10.1." + std::to_string(late) + ".1") == Queued::kWaiting)
        ++late;
    bench.gate.set_value();
    stopper.join();
    EXPECT_EQ(bench.ran, std::vector<std::string>{"running"});
    const std::vector<std::string> refused = bench.Refused(*queue);
    EXPECT_EQ(refused.size(), bench.handedBack.size() - 12) << "all but the running check";
    EXPECT_NE(std::find(refused.begin(), refused.end(), "k1"), refused.end());
}

// The request goes back to the workers once its check is over and the job that submitted it has
// ended, never while that job still holds it; its outcome is taken once, its kept body lasts
// until the job that took it up again ends, and a withdrawn check never goes back.
TEST(LoginCheckQueue, ARequestGoesBackOnceItsJobEndedAndOnlyOnce) {
    Bench bench;
    bench.gate.set_value();
    auto queue = bench.Queue(1, 64, seconds(60));
    EXTENSION_CONTROL_BLOCK* ecb = &bench.blocks.emplace_back();
    const CLoginCheckQueue::Attempt attempt{"10.0.0.1", "first", Line::kClean, false};
    EXPECT_EQ(
        queue->Submit(ecb, attempt, std::make_shared<Bench::Check>(&bench, "first", true), "kept"),
        Queued::kWaiting);
    bench.WaitForRuns(1);
    EXPECT_TRUE(bench.handedBack.empty());
    EXPECT_FALSE(queue->TakeOutcome(ecb));
    EXPECT_EQ(queue->KeptBody(ecb), nullptr);
    queue->JobEnded(ecb);
    bench.WaitFor(1);
    ASSERT_NE(queue->KeptBody(ecb), nullptr);
    EXPECT_EQ(*queue->KeptBody(ecb), "kept");
    const auto outcome = queue->TakeOutcome(ecb);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->ran && outcome->right);
    EXPECT_FALSE(queue->TakeOutcome(ecb));
    EXPECT_FALSE(queue->Withdraw(ecb));  // a failure of the second job is its own to answer
    queue->JobEnded(ecb);
    EXPECT_EQ(queue->KeptBody(ecb), nullptr);

    // Withdrawn by a job that failed after submitting: the check's outcome is dropped.
    EXPECT_EQ(queue->Submit(ecb, attempt, std::make_shared<Bench::Check>(&bench, "second", true)),
              Queued::kWaiting);
    EXPECT_TRUE(queue->Withdraw(ecb));
    queue->JobEnded(ecb);
    queue->Stop();
    EXPECT_EQ(bench.handedBack.size(), 1u);
    EXPECT_FALSE(queue->TakeOutcome(ecb));
}

}  // namespace
