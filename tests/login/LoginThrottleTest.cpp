// Failed logins: whom a failure delays (that name from that client; strangers together per name
// and per address; never a browser that logged in as the name before), names in every letter case
// of any script as one, IPv6 networks, tables that forget their oldest entries, and through a
// running host on each database: an attacker who never keeps an agent out, a flood that keeps
// neither a morning's logins nor the pages waiting, a right password from outside the agent's
// ranges counted as a failure, and clients behind the trusted proxy counted one by one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "LiveSystem.h"
#include "OnEachDatabase.h"
#include "foundation/Registry.h"
#include "runtime/LoginThrottle.h"

namespace {

using std::chrono::seconds;
using Clock = CLoginThrottle::Clock;
using Client = CLoginThrottle::Client;

constexpr const char* kRefusal = "Too many failed logins: please try again in";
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

// What orders a check: whether strangers failed in the name lately, and whether the client itself
// logged in as it within the last minute (another browser, address or name is another client).
TEST(LoginThrottle, StrangersFailuresAndTheClientsOwnRepeatsAreRemembered) {
    CLoginThrottle t;
    Clock::time_point now{};
    const Client browser{"10.0.0.1", "k1"}, stranger{"10.0.0.1", ""};
    t.Record("dana", browser, false, now);
    EXPECT_FALSE(t.StrangersFailed("dana", now));
    t.Record("Dana", stranger, false, now);
    EXPECT_TRUE(t.StrangersFailed("DANA", now + seconds(14 * 60)));
    EXPECT_FALSE(t.StrangersFailed("dana", now + seconds(15 * 60)));

    EXPECT_FALSE(t.LoggedInLately("dana", browser, now));
    t.Record("dana", browser, true, now);
    t.Record("eli", stranger, true, now);
    EXPECT_TRUE(t.LoggedInLately("Dana", browser, now + seconds(59)));
    EXPECT_FALSE(t.LoggedInLately("dana", browser, now + seconds(60)));
    EXPECT_TRUE(t.LoggedInLately("eli", stranger, now));
    for (const Client& other : {Client{"10.0.0.1", "k2"}, Client{"10.0.0.2", ""}, stranger})
        EXPECT_FALSE(t.LoggedInLately("dana", other, now)) << other.address << other.knownId;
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

// The databases find an agent by his login name in any letter case of any script: his failures
// are counted as one name in all of them.
TEST(LoginThrottle, NamesAreOneInEveryLetterCase) {
    const std::string kelvin = "\xE2\x84\xAA";  // the Kelvin sign, whose lower case is "k"
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"ÉMILE", "émile", true}, {"Émile", "ÉMILE", true}, {kelvin + "assie", "kassie", true},
        {"ДАНА", "дана", true},   {"ΣΟΦΊΑ", "σοφία", true}, {"emile", "émile", false},
        {"dana ", "dana", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLoginThrottle::NameKey(c.a) == CLoginThrottle::NameKey(c.b), c.same)
            << c.a << " " << c.b;

    CLoginThrottle t;
    Clock::time_point now{};
    const Client office{"10.0.0.1", ""};
    for (const char* typed : {"ÉMILE", "Émile", "éMILE", "ÉmilE", "émile"}) {
        now += seconds(1);
        t.Record(typed, office, false, now);
    }
    now += seconds(1);
    t.Record("émile", office, false, now);
    EXPECT_GT(t.SecondsToWait("Émile", office, {5, 10}, now), 0);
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

class LoginOnEachDatabase : public OnEachDatabase {};

// What one login post answers, from a browser that shows no known-client mark.
HttpAnswer PostLogin(LiveSystem& sys, const std::string& user, const std::string& password,
                     const std::string& from) {
    return sys.Request("POST", "/login.orv", kAnyCookie,
                       FormBody({{"username", user}, {"password", password}}), LiveSystem::kChrome,
                       from);
}

// Floods of the login without pause, while ten agents of one office log in at once from browsers
// that never logged in here: every agent gets in, at the latest when he tries again as the refusal
// asks, and the administrator's pages are served throughout. The floods: four clients, each from
// its own network, posting made-up names; 32 clients posting made-up names, each request from a
// network (/24) not used before, so that no network is ever judged by its failures; one agent
// logging in again and again on 16 connections from the browser he logged in from before (his
// mark on each).
TEST_P(LoginOnEachDatabase, AMorningsLoginsGetThroughEveryFloodAndPagesGoOn) {
    LiveSystem sys(m_options);
    const std::string session = sys.Login("admin", LiveSystem::kAdminPassword, "127.0.0.2");
    ASSERT_FALSE(session.empty());
    constexpr int kAgents = 10;
    for (int i = 0; i < kAgents; ++i)
        sys.AddAgent(200 + i, "morning" + std::to_string(i), "Morning-Pass-" + std::to_string(i));
    sys.AddAgent(300, "busy", "Busy-Pass-1");
    std::string mark;
    ASSERT_FALSE(sys.Login("busy", "Busy-Pass-1", "127.0.3.1", &mark).empty());
    ASSERT_FALSE(mark.empty());

    std::atomic<unsigned> sent{0};  // every flood's requests, one count: each a new network
    const auto madeUp = [&](int client, unsigned n) {
        PostLogin(sys, "nobody" + std::to_string(sent++), "x",
                  "127.2." + std::to_string(client) + "." + std::to_string(1 + n % 250));
    };
    const auto newNetworks = [&](int, unsigned) {
        const unsigned k = sent++;
        PostLogin(
            sys, "nobody" + std::to_string(k), "x",
            "127." + std::to_string(16 + k / 256 % 200) + "." + std::to_string(k % 256) + ".1");
    };
    const auto ownBrowser = [&](int, unsigned) {
        ++sent;
        sys.Send(
            "POST", "/login.orv", "", FormBody({{"username", "busy"}, {"password", "Busy-Pass-1"}}),
            "Cookie: ORVSessionID=" + std::string(kAnyCookie) + "; ORVKnownClient=" + mark + "\r\n",
            LiveSystem::kChrome, "127.0.3.1");
    };
    const struct {
        const char* flood;
        int clients;
        std::function<void(int, unsigned)> post;  // client, its request number
    } floods[] = {
        {"four networks of made-up names", 4, madeUp},
        {"made-up names, a new network each", 32, newNetworks},
        {"one agent's own browser", 16, ownBrowser},
    };
    for (const auto& f : floods) {
        std::atomic<bool> stop{false};
        const unsigned before = sent;
        std::vector<std::thread> flood;
        for (int c = 0; c < f.clients; ++c)
            flood.emplace_back([&, c] {
                for (unsigned n = 0; !stop; ++n) f.post(c, n);
            });
        for (int i = 0; i < 600 && sent < before + 8; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_GE(sent - before, 8u) << f.flood << ": the flood did not start";

        std::atomic<int> loggedIn{0};
        std::vector<std::string> answers(kAgents);
        std::vector<std::thread> agents;
        for (int i = 0; i < kAgents; ++i)
            agents.emplace_back([&, i] {
                const auto logIn = [&] {
                    const HttpAnswer page =
                        sys.Request("GET", "/login.orv", "", "", LiveSystem::kChrome, "127.0.4.1");
                    return sys.Request(
                        "POST", "/login.orv", page.SessionCookie(),
                        FormBody({{"username", "morning" + std::to_string(i)},
                                  {"password", "Morning-Pass-" + std::to_string(i)}}),
                        LiveSystem::kChrome, "127.0.4.1");
                };
                HttpAnswer posted = logIn();
                // On a machine busy beyond the flood, the agent does what the refusal says and
                // tries again once, in a few seconds; he is not kept out longer than that.
                if (posted.status != 302 && posted.body.find("Too many") != std::string::npos) {
                    std::this_thread::sleep_for(std::chrono::seconds(5));
                    posted = logIn();
                }
                const size_t refusal = posted.body.find("Too many");
                if (posted.status == 302)
                    ++loggedIn;
                else
                    answers[i] = posted.statusLine + (refusal == std::string::npos
                                                          ? std::string(" (no refusal)")
                                                          : " " + posted.body.substr(refusal, 60));
            });
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(sys.Request("GET", "/main.orv", session, "", LiveSystem::kChrome, "127.0.0.2")
                          .status,
                      200)
                << f.flood;
        for (std::thread& t : agents) t.join();
        stop = true;
        for (std::thread& t : flood) t.join();
        EXPECT_EQ(loggedIn.load(), kAgents)
            << f.flood << ", while the flood tried " << sent - before << " times";
        for (const std::string& answer : answers)
            if (!answer.empty()) ADD_FAILURE() << f.flood << ": " << answer;
    }
}

// "ÉMILE", "Émile" and "émile" are one agent to the database, and so one name to the throttle:
// failures in any of them delay the others, and the mark his browser got logging in as one of
// them is his in all of them. Likewise "Kassie" spelt with the Kelvin sign and "kassie".
TEST_P(LoginOnEachDatabase, EveryLetterCaseOfANameIsOneName) {
    LiveSystem sys(m_options);
    const std::string kelvin = "\xE2\x84\xAA";
    const struct {
        const char* login;
        // As the guesser (six failures, past the five allowed) and, first, the agent type it.
        std::vector<std::string> typed;
    } cases[] = {
        {"émile", {"ÉMILE", "Émile", "ÉMILE", "ÉmilE", "Émile", "ÉMILE"}},
        {"kassie",
         {kelvin + "assie", kelvin + "ASSIE", kelvin + "assie", "KASSIE", kelvin + "assie",
          kelvin + "aSSIE"}},
    };
    int id = 400;
    for (const auto& c : cases) {
        const std::string right = "Right-Pass-" + std::to_string(id);
        sys.AddAgent(id, c.login, right);
        const std::string n = std::to_string(++id % 100);
        std::string mark;
        ASSERT_FALSE(sys.Login(c.typed.front(), right, "127.0.6." + n, &mark).empty()) << c.login;
        ASSERT_FALSE(mark.empty());

        const std::string office = "127.0.5." + n;
        for (const std::string& typed : c.typed)
            EXPECT_NE(PostLogin(sys, typed, "wrong", office).body.find("Login Failed."),
                      std::string::npos)
                << c.login;
        EXPECT_NE(PostLogin(sys, c.login, right, office).body.find(kRefusal), std::string::npos)
            << c.login;

        // Strangers fail in the name as stored, each from an address of its own: every stranger
        // now waits, but not the agent's browser, though he types the name in another case.
        for (int i = 0; i < 7; ++i)
            PostLogin(sys, c.login, "wrong", "127.7." + n + "." + std::to_string(i + 1));
        EXPECT_NE(PostLogin(sys, c.login, right, "127.0.8." + n).body.find(kRefusal),
                  std::string::npos)
            << c.login;
        EXPECT_FALSE(sys.Login(c.login, right, "127.0.6." + n, &mark).empty()) << c.login;
    }
}

// Outside an agent's IP ranges a right password is refused like a wrong one, and counted like
// one: otherwise the count would tell which guess was right.
TEST_P(LoginOnEachDatabase, ARightPasswordFromOutsideTheRangesCountsAsAFailure) {
    LiveSystem sys(m_options);
    const struct {
        int id;
        const char* login;
        const char* typed;
    } cases[] = {{501, "ranged1", "Ranged-Pass-1"}, {502, "ranged2", "wrong"}};
    for (const auto& c : cases) {
        sys.AddAgent(c.id, c.login, "Ranged-Pass-1");
        // 10.0.0.0 to 10.0.0.255; the loopback client lies outside.
        sys.Exec("INSERT INTO IPRanges (AgentID,GroupID,LowerRange,UpperRange) VALUES (" +
                 std::to_string(c.id) + ",0,167772160,167772415)");
        const std::string from = "127.0.9." + std::to_string(c.id % 100);
        for (int i = 0; i < 6; ++i)
            EXPECT_NE(PostLogin(sys, c.login, c.typed, from).body.find("Login Failed."),
                      std::string::npos)
                << c.typed;
        EXPECT_NE(PostLogin(sys, c.login, c.typed, from).body.find(kRefusal), std::string::npos)
            << c.typed;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, LoginOnEachDatabase, ::testing::Bool(), DatabaseName);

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
