// Failed logins, counted so that guessing is slowed without locking anyone out. A failure delays
// further guesses for that name from that client; a browser that logged in as the name before
// (it shows the signed known-client mark, LoginKnownClient.h) is a client of its own, so no
// stranger's failures ever delay its right password. Strangers (clients without the mark) are
// also counted together per name and per address, so that rotating addresses or names buys an
// attacker little. Refusals cost no password check; the checks themselves wait their turn in
// CLoginCheckQueue.
#pragma once

#include <chrono>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

class CLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // Failures allowed before the first wait; 0 turns the count off.
    struct Limits {
        int perName = 5;
        int perAddress = 10;
    };
    // The limits of the configuration ("LoginFailuresPerName", "LoginFailuresPerAddress").
    static Limits Configured();

    // Who tries: the address the request comes from and, for a browser that shows a mark valid
    // for the name tried, the mark's id (empty for a stranger).
    struct Client {
        std::string address;
        std::string knownId;
    };
    // The key an address is counted by: an IPv6 address by its /64 network (one subscriber
    // holds a whole one), any other as given.
    static std::string AddressKey(std::string_view address);
    // The database finds an agent by his login name in any letter case of any script ("ÉMILE"
    // logs in as "émile"): his failures and marks are his in every one of them too, else each
    // letter typed in another case would be a fresh budget of guesses.
    static std::string NameKey(std::string_view name);

    static constexpr size_t kMostKeys = 50000;

    static CLoginThrottle& Instance();
    // mostKeys: failures remembered per table (beyond it the oldest are forgotten first).
    explicit CLoginThrottle(size_t mostKeys = kMostKeys);

    // Whole seconds the attempt must still wait; 0 when it may be tried now.
    int SecondsToWait(std::string_view name, const Client& client, const Limits& limits,
                      Clock::time_point now = Clock::now());
    // True when a client without the name's mark failed in the name within the memory of
    // failures: its checks then wait behind those of names nobody has failed in.
    bool StrangersFailed(std::string_view name, Clock::time_point now = Clock::now());
    // True when the client logged in as the name within the last minute: logging in again and
    // again, its agent's own browser included, earns no place ahead of anyone.
    bool LoggedInLately(std::string_view name, const Client& client,
                        Clock::time_point now = Clock::now());
    // A success forgets the failures of the name from that client; the counts of strangers age
    // out, so that the agent's own login does not hand an attacker fresh tries.
    void Record(std::string_view name, const Client& client, bool success,
                Clock::time_point now = Clock::now());

private:
    struct Failures {
        int count = 0;
        Clock::time_point last{};
    };
    struct Rule {
        int free;                   // failures before any wait
        std::chrono::seconds most;  // the longest wait
    };
    // Failures by key, the most recent first: when full, the oldest is forgotten, never all.
    class Table {
    public:
        explicit Table(size_t most) : m_most(most) {}
        const Failures* Find(const std::string& key) const;
        void Count(const std::string& key, Clock::time_point now);
        void Forget(const std::string& key);

    private:
        using Entries = std::list<std::pair<std::string, Failures>>;
        size_t m_most;
        Entries m_entries;
        std::unordered_map<std::string, Entries::iterator> m_index;
    };

    static Clock::duration Wait(const Failures* f, const Rule& rule, Clock::time_point now);

    std::mutex m_lock;
    Table m_byClient;   // name from one client (a known browser, or a stranger's address)
    Table m_byName;     // name from every stranger
    Table m_byAddress;  // address, whatever the names, of strangers
    Table m_logins;     // name from one client: successes
};
