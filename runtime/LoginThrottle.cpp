#include "runtime/LoginThrottle.h"

#include <algorithm>

#include "foundation/Registry.h"

namespace {

using std::chrono::seconds;

// The longest waits: short for a name, so that failing in an agent's name from many places
// cannot keep him out; long for one address that keeps guessing.
constexpr seconds kMostForName{30};
constexpr seconds kMostForAddress{300};
// Failures are forgotten this long after the last one.
constexpr seconds kMemory{15 * 60};
// Beyond this many remembered keys the oldest are dropped, so a flood of made-up names or
// addresses cannot grow the tables without end.
constexpr size_t kMostKeys = 50000;

// Login names are matched without regard to letter case: so are their failures.
std::string NameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return key;
}

}  // namespace

CLoginThrottle& CLoginThrottle::Instance() {
    static CLoginThrottle throttle;
    return throttle;
}

CLoginThrottle::Clock::duration CLoginThrottle::Wait(const Failures& f, const Rule& rule,
                                                     Clock::time_point now) {
    if (f.count <= rule.free || now - f.last >= kMemory) return Clock::duration::zero();
    const int doublings = std::min(f.count - rule.free - 1, 20);
    const Clock::duration wait =
        std::min<Clock::duration>(seconds(1) * (1 << doublings), rule.most);
    return std::max(Clock::duration::zero(), f.last + wait - now);
}

CLoginThrottle::Limits CLoginThrottle::Configured() {
    Limits limits;
    DWORD value = 0;
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LoginFailuresPerName", value) == 0)
        limits.perName = int(std::min<DWORD>(value, 1000));
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LoginFailuresPerAddress", value) == 0)
        limits.perAddress = int(std::min<DWORD>(value, 1000));
    return limits;
}

int CLoginThrottle::SecondsToWait(std::string_view name, std::string_view address,
                                  const Limits& limits, Clock::time_point now) {
    std::lock_guard<std::mutex> hold(m_lock);
    Clock::duration wait = Clock::duration::zero();
    if (auto it = m_byName.find(NameKey(name)); limits.perName > 0 && it != m_byName.end())
        wait = std::max(wait, Wait(it->second, {limits.perName, kMostForName}, now));
    if (auto it = m_byAddress.find(std::string(address));
        limits.perAddress > 0 && it != m_byAddress.end())
        wait = std::max(wait, Wait(it->second, {limits.perAddress, kMostForAddress}, now));
    if (wait == Clock::duration::zero()) return 0;
    // Rounded up: "try again in 0 seconds" would be refused once more.
    return int(std::chrono::ceil<seconds>(wait).count());
}

void CLoginThrottle::Count(Table& table, std::string_view key, Clock::time_point now) {
    if (table.size() >= kMostKeys) {
        std::erase_if(table, [&](const auto& entry) { return now - entry.second.last >= kMemory; });
        if (table.size() >= kMostKeys) table.clear();
    }
    Failures& f = table[std::string(key)];
    if (now - f.last >= kMemory) f.count = 0;
    ++f.count;
    f.last = now;
}

void CLoginThrottle::Record(std::string_view name, std::string_view address, bool success,
                            Clock::time_point now) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (success) {
        m_byName.erase(NameKey(name));
        return;
    }
    Count(m_byName, NameKey(name), now);
    Count(m_byAddress, address, now);
}

void CLoginThrottle::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_byName.clear();
    m_byAddress.clear();
}
