// The lines of waiting password checks, the order they run in, and the threads that run them.
#include "runtime/LoginCheckQueue.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <span>
#include <system_error>

#include "foundation/StringFns.h"

namespace {

// Runs password checks on a few threads of its own. Submit puts a request in one of three lines; a
// Loop thread chooses one with Next, takes it out with Take, runs it unlocked and reports to
// Finished, while Timer ends the checks that are only waited out. A request goes back once its
// check is over and its submitting job has called JobEnded, whichever comes second. One mutex
// guards the shared state, so the methods gather requests in a list and call HandBack after
// unlocking.
constexpr uint64_t kCheckMemory = 64ull << 20;
constexpr int kMostThreads = 16;
// A network counts as failing this long after its last failed check, as the throttle remembers
// failures; no more networks than this are remembered (beyond, the oldest are forgotten).
constexpr std::chrono::minutes kFailureMemory{15};
constexpr size_t kMostFailedNetworks = 50000;

}  // namespace

// The thread count is the smaller of half the cores and one thread per GiB (sixteen times
// kCheckMemory), held between 1 and kMostThreads. Eight cores and 2 GiB give min(4, 2) = 2; one
// core, or memory that sysconf cannot tell, gives 0 and is raised to 1.
CLoginCheckQueue::Limits CLoginCheckQueue::ForThisMachine() {
    Limits limits;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const uint64_t memory = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
    const auto byMemory = static_cast<int>(
        std::min<uint64_t>(memory / (16 * kCheckMemory), static_cast<uint64_t>(kMostThreads)));
    limits.threads = std::clamp(std::min(cores / 2, byMemory), 1, kMostThreads);
    return limits;
}

std::string CLoginCheckQueue::NetworkKey(std::string_view address) {
    return AddressPrefix(address, 24, 48);
}

CLoginCheckQueue::CLoginCheckQueue(const Limits& limits,
                                   std::function<void(EXTENSION_CONTROL_BLOCK*)> handBack)
    : m_limits(limits), m_handBack(std::move(handBack)) {}

CLoginCheckQueue::~CLoginCheckQueue() {
    Stop();
}

// Rounded up, so that the answer is not shorter than the longest wait: 1500 ms gives 2, and zero
// still gives 1.
int CLoginCheckQueue::RetrySeconds() const {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(m_limits.longestWait).count();
    return static_cast<int>(std::max<decltype(seconds)>(1, seconds));
}

CLoginCheckQueue::Queued CLoginCheckQueue::Submit(EXTENSION_CONTROL_BLOCK* ecb,
                                                  const Attempt& attempt,
                                                  std::shared_ptr<Check> check, std::string body) {
    std::vector<EXTENSION_CONTROL_BLOCK*> back;
    Queued result = Queued::kBusy;
    {
        std::lock_guard hold(m_lock);
        const Clock::time_point now = Clock::now();
        // Overdue checks leave first, so that their places count as free when the line's size is
        // tested below.
        ExpireLocked(now, back);
        if (m_threads.empty() && !m_stopping) StartThreads();
        Request request{++m_serial, std::move(check), attempt, NetworkKey(attempt.address),
                        now,        std::move(body)};
        const std::string crowd = request.Crowd();
        Waiting& line = m_lines[static_cast<size_t>(attempt.line)];
        const bool open = !m_stopping && !m_threads.empty();
        // Testing open first keeps MakeRoom from turning a check out for a request that would be
        // refused anyway. Record, line and crowd count then change together, as other methods rely
        // on their agreement.
        if (open && (line.order.size() < m_limits.mostWaiting || MakeRoom(line, crowd, back))) {
            m_requests[ecb] = std::move(request);
            line.order.push_back(ecb);
            ++line.byCrowd[crowd];
            result = Queued::kWaiting;
            m_wake.notify_one();
        }
    }
    HandBack(back);
    return result;
}

