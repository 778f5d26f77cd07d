// The login road over loopback against a real installation: login page, login answers, the
// keep-alive probe, long headers, refusals, URL credentials (a contact's address kept at login),
// single login, activity rows, a restart that keeps the sessions, expiry and the maintenance
// notice.
#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <regex>
#include <thread>

#include "LiveSystem.h"
#include "db/DatabaseMutex.h"

namespace {

constexpr const char* kSecondPassword = "Second-Pass-2";

class LoginFlow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sys = new LiveSystem();
        char hash[crypto_pwhash_STRBYTES];
        ASSERT_EQ(crypto_pwhash_str(hash, kSecondPassword, strlen(kSecondPassword),
                                    crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                    crypto_pwhash_MEMLIMIT_INTERACTIVE),
                  0);
        sys->Exec(
            std::string("INSERT INTO Agents (AgentID,LoginName,Password,Name,IsEnabled,IsDeleted,"
                        "IsNTUser,StyleSheetID,MaxReportRowsPerPage,HasLoggedIn,ObjectID) VALUES "
                        "(2,'agent2','") +
            hash + "','Second Agent',1,0,0,1,0,1,0)");
        sys->Exec("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (2,1)");
        // An agent whose stored hash was made from an empty password.
        ASSERT_EQ(crypto_pwhash_str(hash, "", 0, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                    crypto_pwhash_MEMLIMIT_INTERACTIVE),
                  0);
        sys->Exec(
            std::string("INSERT INTO Agents (AgentID,LoginName,Password,Name,IsEnabled,IsDeleted,"
                        "IsNTUser,StyleSheetID,MaxReportRowsPerPage,HasLoggedIn,ObjectID) VALUES "
                        "(3,'blank','") +
            hash + "','Blank Password',1,0,0,1,0,1,0)");
        sys->Exec("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (3,1)");
    }
    static void TearDownTestSuite() {
        delete sys;
        sys = nullptr;
    }
    static LiveSystem* sys;
};
LiveSystem* LoginFlow::sys = nullptr;

TEST_F(LoginFlow, LoginPageSetsSessionCookieAndShowsForm) {
    const HttpAnswer a = sys->Request("GET", "/LOGIN.ORV");
    ASSERT_EQ(a.status, 200);
    EXPECT_TRUE(std::regex_search(
        a.headers, std::regex("Set-Cookie: ORVSessionID=[A-Z]{16};expires=Thu 31-Dec-2099 "
                              "11:59:59 GMT; path=/; HttpOnly")))
        << a.headers;
    EXPECT_NE(a.body.find("id=\"loginForm\""), std::string::npos);
    EXPECT_NE(a.body.find("<TITLE>Tidewell Login</TITLE>"), std::string::npos);
    // The login page's data island carries no agent.
    EXPECT_EQ(a.body.find("<user>"), std::string::npos);
}

TEST_F(LoginFlow, RefusedLoginsShowLoginFailed) {
    const struct {
        const char* user;
        const char* password;
    } cases[] = {{"admin", "wrong"}, {"nobody", "x"}, {"admin", ""}, {"blank", ""}};
    for (const auto& c : cases) {
        const std::string cookie = sys->Request("GET", "/login.orv").SessionCookie();
        const HttpAnswer a =
            sys->Request("POST", "/login.orv", cookie,
                         FormBody({{"username", c.user}, {"password", c.password}}));
        EXPECT_EQ(a.status, 200) << c.user;
        EXPECT_NE(a.body.find("Login Failed."), std::string::npos) << c.user;
        EXPECT_FALSE(sys->Alive(cookie)) << c.user;
    }
}

TEST_F(LoginFlow, LoginRedirectsToFramesUnderFreshSessionId) {
    const std::string offered = sys->Request("GET", "/login.orv").SessionCookie();
    const HttpAnswer a =
        sys->Request("POST", "/login.orv", offered,
                     FormBody({{"username", "admin"}, {"password", LiveSystem::kAdminPassword}}));
    ASSERT_EQ(a.statusLine, "HTTP/1.1 302 Object Moved.");
    EXPECT_EQ(a.Header("Location"), "tidewell.orv");
    const std::string session = a.SessionCookie();
    ASSERT_EQ(session.size(), 16u);
    EXPECT_NE(session, offered);
    EXPECT_FALSE(sys->Alive(offered));
    EXPECT_TRUE(sys->Alive(session));

    const HttpAnswer frames = sys->Request("GET", "/tidewell.orv", session);
    EXPECT_NE(frames.body.find("id=\"mainFrame\""), std::string::npos);
    EXPECT_NE(frames.body.find("<isadmin>1</isadmin>"), std::string::npos);
    // The start page is the last page the main frame shows.
    const HttpAnswer main = sys->Request("GET", "/main.orv", session);
    EXPECT_NE(main.body.find("src=\"mytickets.orv?TicketBoxView="), std::string::npos) << main.body;
}

