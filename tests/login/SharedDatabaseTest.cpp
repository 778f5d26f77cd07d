// Two front ends on one PostgreSQL database, each a real host with a run folder of its own: the
// second one's start and stop leave the first one's agents and their work alone, each checks in
// on a Servers row of its own, a change made through one reaches the other's caches, an agent's
// work on one outlives his sessions on the other, a changed login ends them everywhere, and a
// restore on one keeps the other.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "LiveSystem.h"

namespace {

// A PostgreSQL database of the test's own, so that the front ends see only each other.
class SharedDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        m_name = "orvfronts_" + std::to_string(getpid());
        m_conn = LiveSystem::CreatePgDatabase(m_name);
        if (m_conn.empty()) GTEST_SKIP() << "ORV_TEST_PG is not set";
    }
    void TearDown() override { LiveSystem::DropPgDatabase(m_name); }

    std::string m_name, m_conn;
};

// Polls until the condition holds, about ten seconds at most (a few monitor rounds).
bool Eventually(const std::function<bool()>& condition, int seconds = 10) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

// The ticket categories a page of the front end lists come from its cache.
bool ShowsCategory(LiveSystem& sys, const std::string& session, const char* text) {
    return sys.Request("GET", "/editsignaturepref.orv?selectId=0", session).body.find(text) !=
           std::string::npos;
}

HttpAnswer SaveCategory(LiveSystem& sys, const std::string& session, const char* text) {
    return sys.Request("POST", "/editticketcategory.orv?ID=0&POSTXML=1", session,
                       std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><Form>"
                                   "<Description>") +
                           text + "</Description></Form></root>");
}

// An agent's reply in progress: the ticket he holds locked and his unsaved message.
void StartReply(LiveSystem& sys, int agentId) {
    const std::string agent = std::to_string(agentId);
    sys.Exec("INSERT INTO Tickets (TicketBoxID,OwnerID,IsDeleted,LockedBy,Subject) VALUES (1," +
             agent + ",0," + agent + ",'Printer on fire')");
    const int ticket = sys.QueryInt("SELECT MAX(TicketID) FROM Tickets");
    sys.Exec("INSERT INTO OutboundMessages (TicketID,IsDeleted,AgentID) VALUES (" +
             std::to_string(ticket) + ",3," + agent + ")");
}

TEST_F(SharedDatabase, FrontEndsKeepEachOthersWorkAndShareTheirChanges) {
    LiveSystem a({m_conn, ""});
    ASSERT_TRUE(Eventually(
        [&] { return a.QueryInt("SELECT WebStatus FROM Servers WHERE ServerID=1") == 1; }));
    const std::string agentOnA = a.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(agentOnA.empty());
    // The administrator's reply in progress on A.
    StartReply(a, 1);
    const std::string kept =
        "SELECT COUNT(*) FROM OutboundMessages WHERE IsDeleted=3 AND AgentID=1";
    const std::string locked = "SELECT COUNT(*) FROM Tickets WHERE LockedBy=1";

    {
        // A second front end shares the key file, as the secrets in the database need it.
        LiveSystem b({m_conn, a.RunFolder() + "/tidewell.key"});
        const int bId = a.QueryInt("SELECT MAX(ServerID) FROM Servers");
        EXPECT_GT(bId, 1);
        const std::string bUp =
            "SELECT WebStatus FROM Servers WHERE ServerID=" + std::to_string(bId);
        ASSERT_TRUE(Eventually([&] { return a.QueryInt(bUp) == 1; }));
        // B's first jobs run its start-up release.
        const std::string agentOnB = b.Login("admin", LiveSystem::kAdminPassword);
        ASSERT_FALSE(agentOnB.empty());
        EXPECT_EQ(a.QueryInt(kept), 1);
        EXPECT_EQ(a.QueryInt(locked), 1);
        EXPECT_EQ(a.QueryInt("SELECT WebStatus FROM Servers WHERE ServerID=1"), 1);
        const std::string servers = b.Request("GET", "/servers.orv", agentOnB).body;
        EXPECT_NE(servers.find("Main Server"), std::string::npos) << servers;
        EXPECT_NE(servers.find("Front end "), std::string::npos) << servers;

        // B caches the category names; a category saved on A shows there within rounds.
        const auto bShows = [&](const char* text) { return ShowsCategory(b, agentOnB, text); };
        ASSERT_FALSE(bShows("Toner and paper"));
        const HttpAnswer saved = SaveCategory(a, agentOnA, "Toner and paper");
        ASSERT_EQ(saved.status, 200) << saved.body;
        EXPECT_TRUE(Eventually([&] { return bShows("Toner and paper"); }));

        // A change made in the database itself reaches both once its marks are raised there.
        const auto aShows = [&](const char* text) { return ShowsCategory(a, agentOnA, text); };
        a.Exec(
            "UPDATE TicketCategories SET Description='Ink and paper' WHERE "
            "Description='Toner and paper'");
        a.Exec("UPDATE Servers SET ReloadConfig=COALESCE(ReloadConfig,0)+1");
        EXPECT_TRUE(Eventually([&] { return aShows("Ink and paper") && bShows("Ink and paper"); }));

        // B restarts (its own sessions come back from its file) and stops for good.
        b.RestartHost();
        ASSERT_TRUE(Eventually([&] { return a.QueryInt(bUp) == 1; }));
        b.Request("GET", "/login.orv");
        b.StopHost();
        EXPECT_EQ(a.QueryInt(bUp), 0);
    }
    EXPECT_EQ(a.QueryInt("SELECT WebStatus FROM Servers WHERE ServerID=1"), 1);
    EXPECT_EQ(a.QueryInt(kept), 1);
    EXPECT_EQ(a.QueryInt(locked), 1);
    EXPECT_EQ(a.Request("GET", "/main.orv", agentOnA).status, 200);
}

