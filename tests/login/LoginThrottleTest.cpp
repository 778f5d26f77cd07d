// Failed logins: whom a failure delays (that name from that client; strangers together per name
// and per address; never a browser that logged in as the name before), IPv6 networks, tables that
// forget their oldest entries, bounded password checks, and through a running host: an attacker
// who never keeps an agent out, a flood that never takes the pages' workers, and clients behind
// the trusted proxy counted one by one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "LiveSystem.h"
#include "foundation/Registry.h"
#include "runtime/LoginThrottle.h"

namespace {

using std::chrono::seconds;
using Clock = CLoginThrottle::Clock;
using Client = CLoginThrottle::Client;

constexpr const char* kRefusal = "Too many failed logins: please try again in";
constexpr const char* kBusy = "Too many logins at once: please try again in 1 second.";
// A login form posts with the cookie its page gave; any will do for an attacker.
constexpr const char* kAnyCookie = "ABCDEFGHIJKLMNOP";

TEST(LoginThrottle, AFailureDelaysThatNameFromThatClientNeverAKnownBrowser) {
    CLoginThrottle t;
    const CLoginThrottle::Limits limits{3, 6};
    Clock::time_point now{};
    auto fail = [&](const char* name, const Client& client) {
        now += seconds(1);
        EXPECT_EQ(t.SecondsToWait(name, client, limits, now), 0) << name << " " << client.address;
        t.Record(name, client, false, now);
    };
    const Client office{"10.0.0.1", ""}, home{"10.0.0.2", ""}, danasBrowser{"10.0.0.1", "k1"};

    for (int i = 0; i < 3; ++i) fail("dana", office);
    // The fourth failure of the name from that client, in any letter case: one second.
    fail("Dana", office);
    EXPECT_EQ(t.SecondsToWait("DANA", office, limits, now), 1);
    // Every stranger's failures count against the name too (rotating addresses buy nothing),
    // with a short limit; Dana's own browser, at the same address, is not delayed at all.
    EXPECT_EQ(t.SecondsToWait("dana", home, limits, now), 1);
    EXPECT_EQ(t.SecondsToWait("dana", danasBrowser, limits, now), 0);
    EXPECT_EQ(t.SecondsToWait("eli", home, limits, now), 0);
    for (int i = 0; i < 12; ++i) {
        now += seconds(60);
        t.Record("dana", Client{"10.1.0." + std::to_string(i), ""}, false, now);
    }
    EXPECT_EQ(t.SecondsToWait("dana", Client{"10.2.0.1", ""}, limits, now), 30);
    EXPECT_EQ(t.SecondsToWait("dana", danasBrowser, limits, now), 0);

    // A known browser's own failures delay that browser only, with the long limit.
    for (int i = 0; i < 14; ++i) {
        now += seconds(1);
        t.Record("dana", danasBrowser, false, now);
    }
    EXPECT_EQ(t.SecondsToWait("dana", danasBrowser, limits, now), 300);
    EXPECT_EQ(t.SecondsToWait("dana", Client{"10.0.0.1", "k2"}, limits, now), 0);
    // A success forgets that client's failures; the strangers' count of the name stays.
    t.Record("dana", danasBrowser, true, now);
    EXPECT_EQ(t.SecondsToWait("dana", danasBrowser, limits, now), 0);
    EXPECT_GT(t.SecondsToWait("dana", Client{"10.2.0.1", ""}, limits, now), 0);

    // One address guessing many names: strangers there wait, known browsers there do not.
    for (int i = 0; i < 20; ++i) {
        now += seconds(1);
        t.Record("user" + std::to_string(i), Client{"10.9.9.9", ""}, false, now);
    }
    EXPECT_EQ(t.SecondsToWait("someone", Client{"10.9.9.9", ""}, limits, now), 300);
    EXPECT_EQ(t.SecondsToWait("someone", Client{"10.9.9.9", "k3"}, limits, now), 0);
    // Limits of 0 count nothing; failures are forgotten after a quarter of an hour.
    EXPECT_EQ(t.SecondsToWait("x", Client{"10.9.9.9", ""}, {0, 0}, now), 0);
    EXPECT_EQ(t.SecondsToWait("x", Client{"10.9.9.9", ""}, limits, now + seconds(15 * 60)), 0);
}

// One subscriber holds a whole /64: its addresses are one client.
TEST(LoginThrottle, IPv6AddressesCountByTheirNetwork) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"2001:db8:1:2:aaaa::1", "2001:db8:1:2:bbbb:cccc:dddd:eeee", true},
        {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
        {"2001:DB8:1:2::1", "2001:db8:1:2::", true},
        {"10.0.0.1", "10.0.0.2", false},
        {"10.0.0.1", "10.0.0.1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLoginThrottle::AddressKey(c.a) == CLoginThrottle::AddressKey(c.b), c.same)
            << c.a << " " << c.b;

    CLoginThrottle t;
    Clock::time_point now{};
    for (int i = 0; i < 11; ++i) {
        now += seconds(1);
        t.Record("n" + std::to_string(i), Client{"2001:db8:1:2::" + std::to_string(i + 1), ""},
                 false, now);
    }
    EXPECT_GT(t.SecondsToWait("x", Client{"2001:db8:1:2::ffff", ""}, {5, 10}, now), 0);
    EXPECT_EQ(t.SecondsToWait("x", Client{"2001:db8:1:3::1", ""}, {5, 10}, now), 0);
}

// A full table forgets its oldest entry, never all of them: a flood of made-up names cannot
// wipe out the count of the name an attacker guesses.
TEST(LoginThrottle, AFullTableForgetsOnlyItsOldestEntries) {
    CLoginThrottle t;
    const CLoginThrottle::Limits limits{5, 10};
    Clock::time_point now{};
    const Client attacker{"10.0.0.66", ""};
    for (size_t i = 0; i + 1 < CLoginThrottle::kMostKeys; ++i)
        t.Record("made-up" + std::to_string(i), Client{"10.5.0.1", ""}, false, now);
    now += seconds(1);
    for (int i = 0; i < 8; ++i) t.Record("dana", attacker, false, now);
    for (int i = 0; i < 100; ++i) t.Record("more" + std::to_string(i), attacker, false, now);
    EXPECT_GT(t.SecondsToWait("dana", attacker, limits, now), 0);
    EXPECT_GT(t.SecondsToWait("dana", Client{"10.0.0.67", ""}, limits, now), 0);
}

TEST(LoginThrottle, StrangersHaveFewPasswordChecksInFlightKnownBrowsersAlwaysOne) {
    CLoginThrottle t(CLoginThrottle::kMostKeys, 2);
    {
        CLoginThrottle::CheckSlot a(t, false), b(t, false);
        EXPECT_TRUE(a && b);
        EXPECT_FALSE(CLoginThrottle::CheckSlot(t, false));
        EXPECT_TRUE(CLoginThrottle::CheckSlot(t, true));
    }
    EXPECT_TRUE(CLoginThrottle::CheckSlot(t, false));
}

// Through a running host: after the free failures the login page says how long to wait and
// takes no password, the right one included; other browsers' pages are served meanwhile; after the
// wait the right password logs in.
TEST(LoginThrottleLive, RefusalsSayHowLongAndOtherAgentsWorkOn) {
    LiveSystem sys;
    const std::string session = sys.Login("admin", LiveSystem::kAdminPassword, "127.0.0.2");
    ASSERT_FALSE(session.empty());
    const std::string attacker = "127.0.0.7";
    const std::string cookie =
        sys.Request("GET", "/login.orv", "", "", LiveSystem::kChrome, attacker).SessionCookie();
    auto post = [&](const char* password) {
        return sys
            .Request("POST", "/login.orv", cookie,
                     "username=admin&password=" + std::string(password), LiveSystem::kChrome,
                     attacker)
            .body;
    };
    for (int i = 0; i < 5; ++i) EXPECT_NE(post("wrong").find("Login Failed."), std::string::npos);
    EXPECT_NE(post("wrong").find("Login Failed."), std::string::npos);
    const std::string refused = post(LiveSystem::kAdminPassword);
    EXPECT_NE(refused.find(kRefusal), std::string::npos) << refused;

    // Eight clients keep failing in the meantime; the logged-in browser is served throughout.
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&] {
            while (!stop)
                sys.Request("POST", "/login.orv", cookie, "username=admin&password=x",
                            LiveSystem::kChrome, attacker);
        });
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(
            sys.Request("GET", "/main.orv", session, "", LiveSystem::kChrome, "127.0.0.2").status,
            200);
    stop = true;
    for (std::thread& t : clients) t.join();

    // From another address, once the name's short wait is over, the right password works:
    // refused attempts meanwhile do not count as failures.
    bool loggedIn = false;
    for (int i = 0; i < 40 && !loggedIn; ++i) {
        loggedIn = !sys.Login("admin", LiveSystem::kAdminPassword, "127.0.0.3").empty();
        if (!loggedIn) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    EXPECT_TRUE(loggedIn);
}

