// Hostile requests from outside against a running installation: XML forms that declare entities,
// credentials in URLs and forms, URL parameter names that are no XML, and the time a refused
// login takes for every kind of name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "LiveSystem.h"
#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "tests/support/HostileXml.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Resident memory of a process in MB.
double ResidentMB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return -1;
}

class HostileRequests : public ::testing::Test {
protected:
    // The suite fails logins by the hundred on purpose: the limit on failed logins, tested on
    // its own, would refuse most of them before they are checked.
    static void SetUpTestSuite() {
        sys = new LiveSystem();
        sys->SetConfigDWORD("LoginFailuresPerName", 0);
        sys->SetConfigDWORD("LoginFailuresPerAddress", 0);
    }
    static void TearDownTestSuite() {
        delete sys;
        sys = nullptr;
    }
    // Milliseconds the answer took, with the answer.
    static double Timed(const std::string& method, const std::string& target,
                        const std::string& cookie, const std::string& body, HttpAnswer& answer) {
        const auto start = Clock::now();
        answer = sys->Request(method, target, cookie, body);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    static LiveSystem* sys;
};
LiveSystem* HostileRequests::sys = nullptr;

// One entity of 30,000 bytes used 10,000 times (a 60 KB body that once became 300 MB of text),
// and nested entities: refused at once, before any session check, without the memory to match.
TEST_F(HostileRequests, EntityBombsInXmlFormsAreRefusedAtOnce) {
    const std::string quadratic = hostile_xml::QuadraticForm();
    const std::string laughs = hostile_xml::NestedEntitiesForm();

    HttpAnswer answer;
    Timed("POST", "/login.orv?POSTXML=1", "", quadratic, answer);  // the worker's first page
    const double before = ResidentMB(sys->HostPid());
    for (const std::string& target : {"/login.orv?POSTXML=1", "/ticketlist.orv?POSTXML=1"}) {
        for (const std::string* body : {&quadratic, &laughs}) {
            std::vector<double> times;
            for (int i = 0; i < 9; ++i) {
                times.push_back(Timed("POST", target, "", *body, answer));
                ASSERT_EQ(answer.status, 200) << target;
                EXPECT_NE(answer.body.find("<message>The XML form was refused: it declares a "
                                           "document type</message>"),
                          std::string::npos)
                    << answer.body.substr(0, 300);
                EXPECT_NE(answer.body.find("<code>1540</code>"), std::string::npos);
            }
            EXPECT_LT(Median(times), 100.0) << target;
        }
    }
    EXPECT_LT(ResidentMB(sys->HostPid()) - before, 32.0);
}

// Neither a failed login (through the URL or the form) nor any other page writes a password back.
TEST_F(HostileRequests, PasswordsAreNeverEchoed) {
    constexpr const char* kSecret = "Echo-Secret-81";
    const std::string cookie = sys->Request("GET", "/login.orv").SessionCookie();
    for (const std::string& target :
         {std::string("/tidewell.orv?username=admin&password=") + kSecret + "&x=1",
          std::string("/formdump.orv?USERNAME=admin&PassWord=") + kSecret,
          std::string("/main.orv?user&name=admin&pass%77ord=") + kSecret,
          std::string("/login.orv?password=") + kSecret}) {
        const HttpAnswer fresh = sys->Request("GET", target);
        EXPECT_EQ(fresh.status, 200) << target;
        EXPECT_EQ(fresh.body.find(kSecret), std::string::npos) << target;
        const HttpAnswer posted = sys->Request(
            "POST", target, cookie, FormBody({{"username", "admin"}, {"password", kSecret}}));
        EXPECT_EQ(posted.body.find(kSecret), std::string::npos) << target;
        EXPECT_EQ(posted.headers.find(kSecret), std::string::npos) << target;
    }
    // Logged in, a page given credentials in its URL does not show them, nor does the frame
    // page that offers the last page again.
    const std::string session = sys->Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(session.empty());
    const std::string view = std::to_string(sys->QueryInt(
        "SELECT TicketBoxViewID FROM TicketBoxViews WHERE AgentID=1 AND TicketBoxViewTypeID=1"));
    for (const std::string& target :
         {"/mytickets.orv?username=x&password=" + std::string(kSecret) + "&TicketBoxView=" + view,
          std::string("/main.orv"), std::string("/sessioninfo.orv?password=") + kSecret}) {
        const HttpAnswer page = sys->Request("GET", target, session);
        EXPECT_EQ(page.status, 200) << target;
        EXPECT_EQ(page.body.find(kSecret), std::string::npos) << target;
    }
}

// A URL parameter name that is no XML name (malformed UTF-8 among them) is left out of the page
// instead of turning it into an error page.
TEST_F(HostileRequests, ParameterNamesThatAreNoXmlAreLeftOut) {
    const std::string session = sys->Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(session.empty());
    for (const char* query : {"%FF%FE=1", "%C0%AF=1", "%ED%A0%80=1", "a:b=1", "x%E2%80%A8=1"}) {
        const HttpAnswer page =
            sys->Request("GET", std::string("/sessioninfo.orv?") + query, session);
        EXPECT_EQ(page.status, 200) << query;
        EXPECT_NE(page.body.find("<title>Active Sessions</title>"), std::string::npos)
            << query << ": " << page.body.substr(0, 300);
        EXPECT_EQ(page.body.find("Error while"), std::string::npos) << query;
    }
}

// A wrong password takes as long whatever kind of account the name belongs to (stored hash,
// mailbox on the mail server, system account) as any password for an unknown name, so the
// answer's time tells neither which login names exist nor how they log in.
TEST_F(HostileRequests, RefusedLoginsTakeAsLongForEveryKindOfName) {
    // A mail server's database with one mailbox, connected on the integration page.
    const std::string database = sys->RunFolder() + "/timing-mail.sqlite";
    {
        CODBCConn mail;
        mail.Connect(
            (std::string("Driver=") + kSqliteDriver + ";Database=" + database + ";").c_str());
        CODBCQuery q(&mail);
        for (const char* sql :
             {"CREATE TABLE Users (U_Mailbox varchar(255), U_Name varchar(255), U_Password "
              "varchar(255), U_Domain varchar(255), U_AccountDisabled int)",
              "INSERT INTO Users VALUES ('mbox','Mail Box','Mail-Pass-7','example.com',0)"}) {
            q.Initialize(1, 0);
            q.Execute(sql);
        }
    }
    const std::string admin = sys->Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(admin.empty());
    const HttpAnswer saved = sys->Request(
        "POST", "/xlrconfig.orv?POSTXML=1", admin,
        std::string("<?xml version=\"1.0\"?><root><Form><Action>update</Action><Enabled>1"
                    "</Enabled><DRIVER>") +
            kSqliteDriver + "</DRIVER><SERVER>local</SERVER><UID>mail</UID><PWD>x</PWD><DATABASE>" +
            database + "</DATABASE></Form></root>");
    ASSERT_NE(saved.body.find("<complete>true</complete>"), std::string::npos) << saved.body;
    // The mailbox's agent, and an agent of a system account that PAM refuses.
    sys->Exec(
        "INSERT INTO Agents (AgentID,LoginName,Name,Password,IsEnabled,IsDeleted,IsNTUser,"
        "StyleSheetID,MaxReportRowsPerPage,HasLoggedIn,ObjectID) VALUES "
        "(40,'mbox','Mail Box','',1,0,2,1,0,1,0)");
    sys->Exec(
        "INSERT INTO Agents (AgentID,LoginName,Name,Password,IsEnabled,IsDeleted,IsNTUser,"
        "StyleSheetID,MaxReportRowsPerPage,HasLoggedIn,ObjectID) VALUES "
        "(41,'orv-timing-nobody','System Account','',1,0,1,1,0,1,0)");

    const std::string cookie = sys->Request("GET", "/login.orv").SessionCookie();
    auto attempt = [&](const std::string& user) {
        HttpAnswer answer;
        const double ms = Timed("POST", "/login.orv", cookie,
                                FormBody({{"username", user}, {"password", "Not-It-4"}}), answer);
        EXPECT_NE(answer.body.find("Login Failed."), std::string::npos) << user;
        return ms;
    };
    const char* const kinds[] = {"admin", "mbox", "orv-timing-nobody", "nobody-"};
    for (const char* user : kinds) attempt(user);
    // A name that gives itself away is slower or faster in every round; a busy machine only
    // now and then. So a round that finds the four kinds alike settles it, and a leak fails
    // all three.
    std::string rounds;
    for (int round = 0; round < 3; ++round) {
        std::vector<double> times[4];
        for (int i = 0; i < 50; ++i)
            for (int k = 0; k < 4; ++k)
                times[k].push_back(attempt(k == 3 ? "nobody-" + std::to_string(i) : kinds[k]));
        double fastest = Median(times[0]), slowest = fastest;
        for (const auto& t : times) {
            fastest = std::min(fastest, Median(t));
            slowest = std::max(slowest, Median(t));
        }
        if (slowest - fastest < 0.2 * slowest) return;
        rounds += "stored " + std::to_string(Median(times[0])) + " ms, mail server " +
                  std::to_string(Median(times[1])) + " ms, system " +
                  std::to_string(Median(times[2])) + " ms, unknown " +
                  std::to_string(Median(times[3])) + " ms\n";
    }
    ADD_FAILURE() << "refused logins take different times by kind of name in every round:\n"
                  << rounds;
}

}  // namespace