// An agent working on both front ends: his last session on B ends (logout, or the session page's
// ClearSession), and the ticket he holds and the reply he writes on A stay his; they are released
// when his last session on A ends too.
TEST_F(SharedDatabase, AFrontEndReleasesOnlyWhatItsOwnSessionsHold) {
    LiveSystem a({m_conn, ""});
    LiveSystem b({m_conn, a.RunFolder() + "/tidewell.key"});
    a.AddAgent(2, "agent2", "Agent-Pass-3");
    const std::string onA = a.Login("agent2", "Agent-Pass-3");
    ASSERT_FALSE(onA.empty());
    StartReply(a, 2);
    const std::string held =
        "SELECT (SELECT COUNT(*) FROM Tickets WHERE LockedBy=2) + (SELECT COUNT(*) FROM "
        "OutboundMessages WHERE IsDeleted=3 AND AgentID=2)";
    ASSERT_EQ(a.QueryInt(held), 2);

    const std::string admin = b.Login("admin", LiveSystem::kAdminPassword);
    const auto endOnB = [&](bool logout) {
        const std::string onB = b.Login("agent2", "Agent-Pass-3");
        ASSERT_FALSE(onB.empty());
        if (logout)
            b.Request("GET", "/logout.orv", onB);
        else
            b.Request("GET", "/sessioninfo.orv?ClearSession=" + onB, admin);
        ASSERT_FALSE(b.Alive(onB));
        // B releases before its next job.
        b.Request("GET", "/login.orv");
        b.Request("GET", "/login.orv");
    };
    endOnB(true);
    EXPECT_EQ(a.QueryInt(held), 2);
    endOnB(false);
    EXPECT_EQ(a.QueryInt(held), 2);
    EXPECT_TRUE(a.Alive(onA));

    a.Request("GET", "/logout.orv", onA);
    a.Request("GET", "/login.orv");
    a.Request("GET", "/login.orv");
    EXPECT_EQ(a.QueryInt(held), 0);
}