// Headers are read whole, however long: other sites' cookies on the same host ahead of the
// session's, and a user agent with many additions, keep the session and the browser as they are.
TEST_F(LoginFlow, LongHeadersKeepTheSessionAndTheBrowser) {
    const std::string session = sys->Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(session.empty());
    const std::string others = "other=" + std::string(12000, 'x') + "; ";
    const std::string agent = std::string(LiveSystem::kChrome) + " " + std::string(2000, 'y');
    const HttpAnswer frames =
        sys->Send("GET", "/tidewell.orv", "", "",
                  "Cookie: " + others + "ORVSessionID=" + session + "\r\n", agent);
    EXPECT_EQ(frames.status, 200);
    EXPECT_NE(frames.body.find("id=\"mainFrame\""), std::string::npos) << frames.body;
    EXPECT_NE(frames.body.find("<useragent>Chrome</useragent>"), std::string::npos);
}

TEST_F(LoginFlow, SessionTicklerAnswersWithoutCookie) {
    const std::string session = sys->Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(session.empty());
    const HttpAnswer known = sys->Request("GET", "/SessionTicklerNow.orv", session);
    EXPECT_NE(known.body.find("<Session Alive=\"1\"/>"), std::string::npos);
    EXPECT_EQ(known.Header("Content-type"), "text/xml");
    const HttpAnswer unknown = sys->Request("GET", "/sessiontickler.orv", "ABCDEFGHIJKLMNOP");
    EXPECT_NE(unknown.body.find("<Session Alive=\"0\"/>"), std::string::npos);
    const HttpAnswer none = sys->Request("GET", "/sessiontickler.orv");
    EXPECT_NE(none.body.find("<Session Alive=\"0\"/>"), std::string::npos);
    for (const HttpAnswer* a : {&known, &unknown, &none})
        EXPECT_EQ(a->headers.find("Set-Cookie"), std::string::npos);
    // A cookie longer than 16 letters is cut to 16 before the look-up.
    EXPECT_TRUE(sys->Alive(session + "XYZ"));
}

TEST_F(LoginFlow, BrowserGateOnTheLoginPage) {
    const struct {
        const char* agent;
        bool supported;
    } cases[] = {
        {"Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0", false},
        {"Mozilla/4.0 (compatible; MSIE 5.0; Windows NT 5.0)", false},
        {"Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 5.0)", true},
        {"Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0) like Gecko", true},
        {"curl/8.0", false},
        {LiveSystem::kChrome, true},
    };
    for (const auto& c : cases) {
        const HttpAnswer a = sys->Request("GET", "/login.orv", "", "", c.agent);
        const bool refused = a.body.find("from an unsupported Browser or OS!") != std::string::npos;
        EXPECT_EQ(refused, !c.supported) << c.agent;
        EXPECT_EQ(a.body.find("id=\"loginForm\"") != std::string::npos, c.supported) << c.agent;
        // The cookie is set either way, so a supported client behind it can still log in.
        EXPECT_EQ(a.SessionCookie().size(), 16u) << c.agent;
    }
    const HttpAnswer firefox = sys->Request("GET", "/login.orv", "", "", cases[0].agent);
    EXPECT_NE(firefox.body.find("Your unsupported Browser or OS: Firefox<br>"), std::string::npos);
}

// The desktop clients log in with credentials in the URL (a browser may not: see CrossSite).
TEST_F(LoginFlow, UrlCredentialsRedirectWithoutThem) {
    const std::string client = "TidewellClient.5.0";
    const HttpAnswer a = sys->Request("GET",
                                      std::string("/formdump.orv?x=1&username=admin&password=") +
                                          LiveSystem::kAdminPassword + "&y=2",
                                      "", "", client);
    ASSERT_EQ(a.status, 302);
    EXPECT_EQ(a.Header("Location"), "formdump.orv?x=1&y=2");
    const std::string session = a.SessionCookie();
    ASSERT_EQ(session.size(), 16u);
    const HttpAnswer page = sys->Request("GET", "/formdump.orv?x=1&y=2", session, "", client);
    EXPECT_NE(page.body.find("id=\"formDump\""), std::string::npos);

    // No cookie and no credentials: the login page at the asked URL.
    const HttpAnswer plain = sys->Request("GET", "/formdump.orv");
    EXPECT_NE(plain.body.find("id=\"loginForm\""), std::string::npos);
    EXPECT_EQ(plain.SessionCookie().size(), 16u);
    // A login post without cookie support.
    const HttpAnswer noCookie = sys->Request("POST", "/login.orv", "",
                                             FormBody({{"username", "admin"}, {"password", "x"}}));
    EXPECT_NE(noCookie.body.find("Your browser does not accept cookies."), std::string::npos);
}

