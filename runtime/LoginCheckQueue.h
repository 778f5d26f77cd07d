// CLoginCheckQueue: where password checks wait and run. A check costs a core and 64 MiB for a
// moment, so checks run on a few threads of their own, as many as the machine bears, and never on a
// worker: the workers stay with the pages however many logins come at once. The request of a login
// waits here without a worker and goes back to the workers, first in their queue, once its check is
// over; the job that takes it then finds the outcome and finishes the login.
//
// Waiting is short and bounded, and shared out so that no flood keeps a right password waiting:
//  - three lines, served in this order: browsers that logged in as the name before; names that no
//    stranger failed in lately; the rest. Guessing moves a name to the last line, and so does
//    logging in again and again from one client (CAuthenticate decides), so that neither waits
//    ahead of another agent's login;
//  - one check at a time per name, so that one name, however many connections post it (its own
//    browser's mark among them), never holds more than one thread;
//  - a name that no agent has costs no thread: its turn comes in its line as any other's, and it is
//    then answered after as long as a check has lately taken, so that neither the time of the
//    answer nor the order of the lines tells which names exist;
//  - in the last two lines, networks (an IPv4 /24, an IPv6 /48) whose checks failed lately wait
//    behind the others, and while another network waits none runs more than half the checks.
// When a line is full, its most crowded network (in the first line: name) gives up its newest; a
// check that waited its longest is refused ("try again shortly").
//
//   worker:   Submit(ecb, attempt, ...)  -> kWaiting: the job ends without answering the request
//   (a check thread runs it; the request goes back to the workers after the submitting job ended)
//   worker:   TakeOutcome(ecb)  -> the outcome, with the Check object submitted
//   every job: JobEnded(ecb)
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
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

    // The lines, in the order they are served.
    enum class Line { kKnown, kClean, kSuspect };
    // What the order of the checks goes by.
    struct Attempt {
        std::string address;  // the client's
        std::string name;     // the login name's key (one check at a time per key)
        // kKnown: the browser showed its mark for the name; kClean: no stranger failed in the name
        // lately; kSuspect: any other.
        Line line = Line::kSuspect;
        bool noAgent = false;  // no agent has the name: the check is only waited out
    };

    struct Limits {
        int threads = 1;          // checks at once
        size_t mostWaiting = 64;  // checks waiting in each line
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
    // back. body: the request's body when the web server did not hand it over whole (it cannot be
    // read twice), given back by KeptBody. kBusy: no room in the attempt's line; nothing was kept.
    Queued Submit(EXTENSION_CONTROL_BLOCK* ecb, const Attempt& attempt,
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
        Attempt attempt;
        std::string network;
        Clock::time_point since;
        std::string body;
        State state = State::kWaiting;
        bool jobRunning = true;  // the submitting job has not ended yet
        bool ran = false;
        bool right = false;
        // The crowd a full line takes the newest from: the name in the first line, else the
        // network.
        const std::string& Crowd() const {
            return attempt.line == Line::kKnown ? attempt.name : network;
        }
    };
    using Requests = std::unordered_map<EXTENSION_CONTROL_BLOCK*, Request>;
    struct Waiting {
        std::deque<EXTENSION_CONTROL_BLOCK*> order;  // oldest first
        std::map<std::string, size_t> byCrowd;
    };
    // A check taken from its line: what its end must undo and find.
    struct Taken {
        EXTENSION_CONTROL_BLOCK* ecb = nullptr;
        uint64_t serial = 0;
        std::string network, name;
    };

    void StartThreads();
    void Loop();
    // Answers the checks of names that no agent has once they have taken as long as a check.
    void Timer();
    // The next check to take, or null when every waiting one's name has a check running: a known
    // browser's, else the oldest of the first line that holds one meeting the strongest
    // preference any meets: a network with no failed check lately that runs fewer than half
    // the checks, a network with no failed check lately, one that runs fewer than half.
    EXTENSION_CONTROL_BLOCK* Next(Clock::time_point now) const;
    Taken Take(EXTENSION_CONTROL_BLOCK* ecb);
    // The check is over: its name and network are free again and the request goes back.
    void Finished(const Taken& taken, bool right, std::vector<EXTENSION_CONTROL_BLOCK*>& handBack);
    // How long a check has lately taken: one of the last ones, at random, at most the longest
    // wait; none yet: nullopt.
    std::optional<Clock::duration> CheckTime();
    // Notes a failed check of the network, forgetting the oldest notes beyond a bound.
    void NoteFailure(const std::string& network, Clock::time_point now);
    // Takes a waiting request out of its line (not out of m_requests).
    void Unqueue(EXTENSION_CONTROL_BLOCK* ecb, const Request& request);
    // The check is over (run or refused); the request goes back now when its job has ended.
    void Over(Requests::iterator it, std::vector<EXTENSION_CONTROL_BLOCK*>& handBack);
    void HandBack(const std::vector<EXTENSION_CONTROL_BLOCK*>& requests);
    void ExpireLocked(Clock::time_point now, std::vector<EXTENSION_CONTROL_BLOCK*>& handBack);
    // When a line is full: frees one place by refusing the newest of its most crowded crowd,
    // unless the asker's crowd has as many. False: the asker is refused.
    bool MakeRoom(Waiting& line, const std::string& crowd,
                  std::vector<EXTENSION_CONTROL_BLOCK*>& handBack);

    const Limits m_limits;
    const std::function<void(EXTENSION_CONTROL_BLOCK*)> m_handBack;
    std::mutex m_lock;
    std::condition_variable m_wake;       // a check to take, or a name freed
    std::condition_variable m_timerWake;  // an earlier answer due
    std::vector<std::thread> m_threads;   // started at the first submission, the timer last
    int m_looping = 0;                    // threads that have not left their loop
    std::condition_variable m_ended;
    bool m_stopping = false;
    uint64_t m_serial = 0;
    Requests m_requests;
    std::array<Waiting, 3> m_lines;                               // by Line
    std::map<std::string, int> m_running;                         // checks running, by network
    std::map<std::string, int> m_namesRunning;                    // checks running, by name
    std::multimap<Clock::time_point, Taken> m_answerDue;          // names no agent has, by due time
    std::unordered_map<std::string, Clock::time_point> m_failed;  // a network's last failed check
    std::array<Clock::duration, 16> m_checkTimes{};  // the last checks' times, round robin
    size_t m_checksTimed = 0;
    std::minstd_rand m_draw{std::random_device{}()};  // picks one of them
};
