// The session manager in-process: reference counts of browsers per agent, expiry at the exact
// time-out, the lost-session search, the session file (format, versions, removed agents,
// untrusted files) and the release of what ended sessions left in the database.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "db/records/Schema.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "runtime/AgentUser.h"
#include "runtime/SessionManager.h"
#include "tests/support/TestDb.h"

namespace {

// The name and the bare user XML differ from what the database holds for agent 1, so a test can
// tell reloaded settings from saved ones.
CAgentSession Agent(int id, const char* ip = "10.0.0.1") {
    CAgentSession a;
    a.AgentID = id;
    a.AgentUserName = "Agent " + std::to_string(id);
    a.IP = ip;
    a.UserXML = "<user><id>" + std::to_string(id) + "</id></user>";
    return a;
}

// Tests that need marks, a recovery key or a last page set them on the result before
// CreateSession.
CBrowserSession Browser(int id, const char* ip = "10.0.0.1") {
    CBrowserSession b;
    b.AgentID = id;
    b.IP = ip;
    b.UserAgent = "Chrome";
    return b;
}

// Both records carry the same agent number, which ties the browser to its agent session. Calling
// this again with a known session id moves that browser to the agent given.
void Login(CSessionManager& m, const std::string& sid, int agent, const char* ip = "10.0.0.1") {
    CAgentSession a = Agent(agent, ip);
    CBrowserSession b = Browser(agent, ip);
    m.CreateSession(sid, &a, &b);
}

// Gives -1 when the agent has no session, because 0 is a real count: RefCount holds the browsers
// beyond the first, so one browser reads 0 and two read 1.
int RefCount(CSessionManager& m, int agent) {
    CAgentSession a;
    return m.FindAgentSession(agent, &a) ? a.RefCount : -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SessionManager, BrowsersOfOneAgentShareOneCountedAgentSession) {
    CSessionManager m(false);
    Login(m, "AAAAAAAAAAAAAAAA", 1);
    EXPECT_EQ(RefCount(m, 1), 0);
    Login(m, "BBBBBBBBBBBBBBBB", 1);
    EXPECT_EQ(RefCount(m, 1), 1);
    // A repeated login under the same id must not count twice, or the count would never come back
    // down when the browser leaves.
    Login(m, "BBBBBBBBBBBBBBBB", 1);  // the same browser again
    EXPECT_EQ(RefCount(m, 1), 1);
    // The id leaves agent 1, whose count falls from 1 to 0, and becomes the first browser of agent
    // 2, whose count starts at 0. Agent 1 still has a browser, so the reset queue stays empty.
    Login(m, "BBBBBBBBBBBBBBBB", 2);  // that browser now logs in as another agent
    EXPECT_EQ(RefCount(m, 1), 0);
    EXPECT_EQ(RefCount(m, 2), 0);
    EXPECT_TRUE(m.ResetQueue().empty());

    CAgentSession agent;
    CBrowserSession browser;
    EXPECT_EQ(m.GetSession("AAAAAAAAAAAAAAAA", &agent, &browser), 0);
    EXPECT_EQ(agent.AgentID, 1);
    // 77 belongs to no session here, so finding it afterwards shows that the two failed lookups
    // wrote nothing.
    agent.AgentID = 77;
    // Ids are compared exactly: the same letters in lower case miss, and so do the first fifteen
    // of the sixteen.
    EXPECT_EQ(m.GetSession("aaaaaaaaaaaaaaaa", &agent, &browser), -1);
    EXPECT_EQ(m.GetSession("AAAAAAAAAAAAAAA", &agent, &browser), -1);
    EXPECT_EQ(agent.AgentID, 77);  // outputs untouched on a miss

    EXPECT_FALSE(m.KillSession("NOSUCHSESSIONXXX"));
    EXPECT_TRUE(m.KillSession("AAAAAAAAAAAAAAAA"));
    // That was agent 1's last browser, so the agent is queued for the release of what he holds in
    // the database, and the pending flag goes up with it.
    EXPECT_EQ(m.ResetQueue(), std::list<int>{1});
    EXPECT_TRUE(m.IsResetPending());

    // A browser whose agent session is gone answers -2 with the browser filled.
    Login(m, "CCCCCCCCCCCCCCCC", 5);
    m.ReleaseAgentSession(5);
    // The record is cleared first, so the agent number 5 found below can only come from this
    // lookup.
    browser = CBrowserSession();
    EXPECT_EQ(m.GetSession("CCCCCCCCCCCCCCCC", &agent, &browser), -2);
    EXPECT_EQ(browser.AgentID, 5);
}

// Expiry takes the current time as an argument, so the test can step over the limit by a single
// tick instead of waiting.
TEST(SessionManager, ExpiryKeepsExactlyTheTimeOutAndCountsDownBrowsers) {
    CSessionManager m(false);
    Login(m, "AAAAAAAAAAAAAAAA", 3);
    Login(m, "BBBBBBBBBBBBBBBB", 3);
    CBrowserSession a, b;
    ASSERT_TRUE(m.FindBrowserSession("AAAAAAAAAAAAAAAA", &a));
    ASSERT_TRUE(m.FindBrowserSession("BBBBBBBBBBBBBBBB", &b));
    // The two logins may fall on different clock ticks: the older one sets how long both stay.
    const int64_t first =
        std::min(SystemTimeToFileTime64(a.LastRequest), SystemTimeToFileTime64(b.LastRequest));
    const int64_t last =
        std::max(SystemTimeToFileTime64(a.LastRequest), SystemTimeToFileTime64(b.LastRequest));
    // File times count in units of 100 nanoseconds, 10,000,000 to the second.
    const int64_t timeout = int64_t(CSessionManager::kDefaultTimeoutMinutes) * 60 * 10000000;

    std::list<int> ended;
    // The older login has now been idle for exactly the time-out and still counts as alive; a
    // session ends only once the time-out is exceeded.
    m.ExpireSessionsAt(first + timeout, ended);
    EXPECT_EQ(m.BrowserSessionCount(), 2u);
    // One tick past the later login's limit both browsers are over. Their agent is reported once,
    // not once for each browser, in the caller's list as well as in the reset queue.
    m.ExpireSessionsAt(last + timeout + 1, ended);
    EXPECT_EQ(m.BrowserSessionCount(), 0u);
    EXPECT_EQ(ended, std::list<int>{3});
    EXPECT_EQ(m.ResetQueue(), std::list<int>{3});
}

// A login from a known browser ends what that browser's earlier logins made, found by the mark
// it showed or was given then; the agent's other browsers and other agents are left alone.
TEST(SessionManager, ALoginFromAKnownBrowserEndsItsEarlierSessions) {
    CSessionManager m(false);
    const struct {
        const char* id;
        int agent;
        const char* shown;
        const char* given;
        bool ends;
    } sessions[] = {
        {"AAAAAAAAAAAAAAAA", 4, "", "MARK1", true},  // the browser's first login
        {"BBBBBBBBBBBBBBBB", 4, "MARK1", "MARK2", true},
        {"CCCCCCCCCCCCCCCC", 4, "", "OTHER", false},       // his other browser
        {"DDDDDDDDDDDDDDDD", 6, "MARK1", "", false},       // another agent's
        {"EEEEEEEEEEEEEEEE", 4, "MARK1", "MARK3", false},  // the login itself
    };
    for (const auto& s : sessions) {
        CAgentSession a = Agent(s.agent);
        CBrowserSession b = Browser(s.agent);
        b.MarkShown = s.shown;
        b.MarkGiven = s.given;
        m.CreateSession(s.id, &a, &b);
    }
    // Two of agent 4's sessions showed no mark at their login. An empty mark must not match them,
    // or a browser without a mark would end the sessions of others.
    EXPECT_EQ(m.EndSessionsOfBrowser(4, "", "EEEEEEEEEEEEEEEE"), 0);
    // MARK1 was given to the first session and shown by the second, so both end. The fourth showed
    // it too but belongs to agent 6, and the fifth is the id passed in as the one to keep.
    EXPECT_EQ(m.EndSessionsOfBrowser(4, "MARK1", "EEEEEEEEEEEEEEEE"), 2);
    for (const auto& s : sessions) {
        CBrowserSession b;
        EXPECT_EQ(m.FindBrowserSession(s.id, &b), !s.ends) << s.id;
    }
    // Four browsers of agent 4 made a count of 3, and the two that ended bring it to 1. He still
    // has sessions, so nothing of his is queued for release.
    EXPECT_EQ(RefCount(m, 4), 1);
    EXPECT_TRUE(m.ResetQueue().empty());
}

TEST(SessionManager, NewIdsAreSixteenUniformLetters) {
    std::set<std::string> seen;
    std::set<char> letters;
    // 2000 ids hold 32,000 letters. With uniform drawing, a letter of the alphabet missing from
    // all of them, or two equal ids, is practically impossible, so a failure points at the
    // generator and not at chance.
    for (int i = 0; i < 2000; ++i) {
        // Sixteen letters and the terminating zero.
        char id[17];
        CSessionManager::NewSessionID(id);
        ASSERT_EQ(std::strlen(id), 16u);
        for (char c : std::string(id)) {
            ASSERT_TRUE(c >= 'A' && c <= 'Z');
            letters.insert(c);
        }
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 2000u);
    EXPECT_EQ(letters.size(), 26u);
}

TEST(SessionManager, LostSessionNeedsAddressAgentAndRecoveryKey) {
    CSessionManager m(false);
    CAgentSession a = Agent(4);
    CBrowserSession b = Browser(4, "10.1.1.1");
    b.RecoveryKey = "KEYKEYKEYKEYKEYK";
    m.CreateSession("AAAAAAAAAAAAAAAA", &a, &b);
    std::string id;
    EXPECT_EQ(m.FindLostSession("10.1.1.1", 4, "KEYKEYKEYKEYKEYK", &id), 0);
    EXPECT_EQ(id, "AAAAAAAAAAAAAAAA");
    EXPECT_EQ(m.FindLostSession("10.1.1.2", 4, "KEYKEYKEYKEYKEYK", &id), -1);
    EXPECT_EQ(m.FindLostSession("10.1.1.1", 5, "KEYKEYKEYKEYKEYK", &id), -1);
    // Only the last letter of the key differs here, so a comparison of a prefix would wrongly find
    // the session.
    EXPECT_EQ(m.FindLostSession("10.1.1.1", 4, "KEYKEYKEYKEYKEYX", &id), -1);
    EXPECT_EQ(m.FindLostSession("10.1.1.1", 4, "", &id), -1);
}

// The session file against a database that knows agent 1 (the administrator) and no agent 99.
class SessionFile : public ::testing::Test {
protected:
    // The schema must exist before a manager loads a file, since loading looks up the agents in
    // the database. A session file left by an earlier test is removed, or the next manager would
    // take its sessions.
    void SetUp() override {
        CreateSchema(db.Query());
        path = CSessionManager::SessionFilePath();
        std::filesystem::remove(path);
    }
    // The mode is set explicitly because the manager ignores a file that others can write to, and
    // the umask alone would decide otherwise.
    void Write(const std::string& text) {
        std::ofstream(path) << text;
        chmod(path.c_str(), 0600);
    }
    CTestDb db;
    std::string path;
};

TEST_F(SessionFile, SaveAndLoadKeepSessionsAndReloadSettings) {
    {
        // With false the manager starts empty and leaves the session file unread; the default
        // argument loads it.
        CSessionManager m(false);
        CAgentSession a = Agent(1);
        CBrowserSession b = Browser(1);
        // The ampersand and angle brackets have to be escaped in the file and come back unchanged.
        b.LastPage = "mytickets.orv?TicketBoxView=1&x=<2>";
        m.CreateSession("AAAAAAAAAAAAAAAA", &a, &b);
        m.SaveSessions();
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("<Version>5.0.1.0</Version>"), std::string::npos) << text;

    CSessionManager m;  // loads the file
    // Loading consumes the file, so a later start cannot bring the same sessions back a second
    // time.
    EXPECT_FALSE(std::filesystem::exists(path));
    CBrowserSession b;
    ASSERT_TRUE(m.FindBrowserSession("AAAAAAAAAAAAAAAA", &b));
    EXPECT_EQ(b.LastPage, "mytickets.orv?TicketBoxView=1&x=<2>");
    EXPECT_EQ(b.IP, "10.0.0.1");
    CAgentSession a;
    ASSERT_TRUE(m.FindAgentSession(1, &a));
    // Reloaded from the database: the seeded administrator.
    EXPECT_EQ(a.AgentUserName, "Administrator");
    EXPECT_TRUE(a.IsAdmin);
    // The saved user XML had only an id, so this element shows that the XML was built anew from
    // the database.
    EXPECT_NE(a.UserXML.find("<stdresp>4</stdresp>"), std::string::npos);
    EXPECT_FALSE(m.IsResetPending());
}

TEST_F(SessionFile, NegativeLowHalfAndOrderOfElements) {
    // The second browser stands after the agent session and is not restored: browser elements have
    // to come before the agents in the file. Its missing attributes are not the cause, as the next
    // test restores a browser with just an id and an agent.
    Write(
        "<root><BrowserSession ID=\"AAAAAAAAAAAAAAAA\" AgentID=\"1\" LastRequestHigh=\"30000000\" "
        "LastRequestLow=\"-1\" IP=\"1.2.3.4\" UserAgent=\"Chrome\">p.orv</BrowserSession>"
        "<AgentSession AgentID=\"1\" IsAdmin=\"1\" RefCount=\"0\"><user><id>1</id></user>"
        "</AgentSession>"
        "<BrowserSession ID=\"BBBBBBBBBBBBBBBB\" AgentID=\"1\"/>"
        "<Version>5.0.1.0</Version></root>");
    CSessionManager m;
    CBrowserSession b;
    ASSERT_TRUE(m.FindBrowserSession("AAAAAAAAAAAAAAAA", &b));
    // The low half is written as a signed number, so -1 stands for 0xFFFFFFFF and must be joined
    // to the high half without its sign, or it would change the high half as well. SYSTEMTIME
    // holds whole milliseconds, hence the rounding down to 10,000 ticks.
    EXPECT_EQ(SystemTimeToFileTime64(b.LastRequest),
              (int64_t(30000000) << 32 | 0xFFFFFFFFll) / 10000 * 10000);
    EXPECT_FALSE(m.FindBrowserSession("BBBBBBBBBBBBBBBB", &b));
}

TEST_F(SessionFile, OtherVersionRemovedAgentsAndUntrustedFiles) {
    // The root element is left open, so that each block below can add its own version and closing
    // tag.
    const std::string sessions =
        "<root><BrowserSession ID=\"AAAAAAAAAAAAAAAA\" AgentID=\"99\"/>"
        "<BrowserSession ID=\"BBBBBBBBBBBBBBBB\" AgentID=\"1\"/>"
        "<AgentSession AgentID=\"1\"/><AgentSession AgentID=\"99\"/>";
    {
        // Another front end may share the database: with no file of its own, nothing is this
        // front end's to release.
        CSessionManager m;
        EXPECT_FALSE(m.IsResetPending());
    }
    {
        // Sessions not restored: exactly the agents the file names are released.
        Write(sessions + "<Version>5.0.1.1</Version></root>");
        // One step in the last part of the version is enough to drop the sessions. The file is
        // still consumed, and agent 99 is queued although the database does not know him.
        CSessionManager m;
        EXPECT_EQ(m.BrowserSessionCount(), 0u);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(m.ResetQueue(), (std::list<int>{1, 99}));
        EXPECT_TRUE(m.IsResetPending());
        m.SetResetPending(false);
    }
    {
        // An agent gone since the save takes its browsers with it and is released alone.
        Write(sessions + "<ResetAllLocks/><Version>5.0.1.0</Version></root>");
        // Browser A belongs to agent 99 and goes with him, which leaves browser B and agent 1. The
        // ResetAllLocks element does not widen the release: agent 1 stays out of the queue.
        CSessionManager m;
        EXPECT_EQ(m.BrowserSessionCount(), 1u);
        EXPECT_EQ(m.AgentSessionCount(), 1u);
        EXPECT_EQ(m.ResetQueue(), std::list<int>{99});
        EXPECT_TRUE(m.IsResetPending());
        m.SetResetPending(false);
        m.KillSession("BBBBBBBBBBBBBBBB");
        // Ending agent 1's last browser raised the pending flag again, so it has to be cleared a
        // second time.
        m.SetResetPending(false);
    }
    {
        // Writable by others: anyone could have planted sessions in it.
        Write(sessions + "<Version>5.0.1.0</Version></root>");
        chmod(path.c_str(), 0666);
        // The agents named in a refused file are not queued either, so nobody can have another
        // agent's work released by writing their number into it.
        CSessionManager m;
        EXPECT_EQ(m.BrowserSessionCount(), 0u);
        EXPECT_FALSE(m.IsResetPending());
    }
    std::filesystem::remove(path);
}

TEST_F(SessionFile, ReleaseInBatchesKeepsSharedAttachmentsAndWritesActivity) {
    try {
        CODBCQuery& q = db.Query();
        db.Exec("UPDATE ServerParameters SET DataValue='1' WHERE ServerParameterID IN (48,49)");
        // Agent 31 gets a locked ticket like the others but never logs in below, so his lock shows
        // whether the release reaches beyond the queued agents.
        for (int agent = 1; agent <= 31; ++agent)
            db.Exec(("INSERT INTO Tickets (TicketBoxID,OwnerID,IsDeleted,LockedBy,Subject) VALUES "
                     "(1,0,0," +
                     std::to_string(agent) + ",'locked')")
                        .c_str());
        // The unsaved ticket belongs to agent 5 and the unsaved message to agent 7, both among the
        // thirty whose sessions end. Both rows carry IsDeleted=3, and the ticket's note has to go
        // with it.
        db.Exec(
            "INSERT INTO Tickets (TicketID,TicketBoxID,OwnerID,IsDeleted,LockedBy,Subject) "
            "VALUES (500,1,5,3,0,'unsaved')");
        db.Exec("INSERT INTO TicketNotes (TicketID,AgentID,Note) VALUES (500,5,'n')");
        db.Exec(
            "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,IsDeleted,AgentID) VALUES "
            "(600,0,3,7)");
        db.Exec(
            "INSERT INTO Attachments (AttachmentID,AttachmentLocation,IsInbound) VALUES "
            "(700,'a.txt',0)");
        db.Exec(
            "INSERT INTO Attachments (AttachmentID,AttachmentLocation,IsInbound) VALUES "
            "(701,'b.txt',0)");
        db.Exec(
            "INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES "
            "(700,600)");
        db.Exec(
            "INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES "
            "(701,600)");
        // Attachment 701 also hangs on an inbound message, while 700 is used by the unsaved
        // message alone. Deleting that message may therefore take 700 with it but must keep 701.
        db.Exec(
            "INSERT INTO InboundMessageAttachments (AttachmentID,InboundMessageID) VALUES "
            "(701,1)");

        CSessionManager m(false);
        // Each agent's only browser ends at once, so all thirty stand in the queue before a single
        // call releases them.
        for (int agent = 1; agent <= 30; ++agent) {
            const std::string sid = "S" + std::to_string(agent);
            Login(m, sid, agent);
            m.KillSession(sid);
        }
        // The release also runs without a routing engine; the cast gives the null pointer its
        // type.
        m.ProcessResetQueue(&q, static_cast<CRoutingEngine*>(nullptr));
        EXPECT_FALSE(m.IsResetPending());
        EXPECT_TRUE(m.ResetQueue().empty());

        // The value stays -1 if no row is fetched, so a read without a result cannot pass for a
        // count of 0. The column is bound to a local variable, so the query is initialised again
        // before that variable goes out of scope.
        auto count = [&](const char* sql) {
            int32_t value = -1;
            q.Initialize();
            q.BindCol(value);
            q.Execute(sql);
            q.Fetch();
            q.Initialize();
            return value;
        };
        EXPECT_EQ(count("SELECT COUNT(*) FROM Tickets WHERE LockedBy<>0"), 1);  // agent 31's
        EXPECT_EQ(count("SELECT COUNT(*) FROM Tickets WHERE TicketID=500"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TicketNotes WHERE TicketID=500"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageID=600"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Attachments WHERE AttachmentID=700"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Attachments WHERE AttachmentID=701"), 1);
        // One activity row for each released agent, none for agent 31.
        EXPECT_EQ(count("SELECT COUNT(*) FROM AgentActivityLog WHERE ActivityID=2"), 30);

        // Pending with an empty queue names no one: agent 31's lock may be another front
        // end's and stays.
        m.SetResetPending(true);
        m.ProcessResetQueue(&q, static_cast<CRoutingEngine*>(nullptr));
        EXPECT_FALSE(m.IsResetPending());
        EXPECT_EQ(count("SELECT COUNT(*) FROM Tickets WHERE LockedBy<>0"), 1);
        // The second pass had no agents to release and so wrote no further activity.
        EXPECT_EQ(count("SELECT COUNT(*) FROM AgentActivityLog WHERE ActivityID=2"), 30);
    } catch (const ODBCError_t& e) {
        // Reports the database's own message, which an exception leaving the test body would not
        // show.
        FAIL() << e.m_message;
    }
}

TEST_F(SessionFile, AgentLoadCleansEscalationAndRowsPerPage) {
    db.Exec(
        "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,IsDeleted,EscalateToAgentID,"
        "MaxReportRowsPerPage,ObjectID) VALUES (2,'two','Two',1,0,3,0,0)");
    db.Exec(
        "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,IsDeleted,ObjectID) VALUES "
        "(3,'three','Three',0,0,0)");
    CAgentSession a;
    a.AgentID = 2;
    // Set beforehand to show that loading clears it.
    a.RefreshPending = true;
    a.Load(db.Conn());
    EXPECT_FALSE(a.Removed);
    EXPECT_FALSE(a.RefreshPending);
    EXPECT_EQ(a.EscalateToAgentID, 0);  // agent 3 is disabled
    // The column holds 0, which would allow no rows on a page, so loading puts 25 in its place.
    EXPECT_EQ(a.MaxRowsPerPage, 25);
    EXPECT_FALSE(a.IsAdmin);
    // The XML has to carry the corrected value too, and not the 3 still stored in the row.
    EXPECT_NE(a.UserXML.find("<escalatetoagentid>0</escalatetoagentid>"), std::string::npos);

    CAgentSession gone;
    gone.AgentID = 3;
    gone.Load(db.Conn());
    // Agent 3 has a row that is not marked deleted; being disabled is enough to count as removed.
    EXPECT_TRUE(gone.Removed);
}

}  // namespace