// A desktop client that logs in on one of the contact pages with an address in the form finds
// the address in the agent's next new-contact form; a login on another page keeps none.
TEST_F(LoginFlow, UrlLoginOnAContactPageKeepsTheAddressForTheNewContact) {
    const std::string client = "TidewellClient.5.0";
    const std::string credentials =
        std::string(".orv?username=admin&password=") + LiveSystem::kAdminPassword;
    for (const std::string page : {"contactframe", "formdump"}) {
        SCOPED_TRACE(page);
        const HttpAnswer login = sys->Request("POST", "/" + page + credentials, "",
                                              FormBody({{"email", "walk.in@example.com"}}), client);
        ASSERT_EQ(login.status, 302) << login.body;
        const HttpAnswer form =
            sys->Request("GET", "/contact.orv", login.SessionCookie(), "", client);
        EXPECT_EQ(form.body.find("walk.in@example.com") != std::string::npos,
                  page == "contactframe")
            << form.body;
    }
}

TEST_F(LoginFlow, LostCookieNeedsTheRecoveryKeyAndAnotherAgentIdIsNoSession) {
    const std::string session = sys->Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(session.empty());
    // A request naming another agent than the cookie's session is treated as having none.
    const HttpAnswer other = sys->Request("GET", "/formdump.orv?ck_agentid=2", session);
    EXPECT_NE(other.body.find("id=\"loginForm\""), std::string::npos);
    // The same address and agent id alone do not hand out the agent's session.
    const HttpAnswer lost = sys->Request("GET", "/formdump.orv?ck_agentid=1");
    EXPECT_NE(lost.body.find("id=\"loginForm\""), std::string::npos);
    EXPECT_NE(lost.SessionCookie(), session);
}

TEST_F(LoginFlow, LogoutEndsTheSession) {
    const std::string session = sys->Login("admin", LiveSystem::kAdminPassword);
    ASSERT_TRUE(sys->Alive(session));
    const HttpAnswer a = sys->Request("GET", "/logout.orv", session);
    EXPECT_NE(a.body.find("id=\"loggedOut\""), std::string::npos);
    EXPECT_FALSE(sys->Alive(session));
}

TEST_F(LoginFlow, SingleLoginRefusesASecondAddress) {
    sys->SetParameter(23, "1");
    sys->RestartHost();
    const std::string first = sys->Login("agent2", kSecondPassword, "127.0.0.1");
    ASSERT_FALSE(first.empty());
    // Same address again: allowed.
    const std::string again = sys->Login("agent2", kSecondPassword, "127.0.0.1");
    EXPECT_FALSE(again.empty());
    const std::string cookie =
        sys->Request("GET", "/login.orv", "", "", LiveSystem::kChrome, "127.0.0.2").SessionCookie();
    const HttpAnswer refused =
        sys->Request("POST", "/login.orv", cookie,
                     FormBody({{"username", "agent2"}, {"password", kSecondPassword}}),
                     LiveSystem::kChrome, "127.0.0.2");
    EXPECT_EQ(refused.status, 200);
    EXPECT_NE(refused.body.find("Agent is already logged in!"), std::string::npos);
    sys->Request("GET", "/logout.orv", first);
    sys->Request("GET", "/logout.orv", again);
    sys->SetParameter(23, "0");
    sys->RestartHost();
}

