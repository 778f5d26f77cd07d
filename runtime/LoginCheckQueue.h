// CLoginCheckQueue: where password checks wait and run. A check costs a core and 64 MiB for a
// moment, so checks run on a few threads of their own, as many as the machine bears, and never on a
// worker: the workers stay with the pages however many logins come at once. The request of a login
// waits here without a worker and goes back to the workers, first in their queue, once its check is
// over; the job that takes it then finds the outcome and finishes the login.
//
// Waiting is short and bounded, and shared out by the client's network (an IPv4 /24, an IPv6 /48):
// browsers that logged in as the name before go first; then the others in the order they came,
// those of networks whose checks failed lately behind those of networks whose did not, and while
// another network waits none runs more than half the checks at once. A network guessing names or
// passwords thus never keeps an agent's right password waiting behind its guesses, however many
// it sends, nor takes every check. When the queue is full, the network with the most waiting gives
// up its newest; a check that waited its longest is refused ("try again shortly").
//
//   worker:   Submit(ecb, ...)  -> kWaiting: the job ends without answering the request
//   (check thread runs it; the request goes back to the workers after the submitting job ended)
//   worker:   TakeOutcome(ecb)  -> the outcome, with the Check object submitted
//   every job: JobEnded(ecb)
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

struct EXTENSION_CONTROL_BLOCK;

class CLoginCheckQueue {
public:
    using Clock = std::chrono::steady_clock;

    // One password check, with what the submitting job found out before it (the agent's row, the
    // name typed); the job that finishes the login gets the same object back.
    class Check {
    public:
        virtual ~Check() = default;
        // True when the password is right. Runs on a check thread (no worker, no connection of a
        // worker's) and throws nothing.
        virtual bool Run() = 0;
    };
    struct Outcome {
        std::shared_ptr<Check> check;
        bool ran = false;  // false: refused without a check (it waited its longest, or shutdown)
        bool right = false;
    };

    struct Limits {
        int threads = 1;          // checks at once
        size_t mostWaiting = 64;  // checks waiting, for known browsers and for the others each
        Clock::duration longestWait = std::chrono::seconds(5);
    };
    // Half the cores (the pages want the rest), no more than a sixteenth of the memory holds.
    static Limits ForThisMachine();
    // The network a client's checks are judged by: an IPv4 /24, an IPv6 /48 (one site).
    static std::string NetworkKey(std::string_view address);

    // handBack gives a request whose check is over back to the workers; it must not refuse it.
    CLoginCheckQueue(const Limits& limits, std::function<void(EXTENSION_CONTROL_BLOCK*)> handBack);
    ~CLoginCheckQueue();
    CLoginCheckQueue(const CLoginCheckQueue&) = delete;
    CLoginCheckQueue& operator=(const CLoginCheckQueue&) = delete;

    enum class Queued { kWaiting, kBusy };
    // Takes the check of a login over; on kWaiting the request is the queue's until it is handed
    // back. known: the browser showed its mark for the name. body: the request's body when the web
    // server did not hand it over whole (it cannot be read twice), given back by KeptBody.
    // kBusy: no room for the client's network; nothing was kept.
    Queued Submit(EXTENSION_CONTROL_BLOCK* ecb, std::string_view address, bool known,
                  std::shared_ptr<Check> check, std::string body = {});
    // The outcome of a handed-back request, once; nullopt for any other request.
    std::optional<Outcome> TakeOutcome(EXTENSION_CONTROL_BLOCK* ecb);
    // The body kept for a handed-back request, or null; valid until its job ends.
    const std::string* KeptBody(EXTENSION_CONTROL_BLOCK* ecb);
    // A job that fails after it submitted answers the request itself: the check is dropped.
    // True when the job had submitted one.
    bool Withdraw(EXTENSION_CONTROL_BLOCK* ecb);
    // The end of every job. A request the job submitted may be handed back from now on (never
    // before, so that no two workers hold it); what was kept for a handed-back one is dropped.
    void JobEnded(EXTENSION_CONTROL_BLOCK* ecb);
    // Refuses the checks that waited their longest; about once a second, so that they are
    // answered even while every check thread is held up (a mail server that does not answer).
    void ExpireWaiting(Clock::time_point now = Clock::now());
    // Lets the running checks end, waiting up to `wait` for the threads; every waiting check is
    // refused. Further submissions are busy. False when a thread still runs a check (a mail server
    // that does not answer): the queue must then be left alive, as the thread still uses it.
    bool Stop(std::chrono::milliseconds wait = std::chrono::milliseconds::max());

    // Whole seconds a refused login should wait before it tries again.
    int RetrySeconds() const;

private:
    enum class State { kWaiting, kRunning, kOver };
    struct Request {
        uint64_t serial = 0;  // a control block is reused by the next request of its connection
        std::shared_ptr<Check> check;
        bool known = false;
        std::string network;
        Clock::time_point since;
        std::string body;
        State state = State::kWaiting;
        bool jobRunning = true;  // the submitting job has not ended yet
        bool ran = false;
        bool right = false;
    };
    using Requests = std::unordered_map<EXTENSION_CONTROL_BLOCK*, Request>;

    void Loop();
    // The next check to run: a known browser's, else a stranger's of a network with no failed
    // check lately, else any stranger's; of those the oldest whose network runs fewer than half
    // the checks, else the oldest.
    EXTENSION_CONTROL_BLOCK* Next(Clock::time_point now);
    // Notes a failed check of the network, forgetting the oldest notes beyond a bound.
    void NoteFailure(const std::string& network, Clock::time_point now);
    bool AnyWaiting() const;
    // Takes a waiting request out of the lines (not out of m_requests).
    void Unqueue(EXTENSION_CONTROL_BLOCK* ecb, const Request& request);
    // The check is over (run or refused); the request goes back now when its job has ended.
    void Over(Requests::iterator it, std::vector<EXTENSION_CONTROL_BLOCK*>& handBack);
    void HandBack(const std::vector<EXTENSION_CONTROL_BLOCK*>& requests);
    void ExpireLocked(Clock::time_point now, std::vector<EXTENSION_CONTROL_BLOCK*>& handBack);
    // When strangers' places are full: frees one by refusing the newest of the network with the
    // most waiting, unless the asking network has as many. False: the asker is refused.
    bool MakeRoom(const std::string& network, std::vector<EXTENSION_CONTROL_BLOCK*>& handBack);

    const Limits m_limits;
    const std::function<void(EXTENSION_CONTROL_BLOCK*)> m_handBack;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<std::thread> m_threads;  // started at the first submission
    int m_looping = 0;                   // threads that have not left their loop
    std::condition_variable m_ended;
    bool m_stopping = false;
    uint64_t m_serial = 0;
    Requests m_requests;
    std::deque<EXTENSION_CONTROL_BLOCK*> m_known;      // oldest first
    std::deque<EXTENSION_CONTROL_BLOCK*> m_strangers;  // oldest first
    std::map<std::string, size_t> m_waiting;           // strangers' checks waiting, by network
    std::map<std::string, int> m_running;              // strangers' checks running, by network
    std::unordered_map<std::string, Clock::time_point> m_failed;  // a network's last failed check
};
