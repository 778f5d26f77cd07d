// Changing how an agent logs in ends his other sessions at once, over loopback against a real
// installation: a new password, a disabled agent; the session of the administrator who made the
// change stays.
#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "LiveSystem.h"

namespace {

constexpr const char* kAgentPassword = "Agent-Pass-3";

bool Alive(LiveSystem& sys, const std::string& cookie) {
    const HttpAnswer a = sys.Request("GET", "/sessiontickler.orv", cookie);
    return a.body.find("<Session Alive=\"1\"/>") != std::string::npos;
}

std::string Field(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

// The edit page's form for an agent with stored password; "********" keeps the password.
std::string AgentForm(int agentId, const std::string& login, const std::string& name,
                      const std::string& password, bool enabled, const std::string& groups) {
    return "<?xml version=\"1.0\"?><root><Form>" + Field("Action", "update") +
           Field("AgentID", std::to_string(agentId)) + Field("Enabled", enabled ? "1" : "0") +
           Field("FirstName", name) + Field("AgentOrGroup", "Agent") + Field("Agent", "0") +
           Field("AppAgentOrGroup", "Agent") + Field("AgentApp", "0") + Field("UserType", "0") +
           Field("Password", password) + Field("Username", login) +
           Field("GroupIDCollection", groups) + Field("PersonalDataMaxID", "0") +
           Field("PersonalDataIDCollection", "") + Field("DefaultEmail", "") +
           Field("RequireGetOldest", "0") + "</Form></root>";
}

TEST(SessionEnd, ANewPasswordOrDisablingEndsTheAgentsOtherSessions) {
    LiveSystem sys;
    char hash[crypto_pwhash_STRBYTES];
    ASSERT_EQ(
        crypto_pwhash_str(hash, kAgentPassword, strlen(kAgentPassword),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE),
        0);
    sys.Exec(std::string("INSERT INTO Agents (AgentID,LoginName,Password,Name,IsEnabled,IsDeleted,"
                         "IsNTUser,StyleSheetID,MaxReportRowsPerPage,HasLoggedIn,ObjectID) VALUES "
                         "(2,'agent2','") +
             hash + "','Second Agent',1,0,0,1,0,1,0)");
    sys.Exec("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (2,1)");

    const std::string admin = sys.Login("admin", LiveSystem::kAdminPassword);
    const std::string adminElsewhere = sys.Login("admin", LiveSystem::kAdminPassword);
    const std::string agent = sys.Login("agent2", kAgentPassword);
    const std::string agentElsewhere = sys.Login("agent2", kAgentPassword);
    for (const std::string* s : {&admin, &adminElsewhere, &agent, &agentElsewhere})
        ASSERT_TRUE(Alive(sys, *s));
    auto save = [&](const std::string& form) {
        const HttpAnswer a = sys.Request("POST", "/editagent.orv?POSTXML=1", admin, form);
        EXPECT_EQ(a.body.find("ORV "), std::string::npos) << a.body;
    };

    // Saving without a change of password leaves every session.
    save(AgentForm(2, "agent2", "Second Agent", "********", true, "1"));
    EXPECT_TRUE(Alive(sys, agent));

    // A new password (after a leak, say): both of the agent's browsers are out, the new
    // password logs in, the old one does not.
    save(AgentForm(2, "agent2", "Second Agent", "Agent-Pass-4", true, "1"));
    EXPECT_FALSE(Alive(sys, agent));
    EXPECT_FALSE(Alive(sys, agentElsewhere));
    EXPECT_TRUE(Alive(sys, admin));
    EXPECT_TRUE(sys.Login("agent2", kAgentPassword).empty());
    const std::string again = sys.Login("agent2", "Agent-Pass-4");
    ASSERT_TRUE(Alive(sys, again));

    // Disabling him ends that one too.
    save(AgentForm(2, "agent2", "Second Agent", "********", false, "1"));
    EXPECT_FALSE(Alive(sys, again));

    // The administrator's own new password ends his other browser, not the one he used.
    save(AgentForm(1, "admin", "Administrator", "Tide-Test-2", true, ""));
    EXPECT_FALSE(Alive(sys, adminElsewhere));
    EXPECT_TRUE(Alive(sys, admin));
}

}  // namespace