TEST_F(LoginFlow, ActivityRowsForLoginAndForTheEndOfTheLastSession) {
    sys->SetParameter(48, "1");
    sys->SetParameter(49, "1");
    sys->RestartHost();
    // Releases queued before the restart run with the first job.
    sys->Request("GET", "/sessiontickler.orv");
    sys->Exec("DELETE FROM AgentActivityLog");
    const std::string session = sys->Login("agent2", kSecondPassword);
    ASSERT_FALSE(session.empty());
    EXPECT_EQ(sys->QueryInt("SELECT COUNT(*) FROM AgentActivityLog WHERE AgentID=2 AND "
                            "ActivityID=1 AND Data1='127.0.0.1'"),
              1);
    sys->Exec("UPDATE Tickets SET LockedBy=2");
    sys->Request("GET", "/logout.orv", session);
    // The release runs before the next job of a worker.
    sys->Request("GET", "/sessiontickler.orv");
    EXPECT_EQ(sys->QueryInt("SELECT COUNT(*) FROM AgentActivityLog WHERE AgentID=2 AND "
                            "ActivityID=2"),
              1);
    EXPECT_EQ(sys->QueryInt("SELECT COUNT(*) FROM Tickets WHERE LockedBy=2"), 0);
    // A refused login writes no row.
    sys->Login("agent2", "wrong");
    EXPECT_EQ(sys->QueryInt("SELECT COUNT(*) FROM AgentActivityLog WHERE ActivityID=1"), 1);
    sys->SetParameter(48, "0");
    sys->SetParameter(49, "0");
}

TEST_F(LoginFlow, RestartKeepsSessionsAndDropsThoseOfRemovedAgents) {
    const std::string admin = sys->Login("admin", LiveSystem::kAdminPassword);
    const std::string second = sys->Login("agent2", kSecondPassword);
    ASSERT_FALSE(admin.empty());
    ASSERT_FALSE(second.empty());
    sys->StopHost();
    sys->Exec("UPDATE Agents SET IsEnabled=0 WHERE AgentID=2");
    sys->StartHost();
    EXPECT_TRUE(sys->Alive(admin));
    EXPECT_FALSE(sys->Alive(second));
    const HttpAnswer frames = sys->Request("GET", "/tidewell.orv", admin);
    EXPECT_NE(frames.body.find("id=\"mainFrame\""), std::string::npos);
    sys->Exec("UPDATE Agents SET IsEnabled=1 WHERE AgentID=2");
}

TEST_F(LoginFlow, IdleSessionsExpireAtTheMonitorsRound) {
    const std::string session = sys->Login("admin", LiveSystem::kAdminPassword);
    ASSERT_TRUE(sys->Alive(session));
    sys->StopHost();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The first housekeeping round runs about a second after the start.
    sys->SetConfigDWORD("SessionTimeoutMinutes", 0);
    sys->StartHost();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_FALSE(sys->Alive(session));
    sys->SetConfigDWORD("SessionTimeoutMinutes", 20);
}

TEST_F(LoginFlow, MaintenanceNoticeWhileAnotherProcessHoldsTheMutex) {
    const std::string session = sys->Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(session.empty());
    {
        CDBMaintenanceMutex held;
        ASSERT_TRUE(held.Lock(1000));
        bool notice = false;
        for (int i = 0; i < 40 && !notice; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            notice = sys->Request("GET", "/formdump.orv", session)
                         .body.find(
                             "The Lumora Tidewell Engine is performing database "
                             "maintenance.") != std::string::npos;
        }
        EXPECT_TRUE(notice);
        const HttpAnswer page = sys->Request("GET", "/formdump.orv", session);
        EXPECT_NE(page.body.find("Please Wait"), std::string::npos);
        // A script's save gets the notice as its answer, in the shape of a page's own error
        // (code, message, "complete" false), and a status that says nothing was done.
        const HttpAnswer save =
            sys->Request("POST", "/ticketcategories.orv?POSTXML=1", session,
                         "<root><Form><Action>update</Action><ID>1</ID></Form></root>");
        EXPECT_EQ(save.status, 503) << save.body;
        EXPECT_EQ(save.Header("Content-type"), "text/xml");
        EXPECT_NE(save.body.find("<message>The Lumora Tidewell Engine is performing database "
                                 "maintenance.</message>"),
                  std::string::npos)
            << save.body;
        EXPECT_NE(save.body.find("<code>1542</code>"), std::string::npos) << save.body;
        EXPECT_NE(save.body.find("<complete>false</complete>"), std::string::npos) << save.body;
        // The probe and the login page are exempt.
        EXPECT_TRUE(sys->Alive(session));
        EXPECT_NE(sys->Request("GET", "/login.orv").body.find("id=\"loginForm\""),
                  std::string::npos);
        held.Unlock();
    }
    bool back = false;
    for (int i = 0; i < 40 && !back; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        back = sys->Request("GET", "/formdump.orv", session).body.find("id=\"formDump\"") !=
               std::string::npos;
    }
    EXPECT_TRUE(back);
}

}  // namespace
