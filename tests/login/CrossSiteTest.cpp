// Requests another site could make a logged-in browser send, over loopback against a real
// installation: each is refused with an error page and changes nothing unless it carries the
// session's token and names no other site; credentials in a link log no browser in.
#include <gtest/gtest.h>

#include "LiveSystem.h"
#include "foundation/Registry.h"

namespace {

// Passed as the last argument of Send by the desktop client test; the other tests leave that
// argument out.
constexpr const char* kDesktopClient = "TidewellClient.5.0";

// All tests share one installation, while SetUp gives each a new login and exactly one alert and
// one contact note. A count of 1 therefore means that nothing was deleted, and 0 that the request
// took effect.
class CrossSite : public ::testing::Test {
protected:
    // Started once for the suite, so whatever SetUp does not reset, such as a registry setting,
    // carries over to the next test.
    static void SetUpTestSuite() { sys = new LiveSystem(); }
    static void TearDownTestSuite() {
        delete sys;
        sys = nullptr;
    }
    void SetUp() override {
        session = sys->Login("admin", LiveSystem::kAdminPassword);
        ASSERT_FALSE(session.empty());
        // A complete header line with its line end, so that tests can append further headers to it
        // directly.
        token = "X-ORV-Token: " + sys->TokenOf(session) + "\r\n";
        sys->Exec("DELETE FROM AlertMsgs");
        sys->Exec("DELETE FROM ContactNotes");
        sys->Exec("INSERT INTO AlertMsgs (AgentID,Subject) VALUES (1,'keep')");
        sys->Exec("INSERT INTO ContactNotes (AgentID,ContactID,Note) VALUES (1,0,'keep')");
        // The table was emptied above, so the highest id is that of the note just inserted.
        note = std::to_string(sys->QueryInt("SELECT MAX(ContactNoteID) FROM ContactNotes"));
    }
    int Alerts() { return sys->QueryInt("SELECT COUNT(*) FROM AlertMsgs"); }
    int Notes() { return sys->QueryInt("SELECT COUNT(*) FROM ContactNotes"); }

    static LiveSystem* sys;
    std::string session, token, note;
};
LiveSystem* CrossSite::sys = nullptr;

// Asks for both the status and the wording, so a 403 given for another reason does not count. A
// false result only says that this refusal did not happen, which is why the tests also look at the
// row counts.
bool Refused(const HttpAnswer& a) {
    return a.status == 403 &&
           a.body.find("did not come from a page of this help desk") != std::string::npos;
}

TEST_F(CrossSite, ChangingRequestsWithoutProofChangeNothing) {
    // The installation's own origin, port included. Changing only the port already makes it a
    // foreign one, as the sibling port case does with Port() + 1.
    const std::string own = "Origin: http://127.0.0.1:" + std::to_string(sys->Port()) + "\r\n";
    const std::string deleteNote = "/contactnotes.orv?CONTACTID=0&action=delete&selectId=" + note;
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    // The first three attempts carry no token. The next three carry the right token but name
    // another origin or referer. The last two have a wrong token, and the final one pairs another
    // session's token with the right origin, so that the token alone is at fault.
    const struct {
        const char* what;
        std::string method, target, body, headers;
    } attempts[] = {
        {"link deleting a contact note", "GET", deleteNote, "", ""},
        {"link deleting every alert", "GET", "/client.orv?Action=alerts_delete_all", "", ""},
        {"form deleting every alert", "POST", "/client.orv?Action=alerts_delete_all", "a=1", form},
        {"token from another origin", "GET", deleteNote, "",
         token + "Origin: http://evil.test\r\n"},
        {"token from a sibling port", "GET", deleteNote, "",
         token + "Origin: http://127.0.0.1:" + std::to_string(sys->Port() + 1) + "\r\n"},
        {"token, foreign referer", "GET", deleteNote, "",
         token + "Referer: http://evil.test/page.html\r\n"},
        {"wrong token", "GET", deleteNote, "", "X-ORV-Token: AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n"},
        {"token of another session in the URL", "GET",
         deleteNote + "&ORVToken=" + sys->TokenOf(sys->Login("admin", LiveSystem::kAdminPassword)),
         "", own},
    };
    // Each attempt is sent with the valid session, so a refusal cannot be put down to a missing
    // login. The page header shows that the answer is a proper error page.
    for (const auto& a : attempts) {
        const HttpAnswer answer = sys->Send(a.method, a.target, session, a.body, a.headers);
        EXPECT_TRUE(Refused(answer)) << a.what << "\n" << answer.statusLine << answer.body;
        EXPECT_NE(answer.body.find("class=\"page-header\""), std::string::npos) << a.what;
    }
    // Checked once after all attempts: had any of them got through, its row would be gone.
    EXPECT_EQ(Alerts(), 1);
    EXPECT_EQ(Notes(), 1);

    // An XML form without an XML content type is no form; the script gets the error as XML.
    const HttpAnswer plain =
        sys->Send("POST", "/client.orv?Action=alerts_delete_all&POSTXML=1", session,
                  "<root><Form/></root>", token + "Content-Type: text/plain\r\n");
    EXPECT_NE(plain.body.find("must be sent as XML"), std::string::npos) << plain.body;
    EXPECT_EQ(Alerts(), 1);

    // The same requests from the pages themselves: the token by header, field or URL.
    EXPECT_FALSE(Refused(sys->Send("GET", deleteNote, session, "", token + own)));
    EXPECT_EQ(Notes(), 0);
    EXPECT_FALSE(Refused(sys->Send("POST", "/client.orv?Action=alerts_delete_all", session,
                                   "ORVToken=" + sys->TokenOf(session), form + own)));
    EXPECT_EQ(Alerts(), 0);
    // Showing pages need no proof.
    EXPECT_EQ(sys->Send("GET", "/contactnotes.orv?CONTACTID=0", session, "", "").status, 200);
}

// Behind a proxy the browser's origin is the configured host name, not the Host header.
TEST_F(CrossSite, AConfiguredHostNameIsTheOriginThatCounts) {
    // Written while the host is running and without a restart. The direct address, accepted as an
    // origin in the test above, must now be refused even with the right token.
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "HostName", "desk.example");
    const std::string deleteNote = "/contactnotes.orv?CONTACTID=0&action=delete&selectId=" + note;
    const std::string direct = "Origin: http://127.0.0.1:" + std::to_string(sys->Port()) + "\r\n";
    EXPECT_TRUE(Refused(sys->Send("GET", deleteNote, session, "", token + direct)));
    EXPECT_EQ(Notes(), 1);
    EXPECT_FALSE(Refused(
        sys->Send("GET", deleteNote, session, "", token + "Origin: http://desk.example\r\n")));
    EXPECT_EQ(Notes(), 0);
    // The installation is shared, so the setting must not stay for later tests. The checks above
    // use EXPECT, which does not leave the test, so this line is reached after a failure too.
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "HostName", "");
}

