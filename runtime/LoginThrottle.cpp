// The counts of failed logins and their waits.
#include "runtime/LoginThrottle.h"

#include <algorithm>

#include "foundation/Registry.h"
#include "foundation/StringFns.h"
#include "foundation/Utf8.h"

namespace {

using std::chrono::seconds;

// The longest waits: short for a name tried by strangers, so that failing in an agent's name
// from many places slows a new browser of his only briefly; long for one client guessing.
constexpr seconds kMostForClient{300};
// At the default limit of 5, the failures after the fifth cost 1, 2, 4, 8 and 16 seconds; the
// eleventh would cost 32 and is held to 30 here.
constexpr seconds kMostForName{30};
constexpr seconds kMostForAddress{300};
// Failures are forgotten this long after the last one.
constexpr seconds kMemory{15 * 60};
// A login this soon after the client's last one is a repeat.
constexpr seconds kRepeatedLogin{60};

// The newline keeps name and client apart, and the words "address" and "known" keep a mark's id
// from ever matching an address. The failure table and the login table both use this key, so a
// change here moves both.
std::string ClientKey(std::string_view name, const CLoginThrottle::Client& client) {
    std::string key = CLoginThrottle::NameKey(name);
    key += '\n';
    key += client.knownId.empty() ? "address " + CLoginThrottle::AddressKey(client.address)
                                  : "known " + client.knownId;
    return key;
}

}  // namespace

CLoginThrottle& CLoginThrottle::Instance() {
    static CLoginThrottle throttle;
    return throttle;
}

CLoginThrottle::CLoginThrottle(size_t mostKeys)
    : m_byClient(mostKeys), m_byName(mostKeys), m_byAddress(mostKeys), m_logins(mostKeys) {}

CLoginThrottle::Limits CLoginThrottle::Configured() {
    Limits limits;
    DWORD value = 0;
    // A value that cannot be read leaves the default of Limits. The cap is applied while the value
    // is still unsigned, so 0xFFFFFFFF becomes 1000 and not a negative int, which Wait would take
    // as "off".
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LoginFailuresPerName", value) == 0)
        limits.perName = int(std::min<DWORD>(value, 1000));
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LoginFailuresPerAddress", value) == 0)
        limits.perAddress = int(std::min<DWORD>(value, 1000));
    return limits;
}

// The lower case of each character is what both databases compare login names by (Utf8.h).
std::string CLoginThrottle::NameKey(std::string_view name) {
    return Utf8Lower(name);
}

std::string CLoginThrottle::AddressKey(std::string_view address) {
    return AddressPrefix(address, 32, 64);
}

const CLoginThrottle::Failures* CLoginThrottle::Table::Find(const std::string& key) const {
    const auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &it->second->second;
}

void CLoginThrottle::Table::Count(const std::string& key, Clock::time_point now) {
    auto it = m_index.find(key);
    if (it == m_index.end()) {
        // The list holds the entries in order of use and the index points into it, so the two must
        // change together.
        m_entries.emplace_front(key, Failures{});
        it = m_index.emplace(key, m_entries.begin()).first;
    } else {
        // Splicing moves the node without invalidating its iterator, so the index stays right.
        m_entries.splice(m_entries.begin(), m_entries, it->second);
    }
    Failures& f = it->second->second;
    // The same limit as in Wait: a failure after 15 quiet minutes starts again at 1.
    if (now - f.last >= kMemory) f.count = 0;
    ++f.count;
    f.last = now;
    while (m_index.size() > m_most) {
        // The index goes first, because the key it is erased by lives in the list node.
        m_index.erase(m_entries.back().first);
        m_entries.pop_back();
    }
}

void CLoginThrottle::Table::Forget(const std::string& key) {
    const auto it = m_index.find(key);
    if (it == m_index.end()) return;
    m_entries.erase(it->second);
    m_index.erase(it);
}

CLoginThrottle::Clock::duration CLoginThrottle::Wait(const Failures* f, const Rule& rule,
                                                     Clock::time_point now) {
    // No entry, a limit of 0, a count within the limit or a last failure too old: each means no
    // wait.
    if (!f || rule.free <= 0 || f->count <= rule.free || now - f->last >= kMemory)
        return Clock::duration::zero();
    // The cap keeps the shift below within an int, however high the count climbs.
    const int doublings = std::min(f->count - rule.free - 1, 20);
    const Clock::duration wait =
        std::min<Clock::duration>(seconds(1) * (1 << doublings), rule.most);
    // The wait runs from the last failure, so one that has already passed would come out negative
    // without the zero.
    return std::max(Clock::duration::zero(), f->last + wait - now);
}

int CLoginThrottle::SecondsToWait(std::string_view name, const Client& client, const Limits& limits,
                                  Clock::time_point now) {
    // Find returns pointers into the tables, so the lock is held until the last Wait has read
    // them.
    std::lock_guard<std::mutex> hold(m_lock);
    Clock::duration wait =
        Wait(m_byClient.Find(ClientKey(name, client)), {limits.perName, kMostForClient}, now);
    // A known browser skips the two shared counts; a stranger gets the longest of the three waits.
    if (client.knownId.empty()) {
        wait =
            std::max(wait, Wait(m_byName.Find(NameKey(name)), {limits.perName, kMostForName}, now));
        wait = std::max(wait, Wait(m_byAddress.Find(AddressKey(client.address)),
                                   {limits.perAddress, kMostForAddress}, now));
    }
    if (wait == Clock::duration::zero()) return 0;
    // Rounded up: "try again in 0 seconds" would be refused once more.
    return int(std::chrono::ceil<seconds>(wait).count());
}

bool CLoginThrottle::StrangersFailed(std::string_view name, Clock::time_point now) {
    std::lock_guard<std::mutex> hold(m_lock);
    const Failures* f = m_byName.Find(NameKey(name));
    // One failure is enough, whatever the limits are. Record puts only strangers' failures in this
    // table.
    return f && now - f->last < kMemory;
}

bool CLoginThrottle::LoggedInLately(std::string_view name, const Client& client,
                                    Clock::time_point now) {
    std::lock_guard<std::mutex> hold(m_lock);
    const Failures* last = m_logins.Find(ClientKey(name, client));
    return last && now - last->last < kRepeatedLogin;
}

void CLoginThrottle::Record(std::string_view name, const Client& client, bool success,
                            Clock::time_point now) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (success) {
        m_byClient.Forget(ClientKey(name, client));
        // The login table borrows the failure counter; LoggedInLately reads only its time.
        m_logins.Count(ClientKey(name, client), now);
        return;
    }
    m_byClient.Count(ClientKey(name, client), now);
    // A known browser's failures stay under its own key and never slow strangers.
    if (!client.knownId.empty()) return;
    m_byName.Count(NameKey(name), now);
    m_byAddress.Count(AddressKey(client.address), now);
}
