// Failed logins counted per login name and per client address. After a few failures a further
// attempt is refused at once, for a time that doubles with each failure: the refusal costs no
// password check and holds no worker while the client waits. One address guessing soon waits
// minutes; a name tried from many addresses is refused only for seconds at a time, so nobody can
// lock an agent out for long by failing in his name.
#pragma once

#include <chrono>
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

    static CLoginThrottle& Instance();

    // Whole seconds the attempt must still wait; 0 when it may be tried now.
    int SecondsToWait(std::string_view name, std::string_view address, const Limits& limits,
                      Clock::time_point now = Clock::now());
    // A success forgets the name's failures; the address keeps its own until they age out.
    void Record(std::string_view name, std::string_view address, bool success,
                Clock::time_point now = Clock::now());
    void Clear();

private:
    struct Failures {
        int count = 0;
        Clock::time_point last{};
    };
    struct Rule {
        int free;                   // failures before any wait
        std::chrono::seconds most;  // the longest wait
    };
    using Table = std::unordered_map<std::string, Failures>;

    static Clock::duration Wait(const Failures& f, const Rule& rule, Clock::time_point now);
    static void Count(Table& table, std::string_view key, Clock::time_point now);

    std::mutex m_lock;
    Table m_byName;
    Table m_byAddress;
};
