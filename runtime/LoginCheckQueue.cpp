// The lines of waiting password checks, the order they run in, and the threads that run them.
#include "runtime/LoginCheckQueue.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <system_error>

#include "foundation/StringFns.h"

namespace {

constexpr uint64_t kCheckMemory = 64ull << 20;
constexpr int kMostThreads = 16;
// A network counts as failing this long after its last failed check, as the throttle remembers
// failures; no more networks than this are remembered (beyond, the oldest are forgotten).
constexpr std::chrono::minutes kFailureMemory{15};
constexpr size_t kMostFailedNetworks = 50000;

}  // namespace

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

int CLoginCheckQueue::RetrySeconds() const {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(m_limits.longestWait).count();
    return static_cast<int>(std::max<decltype(seconds)>(1, seconds));
}

CLoginCheckQueue::Queued CLoginCheckQueue::Submit(EXTENSION_CONTROL_BLOCK* ecb,
                                                  std::string_view address, bool known,
                                                  std::shared_ptr<Check> check, std::string body) {
    std::vector<EXTENSION_CONTROL_BLOCK*> back;
    Queued result = Queued::kBusy;
    {
        std::lock_guard hold(m_lock);
        const Clock::time_point now = Clock::now();
        ExpireLocked(now, back);
        if (m_threads.empty() && !m_stopping) {
            try {
                for (int i = 0; i < m_limits.threads; ++i) {
                    m_threads.emplace_back([this] { Loop(); });
                    ++m_looping;
                }
            } catch (const std::system_error&) {
                // The threads that did start run every check; with none, every login is busy.
            }
        }
        const std::string network = known ? std::string() : NetworkKey(address);
        const bool open = !m_stopping && !m_threads.empty();
        const bool room = known ? m_known.size() < m_limits.mostWaiting
                                : m_strangers.size() < m_limits.mostWaiting;
        if (open && (room || (!known && MakeRoom(network, back)))) {
            m_requests[ecb] =
                Request{++m_serial, std::move(check), known, network, now, std::move(body)};
            if (known) {
                m_known.push_back(ecb);
            } else {
                m_strangers.push_back(ecb);
                ++m_waiting[network];
            }
            result = Queued::kWaiting;
            m_wake.notify_one();
        }
    }
    HandBack(back);
    return result;
}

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

const std::string* CLoginCheckQueue::KeptBody(EXTENSION_CONTROL_BLOCK* ecb) {
    std::lock_guard hold(m_lock);
    const auto it = m_requests.find(ecb);
    if (it == m_requests.end() || it->second.jobRunning || it->second.state != State::kOver ||
        it->second.body.empty())
        return nullptr;
    return &it->second.body;
}

bool CLoginCheckQueue::Withdraw(EXTENSION_CONTROL_BLOCK* ecb) {
    std::lock_guard hold(m_lock);
    const auto it = m_requests.find(ecb);
    if (it == m_requests.end() || !it->second.jobRunning) return false;
    if (it->second.state == State::kWaiting) Unqueue(ecb, it->second);
    // A check running now finds its request gone when it ends, and drops its outcome.
    m_requests.erase(it);
    return true;
}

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

bool CLoginCheckQueue::Stop(std::chrono::milliseconds wait) {
    std::vector<std::thread> threads;
    bool ended = true;
    std::vector<EXTENSION_CONTROL_BLOCK*> back;
    {
        std::unique_lock hold(m_lock);
        m_stopping = true;
        threads.swap(m_threads);
        m_wake.notify_all();
        const auto over = [this] { return m_looping == 0; };
        if (wait == std::chrono::milliseconds::max())
            m_ended.wait(hold, over);
        else
            ended = m_ended.wait_for(hold, wait, over);
        std::vector<EXTENSION_CONTROL_BLOCK*> waiting(m_known.begin(), m_known.end());
        waiting.insert(waiting.end(), m_strangers.begin(), m_strangers.end());
        m_known.clear();
        m_strangers.clear();
        m_waiting.clear();
        for (EXTENSION_CONTROL_BLOCK* ecb : waiting) Over(m_requests.find(ecb), back);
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

void CLoginCheckQueue::Loop() {
    std::vector<EXTENSION_CONTROL_BLOCK*> back;
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || AnyWaiting(); });
        if (m_stopping) break;
        ExpireLocked(Clock::now(), back);
        EXTENSION_CONTROL_BLOCK* ecb = AnyWaiting() ? Next(Clock::now()) : nullptr;
        uint64_t serial = 0;
        std::shared_ptr<Check> check;
        std::string network;
        bool stranger = false;
        if (ecb) {
            Request& request = m_requests.at(ecb);
            request.state = State::kRunning;
            serial = request.serial;
            check = request.check;
            stranger = !request.known;
            if (stranger) ++m_running[network = request.network];
        }
        lock.unlock();
        HandBack(back);
        back.clear();
        bool right = false;
        if (check) {
            try {
                right = check->Run();
            } catch (...) {
                // A check that fails is a check that did not pass; the thread must go on.
                right = false;
            }
        }
        lock.lock();
        if (!check) continue;
        if (stranger && --m_running[network] == 0) m_running.erase(network);
        const auto it = m_requests.find(ecb);
        if (it == m_requests.end() || it->second.serial != serial) continue;  // withdrawn
        if (!right && !it->second.known) NoteFailure(it->second.network, Clock::now());
        it->second.ran = true;
        it->second.right = right;
        Over(it, back);
        lock.unlock();
        HandBack(back);
        back.clear();
        lock.lock();
    }
    --m_looping;
    m_ended.notify_all();
    lock.unlock();
    HandBack(back);
}