// Moving the check out is what gives the outcome only once: a second call finds it null. The
// record stays until JobEnded, as KeptBody may have lent a pointer into it.
std::optional<CLoginCheckQueue::Outcome> CLoginCheckQueue::TakeOutcome(
    EXTENSION_CONTROL_BLOCK* ecb) {
    std::lock_guard hold(m_lock);
    const auto it = m_requests.find(ecb);
    if (it == m_requests.end() || it->second.jobRunning || it->second.state != State::kOver ||
        !it->second.check)
        return std::nullopt;
    Request& request = it->second;
    return Outcome{std::move(request.check), request.ran, request.right};
}

// The pointer holds while other requests come and go, because an unordered_map does not move its
// elements.
const std::string* CLoginCheckQueue::KeptBody(EXTENSION_CONTROL_BLOCK* ecb) {
    std::lock_guard hold(m_lock);
    const auto it = m_requests.find(ecb);
    if (it == m_requests.end() || it->second.jobRunning || it->second.state != State::kOver ||
        it->second.body.empty())
        return nullptr;
    return &it->second.body;
}

// For a request taken up again jobRunning is false, so the record is left to JobEnded. A waiting
// check must leave its line before the erase, because Unqueue reads the crowd from the record.
bool CLoginCheckQueue::Withdraw(EXTENSION_CONTROL_BLOCK* ecb) {
    std::lock_guard hold(m_lock);
    const auto it = m_requests.find(ecb);
    if (it == m_requests.end() || !it->second.jobRunning) return false;
    if (it->second.state == State::kWaiting) Unqueue(ecb, it->second);
    // A check running now finds its request gone when it ends, and drops its outcome.
    m_requests.erase(it);
    return true;
}

// A submitted request passes here twice. The submitting job clears jobRunning and hands the
// request back if its check is already over; otherwise Over does so later. The job that took it up
// again erases the record. A job that submitted nothing finds no record.
void CLoginCheckQueue::JobEnded(EXTENSION_CONTROL_BLOCK* ecb) {
    std::vector<EXTENSION_CONTROL_BLOCK*> back;
    {
        std::lock_guard hold(m_lock);
        const auto it = m_requests.find(ecb);
        if (it == m_requests.end()) return;
        Request& request = it->second;
        if (request.jobRunning) {
            request.jobRunning = false;
            if (request.state == State::kOver) back.push_back(ecb);
        } else if (request.state == State::kOver) {
            m_requests.erase(it);  // the job that took the request up again
        }
    }
    HandBack(back);
}

void CLoginCheckQueue::ExpireWaiting(Clock::time_point now) {
    std::vector<EXTENSION_CONTROL_BLOCK*> back;
    {
        std::lock_guard hold(m_lock);
        ExpireLocked(now, back);
    }
    HandBack(back);
}

// Waiting on m_ended releases the lock, so that running checks can still end through Finished.
// Only afterwards are the lines emptied, with ran left false. Requests whose job has not ended go
// back through JobEnded instead.
bool CLoginCheckQueue::Stop(std::chrono::milliseconds wait) {
    std::vector<std::thread> threads;
    bool ended = true;
    std::vector<EXTENSION_CONTROL_BLOCK*> back;
    {
        std::unique_lock hold(m_lock);
        m_stopping = true;
        threads.swap(m_threads);
        m_wake.notify_all();
        m_timerWake.notify_all();
        const auto over = [this] { return m_looping == 0; };
        // The largest duration gets the plain wait, since wait_for would add it to the current
        // time and overflow.
        if (wait == std::chrono::milliseconds::max())
            m_ended.wait(hold, over);
        else
            ended = m_ended.wait_for(hold, wait, over);
        for (Waiting& line : m_lines) {
            for (EXTENSION_CONTROL_BLOCK* ecb : line.order) Over(m_requests.find(ecb), back);
            line = Waiting{};
        }
        // These checks have left their lines and only Timer, now told to stop, would answer them.
        // The serial shows whether the control block still belongs to the same request.
        for (const auto& [due, taken] : m_answerDue) {
            const auto it = m_requests.find(taken.ecb);
            if (it != m_requests.end() && it->second.serial == taken.serial) Over(it, back);
        }
        m_answerDue.clear();
    }
    for (std::thread& thread : threads) {
        if (ended)
            thread.join();
        else
            thread.detach();
    }
    HandBack(back);
    return ended;
}