// The sessions a restart keeps keep their tokens: the pages open in the browser go on working.
TEST_F(CrossSite, TheTokenOutlivesARestart) {
    // The session and token were taken in SetUp, before the restart, and there is no new login.
    // The request below also names no origin, so the token alone has to be enough.
    sys->RestartHost();
    const std::string deleteNote = "/contactnotes.orv?CONTACTID=0&action=delete&selectId=" + note;
    EXPECT_FALSE(Refused(sys->Send("GET", deleteNote, session, "", token)));
    EXPECT_EQ(Notes(), 0);
}

TEST_F(CrossSite, DesktopClientsNeedNoToken) {
    // Unlike a browser, this client is logged in by the credentials in the URL, and the cookie of
    // that answer is its session.
    const std::string client = sys->Send("GET",
                                         std::string("/client.orv?Action=alerts_list&username=admin"
                                                     "&password=") +
                                             LiveSystem::kAdminPassword,
                                         "", "", "", kDesktopClient)
                                   .SessionCookie();
    // Stops the test here if the login gave no session, since the next request would then prove
    // nothing about tokens.
    ASSERT_EQ(client.size(), 16u);
    const HttpAnswer deleted =
        sys->Send("GET", "/client.orv?Action=alerts_delete_all", client, "", "", kDesktopClient);
    EXPECT_FALSE(Refused(deleted)) << deleted.body;
    // Needed beside the check above: an answer such as a login page would not be a refusal either,
    // but would leave the alert in place.
    EXPECT_EQ(Alerts(), 0);
}

TEST_F(CrossSite, CredentialsInALinkLogNoBrowserIn) {
    const std::string link =
        std::string("/formdump.orv?username=admin&password=") + LiveSystem::kAdminPassword;
    // The second target reuses the query of the first, giving
    // "/login.orv?username=admin&password=" and the password, so the login page itself is tried as
    // well.
    for (const std::string& target : {link, "/login.orv?" + link.substr(link.find('?') + 1)}) {
        const HttpAnswer a = sys->Request("GET", target);
        EXPECT_NE(a.body.find("id=\"loginForm\""), std::string::npos) << target;
        // Follows up with whatever cookie the first answer set: a login form again shows that no
        // session was logged in behind the page.
        const HttpAnswer after = sys->Request("GET", "/formdump.orv", a.SessionCookie());
        EXPECT_NE(after.body.find("id=\"loginForm\""), std::string::npos) << target;
    }
    // A login form on another site's page.
    const std::string cookie = sys->Request("GET", "/login.orv").SessionCookie();
    const HttpAnswer posted = sys->Send(
        "POST", "/login.orv", cookie,
        FormBody({{"username", "admin"}, {"password", LiveSystem::kAdminPassword}}),
        "Content-Type: application/x-www-form-urlencoded\r\nOrigin: http://evil.test\r\n");
    EXPECT_NE(posted.status, 302);
    EXPECT_NE(posted.body.find("The login came from another site."), std::string::npos)
        << posted.statusLine << posted.body;
    // The refused login must not hand the browser a new session cookie either.
    EXPECT_TRUE(posted.SessionCookie().empty());
}

}  // namespace
