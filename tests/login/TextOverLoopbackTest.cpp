// Text beyond Latin-1 over loopback, as a browser sends it: an agent saved through the XML form of
// the agents page keeps his name as typed and logs in with a password of Cyrillic letters, "€",
// "–" and a typographic apostrophe typed into the url-encoded login form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "LiveSystem.h"

namespace {

// Joins the parts as they are and escapes nothing, so a value holding "<" or "&" would break the
// form; the names and passwords used below contain neither.
std::string Field(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

// The XML declaration names no encoding, so by the XML standard the bytes count as UTF-8, which is
// how the test spells its name and passwords. Only the id, name and password vary between posts.
std::string AgentForm(int agentId, const std::string& name, const std::string& password) {
    return "<?xml version=\"1.0\"?><root><Form>" + Field("Action", "update") +
           Field("AgentID", std::to_string(agentId)) + Field("Enabled", "1") +
           Field("FirstName", name) + Field("Username", "vera") + Field("UserType", "0") +
           Field("Domain", "") + Field("Password", password) + Field("AgentOrGroup", "Agent") +
           Field("Agent", "0") + Field("Group", "0") + Field("AppAgentOrGroup", "Agent") +
           Field("AgentApp", "0") + Field("GroupApp", "0") + Field("GroupIDCollection", "1") +
           Field("PersonalDataMaxID", "0") + Field("PersonalDataIDCollection", "") +
           Field("DefaultEmail", "") + Field("RequireGetOldest", "0") + "</Form></root>";
}

// The parameter picks the database: true needs a PostgreSQL server, false runs with the default
// options.
class TextOverLoopback : public ::testing::TestWithParam<bool> {};

TEST_P(TextOverLoopback, AnAgentSavedWithTextBeyondLatin1LogsInWithHisPassword) {
    const char* postgres = std::getenv("ORV_TEST_PG");
    // A variable that is set but empty counts as unset, so the case is skipped rather than run
    // against no server.
    if (GetParam() && !(postgres && *postgres)) GTEST_SKIP() << "ORV_TEST_PG is not set";
    TemporaryPgDatabase database;
    LiveSystem::Options options;
    // The process id keeps test runs going on at the same time on one machine from sharing a
    // database.
    if (GetParam()) options.pgsql = database.Create("orvtext_" + std::to_string(getpid()));
    LiveSystem sys(options);
    const std::string admin = sys.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(admin.empty());
    // A hex escape takes in every hex digit after it, so the character following each one must not
    // be such a digit; the space and the "N" of "Neill" end theirs properly.
    const std::string name =
        "\xD0\x92\xD0\xB5\xD1\x80\xD0\xB0 O\xE2\x80\x99Neill \xE2\x80\x93 \xE2\x82\xAC";
    std::string cyrillic10;
    // Ten letters of two bytes each: 10 characters but 20 bytes, so a limit counted in bytes would
    // show here.
    for (const char* letter : {"\xD0\x90", "\xD0\x91", "\xD0\x92", "\xD0\x93", "\xD0\x94",
                               "\xD0\x95", "\xD0\x96", "\xD0\x97", "\xD0\x98", "\xD0\x99"})
        cyrillic10 += letter;
    // The first post carries 0, as vera does not exist yet; later rounds post the id read back
    // below, so they change the password of the same agent.
    int agentId = 0;
    for (const std::string& password :
         {std::string("\xD0\x9F\xD0\xB0\xD1\x80\xE2\x82\xAC-1x"), cyrillic10,
          std::string("it\xE2\x80\x99s \xE2\x80\x93 \xD0\x96")}) {
        const HttpAnswer saved = sys.Request("POST", "/editagent.orv?POSTXML=1", admin,
                                             AgentForm(agentId, name, password));
        ASSERT_EQ(saved.status, 200) << saved.body;
        // The status alone does not settle the save, so the body is searched for an error as well.
        ASSERT_EQ(saved.body.find("Error"), std::string::npos) << saved.body;
        agentId = sys.QueryInt("SELECT AgentID FROM Agents WHERE LoginName='vera'");
        ASSERT_GT(agentId, 1);
        EXPECT_FALSE(sys.Login("vera", password).empty()) << password;
        // A login that ignored the tail of a password, or accepted anything, would pass the check
        // above but fail this one.
        EXPECT_TRUE(sys.Login("vera", password + "x").empty()) << password;
    }
    // The list shows the name as it was typed.
    const HttpAnswer list = sys.Request("GET", "/agents.orv", admin);
    // Compares raw UTF-8 bytes, so a name lost to "?" or written as character references would not
    // be found.
    EXPECT_NE(list.body.find(name), std::string::npos) << list.body;
}

INSTANTIATE_TEST_SUITE_P(Backends, TextOverLoopback, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "PostgreSQL" : "SQLite";
                         });

}  // namespace