// Called with the lock held, so the new threads cannot enter their loops before m_looping counts
// them. With four check threads it reaches 5, the timer included; below 2 there is no check
// thread. A partial start is not tried again, as m_threads is then no longer empty.
void CLoginCheckQueue::StartThreads() {
    try {
        // The timer first: without it the checks of names no agent has would never be answered.
        m_threads.emplace_back([this] { Timer(); });
        ++m_looping;
        for (int i = 0; i < m_limits.threads; ++i) {
            m_threads.emplace_back([this] { Loop(); });
            ++m_looping;
        }
    } catch (const std::system_error&) {
        // The threads that did start run every check; with no check thread every login is busy.
        if (m_looping < 2) m_stopping = true;
    }
}

void CLoginCheckQueue::Loop() {
    std::vector<EXTENSION_CONTROL_BLOCK*> back;
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        if (!back.empty()) {
            lock.unlock();
            HandBack(back);
            back.clear();
            lock.lock();
            continue;
        }
        const Clock::time_point now = Clock::now();
        ExpireLocked(now, back);
        EXTENSION_CONTROL_BLOCK* ecb = Next(now);
        if (!ecb) {
            // The lines are empty or each waiting name has a check running; Submit, Finished and
            // Stop wake the thread. Requests in back must go out before it sleeps, so then it goes
            // round again.
            if (back.empty()) m_wake.wait(lock);
            continue;
        }
        const Taken taken = Take(ecb);
        const Request& request = m_requests.at(ecb);
        if (request.attempt.noAgent) {
            // Name and network stay counted as running until Timer ends the check, but this thread
            // is free at once. Taken at t with a drawn time of 80 ms, the check is answered at t +
            // 80 ms.
            if (const std::optional<Clock::duration> time = CheckTime()) {
                m_answerDue.emplace(now + *time, taken);
                m_timerWake.notify_one();
                continue;
            }
            // No check has run yet to tell how long one takes: this one runs (it checks a
            // password made for nothing) and tells.
        }
        // Holds its own reference, because Withdraw may erase the request while the check runs
        // unlocked.
        const std::shared_ptr<Check> check = request.check;
        lock.unlock();
        HandBack(back);
        back.clear();
        const Clock::time_point started = Clock::now();
        bool right = false;
        try {
            right = check->Run();
        } catch (...) {
            // A check that fails is a check that did not pass; the thread must go on.
            right = false;
        }
        const Clock::duration took = Clock::now() - started;
        lock.lock();
        m_checkTimes[m_checksTimed++ % m_checkTimes.size()] = took;
        Finished(taken, right, back);
    }
    --m_looping;
    m_ended.notify_all();
    lock.unlock();
    // A check that ended during the stop has left its request in back, and no further round would
    // return it.
    HandBack(back);
}

void CLoginCheckQueue::Timer() {
    std::vector<EXTENSION_CONTROL_BLOCK*> back;
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        if (m_answerDue.empty()) {
            m_timerWake.wait(lock);
            continue;
        }
        const auto first = m_answerDue.begin();
        // The first entry is read anew after each wake, as one added meanwhile may be due earlier.
        if (Clock::now() < first->first) {
            m_timerWake.wait_until(lock, first->first);
            continue;
        }
        const Taken taken = first->second;
        m_answerDue.erase(first);
        Finished(taken, false, back);
        lock.unlock();
        HandBack(back);
        back.clear();
        lock.lock();
    }
    --m_looping;
    m_ended.notify_all();
}

