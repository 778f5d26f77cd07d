// Failed logins per name and per address: free failures, waits that double up to their limits,
// a success that clears only the name, letter case of names, and limits switched off.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "LiveSystem.h"
#include "runtime/LoginThrottle.h"

namespace {

using std::chrono::seconds;
using Clock = CLoginThrottle::Clock;

TEST(LoginThrottle, WaitsGrowPerNameAndPerAddressAndStayShortForAName) {
    CLoginThrottle t;
    const CLoginThrottle::Limits limits{3, 6};
    Clock::time_point now{};
    auto fail = [&](const char* name, const char* address) {
        now += seconds(1);
        EXPECT_EQ(t.SecondsToWait(name, address, limits, now), 0) << name << " " << address;
        t.Record(name, address, false, now);
    };
    for (int i = 0; i < 3; ++i) fail("dana", "10.0.0.1");
    EXPECT_EQ(t.SecondsToWait("dana", "10.0.0.9", limits, now), 0);
    fail("Dana", "10.0.0.2");
    // The fourth failure of the name, in any letter case, from any address: one second.
    EXPECT_EQ(t.SecondsToWait("DANA", "10.0.0.9", limits, now), 1);
    EXPECT_EQ(t.SecondsToWait("eli", "10.0.0.9", limits, now), 0);
    // Doubling, but never past the name's short limit.
    for (int i = 0; i < 12; ++i) {
        now += seconds(60);
        t.Record("dana", "10.0.0." + std::to_string(10 + i), false, now);
    }
    EXPECT_EQ(t.SecondsToWait("dana", "10.0.0.99", limits, now), 30);
    EXPECT_EQ(t.SecondsToWait("dana", "10.0.0.99", limits, now + seconds(30)), 0);

    // One address guessing many names: its own count, with the longer limit.
    for (int i = 0; i < 20; ++i) {
        now += seconds(1);
        t.Record("user" + std::to_string(i), "10.9.9.9", false, now);
    }
    EXPECT_EQ(t.SecondsToWait("someone", "10.9.9.9", limits, now), 300);
    // A success clears the name, not the address.
    t.Record("dana", "10.0.0.1", true, now);
    EXPECT_EQ(t.SecondsToWait("dana", "10.0.0.99", limits, now), 0);
    EXPECT_EQ(t.SecondsToWait("dana", "10.9.9.9", limits, now), 300);
    // Limits of 0 count nothing; failures are forgotten after a quarter of an hour.
    EXPECT_EQ(t.SecondsToWait("x", "10.9.9.9", {0, 0}, now), 0);
    EXPECT_EQ(t.SecondsToWait("x", "10.9.9.9", limits, now + seconds(15 * 60)), 0);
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
    EXPECT_NE(refused.find("Too many failed logins: please try again in"), std::string::npos)
        << refused;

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

}  // namespace
