// Changing how an agent logs in ends his other sessions at once, over loopback against a real
// installation: a new password, a disabled agent; the session of the administrator who made the
// change stays.
#include <gtest/gtest.h>

#include <string>

#include "LiveSystem.h"

namespace {

constexpr const char* kAgentPassword = "Agent-Pass-3";

TEST(SessionEnd, ANewPasswordOrDisablingEndsTheAgentsOtherSessions) {
    LiveSystem sys;
    sys.AddAgent(2, "agent2", kAgentPassword);

    const std::string admin = sys.Login("admin", LiveSystem::kAdminPassword);
    const std::string adminElsewhere = sys.Login("admin", LiveSystem::kAdminPassword);
    const std::string agent = sys.Login("agent2", kAgentPassword);
    const std::string agentElsewhere = sys.Login("agent2", kAgentPassword);
    for (const std::string* s : {&admin, &adminElsewhere, &agent, &agentElsewhere})
        ASSERT_TRUE(sys.Alive(*s));
    auto save = [&](const std::string& form) {
        const HttpAnswer a = sys.Request("POST", "/editagent.orv?POSTXML=1", admin, form);
        EXPECT_EQ(a.body.find("ORV "), std::string::npos) << a.body;
    };

    // Saving without a change of password leaves every session.
    save(AgentForm(2, "agent2", "Second Agent", "********", true, "1"));
    EXPECT_TRUE(sys.Alive(agent));

    // A new password (after a leak, say): both of the agent's browsers are out, the new
    // password logs in, the old one does not.
    save(AgentForm(2, "agent2", "Second Agent", "Agent-Pass-4", true, "1"));
    EXPECT_FALSE(sys.Alive(agent));
    EXPECT_FALSE(sys.Alive(agentElsewhere));
    EXPECT_TRUE(sys.Alive(admin));
    EXPECT_TRUE(sys.Login("agent2", kAgentPassword).empty());
    const std::string again = sys.Login("agent2", "Agent-Pass-4");
    ASSERT_TRUE(sys.Alive(again));

    // Disabling him ends that one too.
    save(AgentForm(2, "agent2", "Second Agent", "********", false, "1"));
    EXPECT_FALSE(sys.Alive(again));

    // The administrator's own new password ends his other browser, not the one he used.
    save(AgentForm(1, "admin", "Administrator", "Tide-Test-2", true, ""));
    EXPECT_FALSE(sys.Alive(adminElsewhere));
    EXPECT_TRUE(sys.Alive(admin));
}

}  // namespace