EXTENSION_CONTROL_BLOCK* CLoginCheckQueue::Next(Clock::time_point now) const {
    const auto nameFree = [&](EXTENSION_CONTROL_BLOCK* waiting) {
        return !m_namesRunning.contains(m_requests.at(waiting).attempt.name);
    };
    // Notes that have run out may still be in the map, so their age is tested here: a failure
    // exactly 15 minutes old no longer counts.
    const auto clean = [&](EXTENSION_CONTROL_BLOCK* waiting) {
        const auto failed = m_failed.find(m_requests.at(waiting).network);
        return failed == m_failed.end() || now - failed->second >= kFailureMemory;
    };
    // Four threads give a share of 2, so a network with two checks running is no longer preferred.
    // One thread gives 1, not 0, which no network could be below.
    const int share = std::max(1, m_limits.threads / 2);
    const auto belowShare = [&](EXTENSION_CONTROL_BLOCK* waiting) {
        const auto running = m_running.find(m_requests.at(waiting).network);
        return running == m_running.end() || running->second < share;
    };
    using Preference = std::function<bool(EXTENSION_CONTROL_BLOCK*)>;
    const Preference anyOrder[] = {[](EXTENSION_CONTROL_BLOCK*) { return true; }};
    const Preference byNetwork[] = {
        [&](EXTENSION_CONTROL_BLOCK* w) { return clean(w) && belowShare(w); },
        clean,
        belowShare,
        [](EXTENSION_CONTROL_BLOCK*) { return true; },
    };
    // Lines outrank preferences: a kClean check from a failing network still goes before a
    // kSuspect one. Within a line each preference searches from the oldest, and the last accepts
    // any, so null means that no waiting name is free.
    for (const Line line : {Line::kKnown, Line::kClean, Line::kSuspect}) {
        const std::deque<EXTENSION_CONTROL_BLOCK*>& order =
            m_lines[static_cast<size_t>(line)].order;
        const std::span<const Preference> preferences =
            line == Line::kKnown ? std::span<const Preference>(anyOrder) : byNetwork;
        for (const Preference& wanted : preferences) {
            const auto next = std::find_if(order.begin(), order.end(), [&](auto* waiting) {
                return nameFree(waiting) && wanted(waiting);
            });
            if (next != order.end()) return *next;
        }
    }
    return nullptr;
}

// The request must still be waiting. Network and name are copied into the result, so that Finished
// can lower the same counts even after a withdrawal.
CLoginCheckQueue::Taken CLoginCheckQueue::Take(EXTENSION_CONTROL_BLOCK* ecb) {
    Request& request = m_requests.at(ecb);
    Unqueue(ecb, request);
    request.state = State::kRunning;
    ++m_running[request.network];
    ++m_namesRunning[request.attempt.name];
    return Taken{ecb, request.serial, request.network, request.attempt.name};
}

void CLoginCheckQueue::Finished(const Taken& taken, bool right,
                                std::vector<EXTENSION_CONTROL_BLOCK*>& handBack) {
    // Lowered before the lookup: a withdrawn request leaves its counts raised, and its name would
    // otherwise stay blocked.
    if (--m_running[taken.network] == 0) m_running.erase(taken.network);
    if (--m_namesRunning[taken.name] == 0) m_namesRunning.erase(taken.name);
    m_wake.notify_all();  // a check of the same name may be taken now
    const auto it = m_requests.find(taken.ecb);
    if (it == m_requests.end() || it->second.serial != taken.serial) return;  // withdrawn
    if (!right && it->second.attempt.line != Line::kKnown) NoteFailure(taken.network, Clock::now());
    it->second.ran = true;
    it->second.right = right;
    Over(it, handBack);
}

std::optional<CLoginCheckQueue::Clock::duration> CLoginCheckQueue::CheckTime() {
    // Only slots already written may be drawn: after 3 checks slots 0 to 2, after 20 all 16.
    const size_t timed = std::min(m_checksTimed, m_checkTimes.size());
    if (timed == 0) return std::nullopt;
    // A mail server that takes its time to refuse is no measure of a check: no longer than a
    // login waits for its turn.
    return std::min(m_checkTimes[m_draw() % timed], m_limits.longestWait);
}