EXTENSION_CONTROL_BLOCK* CLoginCheckQueue::Next(Clock::time_point now) {
    if (!m_known.empty()) {
        EXTENSION_CONTROL_BLOCK* ecb = m_known.front();
        Unqueue(ecb, m_requests.at(ecb));
        return ecb;
    }
    const auto clean = [&](EXTENSION_CONTROL_BLOCK* waiting) {
        const auto failed = m_failed.find(m_requests.at(waiting).network);
        return failed == m_failed.end() || now - failed->second >= kFailureMemory;
    };
    const int share = std::max(1, m_limits.threads / 2);
    const auto belowShare = [&](EXTENSION_CONTROL_BLOCK* waiting) {
        const auto running = m_running.find(m_requests.at(waiting).network);
        return running == m_running.end() || running->second < share;
    };
    // The oldest that meets the strongest preference any waiting check meets.
    const std::function<bool(EXTENSION_CONTROL_BLOCK*)> preferences[] = {
        [&](EXTENSION_CONTROL_BLOCK* w) { return clean(w) && belowShare(w); },
        clean,
        belowShare,
        [](EXTENSION_CONTROL_BLOCK*) { return true; },
    };
    auto next = m_strangers.end();
    for (const auto& wanted : preferences) {
        next = std::find_if(m_strangers.begin(), m_strangers.end(), wanted);
        if (next != m_strangers.end()) break;
    }
    EXTENSION_CONTROL_BLOCK* ecb = *next;
    Unqueue(ecb, m_requests.at(ecb));
    return ecb;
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
    auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    const Clock::time_point cut = *middle;
    std::erase_if(m_failed, [&](const auto& entry) { return entry.second < cut; });
}

bool CLoginCheckQueue::AnyWaiting() const {
    return !m_known.empty() || !m_strangers.empty();
}

void CLoginCheckQueue::Unqueue(EXTENSION_CONTROL_BLOCK* ecb, const Request& request) {
    std::deque<EXTENSION_CONTROL_BLOCK*>& line = request.known ? m_known : m_strangers;
    line.erase(std::find(line.begin(), line.end(), ecb));
    if (!request.known && --m_waiting[request.network] == 0) m_waiting.erase(request.network);
}

void CLoginCheckQueue::Over(Requests::iterator it,
                            std::vector<EXTENSION_CONTROL_BLOCK*>& handBack) {
    it->second.state = State::kOver;
    if (!it->second.jobRunning) handBack.push_back(it->first);
}

void CLoginCheckQueue::HandBack(const std::vector<EXTENSION_CONTROL_BLOCK*>& requests) {
    for (EXTENSION_CONTROL_BLOCK* ecb : requests) m_handBack(ecb);
}

void CLoginCheckQueue::ExpireLocked(Clock::time_point now,
                                    std::vector<EXTENSION_CONTROL_BLOCK*>& handBack) {
    const Clock::time_point limit = now - m_limits.longestWait;
    for (std::deque<EXTENSION_CONTROL_BLOCK*>* line : {&m_known, &m_strangers}) {
        // Each line holds its checks oldest first.
        while (!line->empty() && m_requests.at(line->front()).since < limit) {
            const auto it = m_requests.find(line->front());
            Unqueue(it->first, it->second);
            Over(it, handBack);
        }
    }
}

bool CLoginCheckQueue::MakeRoom(const std::string& network,
                                std::vector<EXTENSION_CONTROL_BLOCK*>& handBack) {
    const auto largest =
        std::max_element(m_waiting.begin(), m_waiting.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto own = m_waiting.find(network);
    const size_t ownCount = own == m_waiting.end() ? 0 : own->second;
    if (largest == m_waiting.end() || largest->second <= ownCount) return false;
    const std::string crowded = largest->first;
    const auto newest = std::find_if(m_strangers.rbegin(), m_strangers.rend(), [&](auto* ecb) {
        return m_requests.at(ecb).network == crowded;
    });
    const auto it = m_requests.find(*newest);
    Unqueue(it->first, it->second);
    Over(it, handBack);
    return true;
}
