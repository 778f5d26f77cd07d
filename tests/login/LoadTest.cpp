// Ordinary load on the whole installation: 64 browsers, each logged in with its own session,
// keep asking for pages at once for 30 seconds. More connections than the extension queues must
// wait their turn in the host, never be turned away.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "LiveSystem.h"

namespace {

constexpr int kClients = 64;
constexpr auto kDuration = std::chrono::seconds(30);

TEST(Load, SixtyFourLoggedInBrowsersGetEveryPageWithoutError) {
    LiveSystem sys;

    // Each browser logs in as it comes, two at a time: a login hashes the password on purpose
    // slowly, one name's checks run one after another, and a client gives up after 15 s of
    // silence. Each is a browser of its own (a login from a known browser would end the
    // sessions that browser holds).
    std::vector<std::string> sessions(kClients);
    {
        constexpr int kAtOnce = 2;
        std::vector<std::thread> logins;
        for (int t = 0; t < kAtOnce; ++t)
            logins.emplace_back([&, t] {
                for (int i = t; i < kClients; i += kAtOnce)
                    sessions[i] = sys.Login("admin", LiveSystem::kAdminPassword, "127.0.0.1");
            });
        for (std::thread& t : logins) t.join();
    }
    for (int i = 0; i < kClients; ++i) ASSERT_FALSE(sessions[i].empty()) << "login " << i;

    // What a browser asks for most: the keep-alive probe, the frame page, a ticket list.
    const char* const pages[] = {"/sessiontickler.orv", "/main.orv",
                                 "/ticketlist.orv?TicketBoxView=1"};
    std::atomic<long> answered{0};
    std::mutex lock;
    std::map<std::string, int> errors;  // "page: status line" -> how often
    const auto end = std::chrono::steady_clock::now() + kDuration;
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            for (int n = i; std::chrono::steady_clock::now() < end; ++n) {
                const char* page = pages[n % 3];
                const HttpAnswer a = sys.Request("GET", page, sessions[i]);
                ++answered;
                // A page that failed is still answered 200, with the exception page.
                if (a.status == 200 && a.body.find("Exception</title>") == std::string::npos)
                    continue;
                std::lock_guard guard(lock);
                ++errors[std::string(page) + ": " +
                         (a.statusLine.empty() ? "no answer"
                          : a.status == 200    ? "exception page"
                                               : a.statusLine)];
            }
        });
    for (std::thread& t : clients) t.join();

    std::string report;
    for (const auto& [what, count] : errors) report += what + " x" + std::to_string(count) + "\n";
    EXPECT_EQ(report, "") << "of " << answered << " answers";
    EXPECT_GT(answered, kClients);
}

}  // namespace