// A new password, login name or login type, or a disabled agent, saved on A ends the agent's
// sessions on B within the monitor's round; a login on B with the new password stays.
TEST_F(SharedDatabase, ALoginChangedOnOneFrontEndEndsTheAgentsSessionsOnEvery) {
    LiveSystem a({m_conn, ""});
    LiveSystem b({m_conn, a.RunFolder() + "/tidewell.key"});
    a.AddAgent(2, "agent2", "Agent-Pass-3");
    const std::string admin = a.Login("admin", LiveSystem::kAdminPassword);
    const std::string adminOnB = b.Login("admin", LiveSystem::kAdminPassword);
    const struct {
        const char* change;
        std::string form;
        const char* newPassword;  // logs in on B at once; nullptr: none can
    } changes[] = {
        {"password", AgentForm(2, "agent2", "Agent two", "Agent-Pass-4", true, "1"),
         "Agent-Pass-4"},
        {"login name", AgentForm(2, "agent2b", "Agent two", "********", true, "1"), nullptr},
        {"disabled", AgentForm(2, "agent2", "Agent two", "********", false, "1"), nullptr},
        {"login type", AgentForm(2, "agent2", "Agent two", "", true, "1", 1, "OFFICE"), nullptr},
    };
    const auto save = [&](const std::string& form) {
        const HttpAnswer saved = a.Request("POST", "/editagent.orv?POSTXML=1", admin, form);
        EXPECT_EQ(saved.body.find("ORV "), std::string::npos) << saved.body;
    };
    for (const auto& c : changes) {
        save(AgentForm(2, "agent2", "Agent two", "Agent-Pass-3", true, "1"));
        const std::string onB = b.Login("agent2", "Agent-Pass-3");
        ASSERT_TRUE(b.Alive(onB)) << c.change;
        save(c.form);
        const std::string again = c.newPassword ? b.Login("agent2", c.newPassword) : "";
        EXPECT_TRUE(Eventually([&] { return !b.Alive(onB); })) << c.change;
        if (c.newPassword) EXPECT_TRUE(b.Alive(again)) << c.change;
    }
    EXPECT_TRUE(a.Alive(admin));
    EXPECT_TRUE(b.Alive(adminOnB));
}

// A backup taken before B was set up, restored on A: B keeps its Servers row (on the servers
// page, checking in), and a change saved on A reaches B's caches within a few seconds.
TEST_F(SharedDatabase, ARestoreOnOneFrontEndKeepsTheOthers) {
    LiveSystem a({m_conn, ""});
    std::string admin = a.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(admin.empty());
    ASSERT_EQ(a.PostMaintenance(admin, "dbbackups.orv", "<Action>backup</Action>").status, 200);
    ASSERT_NE(a.AwaitMaintenance(admin).find("<Results Code=\"4\""), std::string::npos);
    std::string backup;
    for (const auto& e : std::filesystem::directory_iterator(a.RunFolder() + "/backup"))
        backup = e.path().filename().string();

    LiveSystem b({m_conn, a.RunFolder() + "/tidewell.key"});
    const int bId = a.QueryInt("SELECT MAX(ServerID) FROM Servers");
    ASSERT_GT(bId, 1);
    const std::string bRow = " FROM Servers WHERE ServerID=" + std::to_string(bId);
    ASSERT_TRUE(Eventually([&] { return a.QueryInt("SELECT WebStatus" + bRow) == 1; }));

    ASSERT_EQ(a.PostMaintenance(admin, "dbbackups.orv",
                                "<Action>restore</Action><SELECTID>" + backup + "</SELECTID>")
                  .status,
              200);
    const std::string results = a.AwaitMaintenance(admin);
    ASSERT_NE(results.find("<Results Code=\"4\""), std::string::npos) << results;
    EXPECT_EQ(a.QueryInt("SELECT WebStatus" + bRow), 1);
    const std::string servers = a.Request("GET", "/servers.orv", admin).body;
    EXPECT_NE(servers.find("Main Server"), std::string::npos) << servers;
    EXPECT_NE(servers.find("Front end "), std::string::npos) << servers;

    const std::string onB = b.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(onB.empty());
    ASSERT_FALSE(ShowsCategory(b, onB, "Staples and clips"));
    ASSERT_EQ(SaveCategory(a, admin, "Staples and clips").status, 200);
    EXPECT_TRUE(Eventually([&] { return ShowsCategory(b, onB, "Staples and clips"); }, 5));

    // B's check-in still finds its row: stopping, it says so there.
    b.StopHost();
    EXPECT_EQ(a.QueryInt("SELECT WebStatus" + bRow), 0);
}

}  // namespace