void CLoginCheckQueue::NoteFailure(const std::string& network, Clock::time_point now) {
    m_failed[network] = now;
    if (m_failed.size() <= kMostFailedNetworks) return;
    std::erase_if(m_failed,
                  [&](const auto& entry) { return now - entry.second >= kFailureMemory; });
    // Still too many within the memory: the oldest half goes, so that this stays rare.
    if (m_failed.size() <= kMostFailedNetworks) return;
    std::vector<Clock::time_point> times;
    times.reserve(m_failed.size());
    for (const auto& [key, at] : m_failed) times.push_back(at);
    // With 50001 notes the middle is index 25000, so at most 25000 older notes go; those as old as
    // the cut stay.
    auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    const Clock::time_point cut = *middle;
    std::erase_if(m_failed, [&](const auto& entry) { return entry.second < cut; });
}

// The request must be in its line, as erasing at end() is undefined, and still in m_requests, as
// crowd refers to a string inside it.
void CLoginCheckQueue::Unqueue(EXTENSION_CONTROL_BLOCK* ecb, const Request& request) {
    Waiting& line = m_lines[static_cast<size_t>(request.attempt.line)];
    line.order.erase(std::find(line.order.begin(), line.order.end(), ecb));
    const std::string& crowd = request.Crowd();
    if (--line.byCrowd[crowd] == 0) line.byCrowd.erase(crowd);
}

void CLoginCheckQueue::Over(Requests::iterator it,
                            std::vector<EXTENSION_CONTROL_BLOCK*>& handBack) {
    it->second.state = State::kOver;
    if (!it->second.jobRunning) handBack.push_back(it->first);
}

// Call it without m_lock: if the callback led back into this class, the same thread would lock the
// mutex twice.
void CLoginCheckQueue::HandBack(const std::vector<EXTENSION_CONTROL_BLOCK*>& requests) {
    for (EXTENSION_CONTROL_BLOCK* ecb : requests) m_handBack(ecb);
}

void CLoginCheckQueue::ExpireLocked(Clock::time_point now,
                                    std::vector<EXTENSION_CONTROL_BLOCK*>& handBack) {
    // With a longest wait of 5 s, a check exactly 5 s old stays and an older one goes. Submit
    // reads the clock under the lock, so the loop can stop at the first check young enough.
    const Clock::time_point limit = now - m_limits.longestWait;
    for (Waiting& line : m_lines) {
        // Each line holds its checks oldest first.
        while (!line.order.empty() && m_requests.at(line.order.front()).since < limit) {
            const auto it = m_requests.find(line.order.front());
            Unqueue(it->first, it->second);
            Over(it, handBack);
        }
    }
}

// If network A has 40 of 64 places and B 24, a newcomer from B pushes out A's newest, while one
// from A is refused, as no crowd is larger than its own. Refusing on equal counts keeps crowds of
// the same size from displacing each other in turn.
bool CLoginCheckQueue::MakeRoom(Waiting& line, const std::string& crowd,
                                std::vector<EXTENSION_CONTROL_BLOCK*>& handBack) {
    const auto largest =
        std::max_element(line.byCrowd.begin(), line.byCrowd.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto own = line.byCrowd.find(crowd);
    const size_t ownCount = own == line.byCrowd.end() ? 0 : own->second;
    if (largest == line.byCrowd.end() || largest->second <= ownCount) return false;
    const std::string crowded = largest->first;
    const auto newest = std::find_if(line.order.rbegin(), line.order.rend(), [&](auto* ecb) {
        return m_requests.at(ecb).Crowd() == crowded;
    });
    const auto it = m_requests.find(*newest);
    Unqueue(it->first, it->second);
    Over(it, handBack);
    return true;
}