// An attacker keeps failing in the administrator's name from rotating addresses (his own office
// address among them) whenever he is let; the administrator logs in every second from the browser
// he used before, and every login succeeds. ORV_LOGIN_ATTACK_SECONDS lengthens the run.
TEST(LoginThrottleLive, AnAttackerInAnAgentsNameNeverKeepsHimOut) {
    LiveSystem sys;
    const std::string office = "127.0.0.2";
    std::string mark;
    ASSERT_FALSE(sys.Login("admin", LiveSystem::kAdminPassword, office, &mark).empty());
    ASSERT_FALSE(mark.empty());

    std::atomic<bool> stop{false};
    std::atomic<int> tries{0}, refused{0};
    std::thread attacker([&] {
        for (unsigned n = 0; !stop; ++n) {
            const std::string from = n % 4 == 0 ? office : "127.0.1." + std::to_string(1 + n % 250);
            const std::string body =
                sys.Request("POST", "/login.orv", kAnyCookie,
                            "username=admin&password=guess" + std::to_string(n),
                            LiveSystem::kChrome, from)
                    .body;
            ++tries;
            if (body.find(kRefusal) != std::string::npos) ++refused;
        }
    });
    const char* configured = std::getenv("ORV_LOGIN_ATTACK_SECONDS");
    const int rounds = configured ? std::atoi(configured) : 6;
    int failed = 0, logins = 0;
    // On a busy machine a password check takes long: the run goes on until the attacker has
    // run into his wait at least once (a minute at the most).
    for (; logins < rounds || (refused == 0 && logins < 60); ++logins) {
        const auto start = Clock::now();
        if (sys.Login("admin", LiveSystem::kAdminPassword, office, &mark).empty()) ++failed;
        std::this_thread::sleep_until(start + seconds(1));
    }
    stop = true;
    attacker.join();
    EXPECT_EQ(failed, 0) << "of " << logins << " logins";
    // The attacker was held back, not just unlucky.
    EXPECT_GT(refused.load(), 0) << tries.load() << " tries";
    std::printf("%d of %d logins refused while the attacker tried %d times (%d refused)\n", failed,
                logins, tries.load(), refused.load());
}

