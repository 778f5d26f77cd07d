// The login-test pages: the state table and mappings, what the test thread passes to the engine,
// the stored password behind a placeholder, the refusals, the shutdown rule, and a whole test
// through the engine stand-in against a loopback server.
#include <chrono>
#include <thread>

#include "pages/routing/MailServerForm.h"
#include "runtime/PageTasks.h"
#include "tests/mailservers/MailPagesFixture.h"
#include "tests/mailservers/MailResponder.h"

namespace {

// The tests post login-test requests, let the page's worker thread call the engine, and check the
// outcome that lands in the agent session's LoginTestStatus, which the results page renders as
// XML. Start posts a request, Outcome polls the status until it leaves 1, and Results fetches the
// document. The worker and the test share the fixture's recording engine, so a case clears the
// calls before it starts and waits for the outcome before it reads them. The pure mapping
// functions are checked first, without a fixture.
TEST(LoginTestRules, StatesResultsAndSecureModes) {
    const struct {
        int result, state;
    } results[] = {{0, 2}, {4, 3}, {5, 4}, {6, 5}, {1, 6}, {2, 6}, {3, 6}, {7, 6}, {-1, 6}};
    // Results 0, 4, 5 and 6 have a state of their own; the others tried, -1 and 7 among them, fall
    // to 6. State 1 is no result's state, because it marks a running test.
    for (const auto& c : results) EXPECT_EQ(LoginTestStateOf(c.result), c.state) << c.result;

    const struct {
        int sl, sm, mode;
    } modes[] = {{1, 2, 2}, {1, 1, 1}, {1, 3, 1}, {0, 2, 0}, {1, 0, 1}, {5, 2, 5}};
    // With sl=1 only sm=2 gives mode 2, so 1/3 and 1/0 both give 1. With sl=0 sm is ignored (0/2
    // gives 0), and a larger sl passes through unchanged (5/2 gives 5).
    for (const auto& c : modes)
        EXPECT_EQ(LoginTestSecureMode(c.sl, c.sm), c.mode) << c.sl << "/" << c.sm;

    EXPECT_STREQ(LoginTestStateText(0), "No test in progress");
    EXPECT_STREQ(LoginTestStateText(6), "Test failed for an unknown reason");
    // One past the last state gives null, so a caller must check before it prints the text.
    EXPECT_EQ(LoginTestStateText(7), nullptr);
}

class LoginTestPages : public MailPages {
protected:
    // The status lives in a session, so agent 1 needs one before a test can start. The
    // sub-directory set here comes back as the prefix of the Test URL.
    void SetUp() override {
        MailPages::SetUp();
        CBrowserSession browser;
        w.agent.AgentID = 1;
        w.sessions.CreateSession("SESSIONONE", &w.agent, &browser);
        w.request.m_urlSubDir = "/desk/";
    }
    void TearDown() override {
        // Release comes first: a worker held in the engine call could not end, and the reaping
        // below would run out its five seconds (500 rounds of 10 ms).
        engine->Release();
        for (int i = 0; i < 500 && PageTasks::Reap() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // An empty password posts an empty body, so the pw parameter is absent rather than blank.
    std::string Start(const std::string& query, const std::string& password = "secret") {
        return Post<CTestLogin>("/testlogin.orv", query, password.empty() ? "" : "pw=" + password);
    }
    int Status() {
        CAgentSession session;
        w.sessions.FindAgentSession(1, &session);
        return session.LoginTestStatus;
    }
    // The state once the test has ended (or 1 after five seconds).
    int Outcome() {
        // This relies on the status already being 1 when Start returns; otherwise the loop would
        // end at once with the old state.
        for (int i = 0; i < 500 && Status() == 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Status();
    }
    std::string Results() {
        // EXPECT is used because ASSERT cannot return from a function that has a result.
        EXPECT_EQ(Run<CTestLogin>("/testloginresults.orv", "OutputXML=1"), "");
        return w.Xml();
    }
};

TEST_P(LoginTestPages, ResultsBeforeAnyTest) {
    EXPECT_NE(Results().find("<LoginTestResults Code=\"0\" Description=\"No test in progress\"/>"),
              std::string::npos)
        << w.Xml();
    // State 9 has no text: the code is still written, but the Description attribute is left out.
    w.sessions.SetLoginTestStatus(1, 9);
    EXPECT_NE(Results().find("<LoginTestResults Code=\"9\"/>"), std::string::npos) << w.Xml();
}

TEST_P(LoginTestPages, WhatTheThreadAsksOfTheEngine) {
    // A qu of ms leads to a pop3 call and md to an smtp call, which carries no apop. An ap of 5
    // arrives as apop=1, and the last case leaves sm out, which counts as 0.
    struct {
        const char* query;
        int engineResult;
        const char* call;
        int state;
    } cases[] = {
        {"qu=ms&pt=995&ho=pop.example.com&un=help&ct=30&sl=1&sm=2&ap=5", 0,
         "pop3 pop.example.com:995 apop=1 help/secret t=30 ssl=2", 2},
        {"qu=ms&pt=110&ho=pop.example.com&un=help&ct=30&sl=1&sm=3&ap=0", 5,
         "pop3 pop.example.com:110 apop=0 help/secret t=30 ssl=1", 4},
        {"qu=md&pt=25&ho=smtp.example.com&un=desk&ct=9&sl=0&sm=2", 2,
         "smtp smtp.example.com:25 desk/secret t=9 ssl=0", 6},
        {"qu=md&pt=587&ho=smtp.example.com&un=desk&ct=9&sl=1", 6,
         "smtp smtp.example.com:587 desk/secret t=9 ssl=1", 5},
    };
    for (const auto& c : cases) {
        // The check below compares the whole call list, so calls left from the case before would
        // fail it.
        engine->ClearCalls();
        engine->loginResult = c.engineResult;
        ASSERT_EQ(Start(c.query), "") << c.query;
        EXPECT_EQ(Outcome(), c.state) << c.query;
        EXPECT_EQ(engine->Calls(), std::vector<std::string>{c.call});
    }
    // This is still the answer to the last post, port 587. The thread got the real password, but
    // the page may only show asterisks.
    const std::string xml = w.Xml();
    EXPECT_NE(xml.find("<Test URL=\"/desk/testloginresults.orv?OutputXML=1\" qu=\"md\" pt=\"587\" "
                       "ho=\"smtp.example.com\" un=\"desk\" pw=\"********\" ct=\"9\" sl=\"1\" "
                       "sm=\"0\"/>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("secret"), std::string::npos);
}

TEST_P(LoginTestPages, AStoredPasswordStandsBehindThePlaceholder) {
    char stored[126] = "kept-secret";
    // The call works on the buffer in place, and what it leaves there goes into the AuthPass
    // column.
    StorePostedPassword(stored, sizeof stored, "", "AuthPass");
    w.Exec({("INSERT INTO MessageDestinations (ServerAddress,UseSMTPAuth,AuthUser,AuthPass,"
             "SMTPPort,IsActive,ConnTimeoutSecs,MaxOutboundMsgSize,MaxSendRetryHours,"
             "ProcessFreqMins,Description,ServerID,IsSSL,SSLMode,OfficeHours) VALUES "
             "('smtp.example.com',1,'desk','" +
             std::string(stored) + "',25,1,75,5000,48,1,'',0,0,0,0)")
                .c_str()});
    // The database numbers the row itself, so the highest id is the one just inserted.
    const int id = w.Count("SELECT MAX(MessageDestinationID) FROM MessageDestinations");
    ASSERT_EQ(Start("qu=md&pt=25&ho=smtp.example.com&un=desk&ct=9&sl=0&ID=" + std::to_string(id),
                    "********"),
              "");
    EXPECT_EQ(Outcome(), 2);
    // The engine must get the plain stored password, neither the asterisks nor the column's text.
    EXPECT_EQ(engine->Calls(),
              std::vector<std::string>{"smtp smtp.example.com:25 desk/kept-secret t=9 ssl=0"});
}

TEST_P(LoginTestPages, RefusedRequestsStartNothing) {
    const struct {
        const char* query;
        const char* password;
        const char* error;
    } cases[] = {
        {"qu=MS&pt=110&ho=h&un=u&ct=5&sl=0&ap=0", "p", "ORV 1538: qu contains invalid type []"},
        {"qu=ms&pt=110&ho=h&un=u&ct=5&sl=0", "p", "ORV 1536"},     // "ap" for a source
        {"qu=md&pt=25&ho=h&ct=5&sl=0", "p", "ORV 1536"},           // no user
        {"qu=md&pt=25&ho=h&un=u&pw=p&ct=5&sl=0", "", "ORV 1537"},  // password in the address
    };
    for (const auto& c : cases) {
        const std::string error = Start(c.query, c.password);
        // Only the start of the error is compared, as long as the expected text. The first case
        // shows that qu is case-sensitive: MS is refused where ms is accepted.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.query;
    }
    // A started test would have set the status to 1, so 0 shows that no refusal got that far.
    EXPECT_EQ(Status(), 0);
    EXPECT_TRUE(engine->Calls().empty());

    // An agent who is no administrator is refused by both pages, the start and the results.
    w.As(2, false, "Dana");
    EXPECT_NE(Start("qu=md&pt=25&ho=h&un=u&ct=5&sl=0").find("ORV 1283"), std::string::npos);
    EXPECT_NE(Run<CTestLogin>("/testloginresults.orv", "").find("ORV 1283"), std::string::npos);
}

TEST_P(LoginTestPages, ATestStoppedAtShutdownRecordsNothing) {
    // The hold keeps the worker inside the engine call, which makes the running state certain when
    // it is checked.
    engine->hold = true;
    ASSERT_EQ(Start("qu=md&pt=25&ho=h&un=u&ct=5&sl=0"), "");
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(PageTasks::StopAll(0), 1);  // still inside the engine call
    engine->Release();
    for (int i = 0; i < 500 && PageTasks::Reap() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(PageTasks::Reap(), 0u);
    // The engine call has returned and the thread is gone, yet the status is still 1: a result
    // that comes in after the stop is dropped.
    EXPECT_EQ(Status(), 1);
}

TEST_P(LoginTestPages, ThroughTheEngineStandInAgainstALoopbackServer) {
    // From here the pages use this provider instead of the recording engine, so only the status
    // and the XML can be checked.
    SetEngineProvider(std::make_shared<CLocalEngineProvider>());
    CMailResponder server({CMailResponder::Protocol::SMTP, "desk", "right", true, false});
    const std::string query =
        "qu=md&pt=" + std::to_string(server.Port()) + "&ho=127.0.0.1&un=desk&ct=5&sl=0";
    ASSERT_EQ(Start(query, "right"), "");
    EXPECT_EQ(Outcome(), 2);
    EXPECT_NE(Results().find("Description=\"Test successful\""), std::string::npos) << w.Xml();
    // A wrong password ends in state 4, the state of engine result 5.
    ASSERT_EQ(Start(query, "wrong"), "");
    EXPECT_EQ(Outcome(), 4);

    // No engine at all.
    SetEngineProvider(std::make_shared<COfflineEngineProvider>());
    // The post itself still succeeds without an engine; the failure shows only in the state.
    ASSERT_EQ(Start(query, "right"), "");
    EXPECT_EQ(Outcome(), 6);
}

INSTANTIATE_TEST_SUITE_P(Backends, LoginTestPages, ::testing::Values(CTestDb::Kind::SQLite),
                         [](const auto& info) { return CTestDb::KindName(info.param); });

}  // namespace