// Eight clients from rotating addresses post made-up names: beyond a few password checks at once
// they are refused at once, and the administrator's pages and his own login go on meanwhile.
TEST(LoginThrottleLive, AFloodOfLoginsLeavesTheWorkersToPages) {
    LiveSystem sys;
    std::string mark;
    const std::string session = sys.Login("admin", LiveSystem::kAdminPassword, "127.0.0.2", &mark);
    ASSERT_FALSE(session.empty());
    std::atomic<bool> stop{false};
    std::atomic<int> busy{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&, c] {
            for (unsigned n = 0; !stop; ++n) {
                const std::string from =
                    "127.2." + std::to_string(c) + "." + std::to_string(1 + n % 250);
                const std::string body =
                    sys.Request("POST", "/login.orv", kAnyCookie,
                                "username=nobody" + std::to_string(c * 100000 + n) + "&password=x",
                                LiveSystem::kChrome, from)
                        .body;
                if (body.find(kBusy) != std::string::npos) ++busy;
            }
        });
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(
            sys.Request("GET", "/main.orv", session, "", LiveSystem::kChrome, "127.0.0.2").status,
            200);
    EXPECT_FALSE(sys.Login("admin", LiveSystem::kAdminPassword, "127.0.0.2", &mark).empty());
    stop = true;
    for (std::thread& t : clients) t.join();
    EXPECT_GT(busy.load(), 0);
}

// Behind the trusted proxy each forwarded client is counted alone (an IPv6 one by its /64): a
// client guessing names delays strangers at its own address only, and an agent's known browser
// not even there.
TEST(LoginThrottleLive, BehindTheTrustedProxyEachClientCountsAlone) {
    LiveSystem sys;
    sys.StopHost();
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "TrustedProxy", "127.0.0.1");
    sys.StartHost();
    auto post = [&](const std::string& client, const std::string& user, const std::string& password,
                    const std::string& mark = "") {
        const std::string cookies = "Cookie: ORVSessionID=" + std::string(kAnyCookie) +
                                    (mark.empty() ? "" : "; ORVKnownClient=" + mark) + "\r\n";
        return sys.Send("POST", "/login.orv", "", "username=" + user + "&password=" + password,
                        "X-Forwarded-For: " + client + "\r\n" + cookies);
    };
    const HttpAnswer first = post("198.51.100.7", "admin", LiveSystem::kAdminPassword);
    ASSERT_EQ(first.status, 302);
    const std::string mark = first.Cookie("ORVKnownClient");
    ASSERT_FALSE(mark.empty());

    for (const std::string guesser : {"198.51.100.7", "2001:db8:0:1::a"}) {
        for (int i = 0; i < 11; ++i) {
            // Rotating over the /64 changes nothing for an IPv6 guesser.
            const std::string from = guesser.find(':') == std::string::npos
                                         ? guesser
                                         : "2001:db8:0:1::" + std::to_string(i + 1);
            post(from, "made-up" + std::to_string(i), "x");
        }
        const std::string neighbour =
            guesser.find(':') == std::string::npos ? "198.51.100.7" : "2001:db8:0:1::ffff";
        EXPECT_NE(post(neighbour, "admin", LiveSystem::kAdminPassword).body.find(kRefusal),
                  std::string::npos)
            << guesser;
        const std::string elsewhere =
            guesser.find(':') == std::string::npos ? "198.51.100.8" : "2001:db8:0:2::1";
        EXPECT_EQ(post(elsewhere, "admin", LiveSystem::kAdminPassword).status, 302) << guesser;
        EXPECT_EQ(post(neighbour, "admin", LiveSystem::kAdminPassword, mark).status, 302)
            << guesser;
    }
}

}  // namespace
