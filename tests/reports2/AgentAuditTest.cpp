// The agent audit page on both databases: who may run it for whom, the agent and activity
// choices, the activity texts of the download, sorting, the line limit and the XML rows.
#include "domain/AccessLevels.h"
#include "foundation/Exceptions.h"
#include "pages/reports/AgentAudit.h"
#include "runtime/XSLTranslator.h"
#include "tests/reports/ReportsFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Each page test logs activity rows, picks the acting agent, runs the page with a query string and
// reads the outcome back as failure text, XML element texts or download lines. The acting agent
// and the access rows have to be in place before the run, and held access levels are cleared after
// rights are written by SQL. The collection test stands apart: it calls the parser directly, with
// no fixture. The range starts with "&" because it is appended to a query.
const std::string kRange = "&START_DATE=3,1,2013&END_DATE=3,31,2013";

// The two lists go in as given, so damaged ones can be tested too. Text in more lands behind the
// defaults: a second MAX_LINES or SORT_BY follows the first, and the tests expect the later value
// to win.
std::string Audit(const std::string& agents, const std::string& actions,
                  const std::string& more = "") {
    return "type=0&MAX_LINES=250&ACTION_FILTER=0&SORT_BY=0&SORT_DIRECTION=0&AgentIDCollection=" +
           agents + "&ActionIDCollection=" + actions + kRange + more;
}

class AgentAuditPage : public ReportPages {
protected:
    // The base SetUp must come first, as it prepares w. A skip or fatal failure there only returns
    // from the base method, so it is checked again here before w is used.
    void SetUp() override {
        ReportPages::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Dana holds the audit right; Eli only the report rights of the fixture.
        w->Exec(
            {"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
             "(2,0,4,10)"});
        // The right was written by plain SQL, past this shared instance, so what it holds is
        // dropped before a page checks Dana's rights.
        domain::CAccessLevels::Instance().Clear();
    }

    // What the three IDs mean depends on the activity: for 5 they are ticket, old box and new box,
    // for 11 message and ticket. The texts are pasted between single quotes, so they must not
    // contain one.
    void Log(int agent, int activity, const char* at, int id1 = 0, int id2 = 0, int id3 = 0,
             const char* data1 = "", const char* data2 = "") {
        w->db.Exec(("INSERT INTO AgentActivityLog (AgentID,ActivityID,ActivityDate,ID1,ID2,ID3,"
                    "Data1,Data2) VALUES (" +
                    std::to_string(agent) + "," + std::to_string(activity) + ",'" + at + "'," +
                    std::to_string(id1) + "," + std::to_string(id2) + "," + std::to_string(id3) +
                    ",'" + data1 + "','" + data2 + "')")
                       .c_str());
    }

    // Lines of a download after its heading line.
    Strings Lines(const std::string& csv) {
        // Needs CRLF after each line, the last one included, because the next line starts at end +
        // 2. The heading has 19 characters, so the first row starts at 21. A download of the
        // heading alone gives an empty list.
        Strings out;
        size_t at = csv.find("\r\n");
        EXPECT_EQ(csv.substr(0, at), "Date,Agent,Activity");
        for (at += 2; at < csv.size();) {
            const size_t end = csv.find("\r\n", at);
            out.push_back(csv.substr(at, end - at));
            at = end + 2;
        }
        return out;
    }
};

TEST(AgentAuditCollection, ListsAreReadWholeOrRefused) {
    // Empty text is a valid, empty list and not damage; order and negative numbers are kept, which
    // the "last item decides" rule of the page relies on.
    const std::pair<const char*, std::vector<int>> cases[] = {{"", {}}, {"4,-1", {4, -1}}};
    for (const auto& [text, ids] : cases)
        EXPECT_EQ(CAgentAudit::ParseCollection(text, "AgentIDCollection"), ids) << text;
    // A damaged list is refused whole, never read up to the damage.
    for (const char* damaged : {"12x,abc", "3,,5", "3,5,", ",3"}) {
        // ADD_FAILURE is reached only if the parser does not throw. It does not end the test, so
        // the remaining damaged strings are still tried.
        try {
            CAgentAudit::ParseCollection(damaged, "AgentIDCollection");
            ADD_FAILURE() << damaged << " was read";
        } catch (const CError& error) {
            EXPECT_EQ(error.Code(), 771) << damaged;
        }
    }
}

TEST_P(AgentAuditPage, AccessRules) {
    struct Case {
        int agent;
        std::string query;
        std::string failure;  // start of the expected failure; "" runs
    };
    // One agent outside Dana's reach refuses the whole request: "2" runs, while "2,3" fails
    // instead of showing agent 2 alone. The "-1" query that Dana is refused runs for the
    // administrator.
    const Case cases[] = {
        // The audit right is checked before anything else is read.
        {3, "", "ORV 1283"},
        {2, "type=0", ""},
        {2, Audit("-1", "0"), "administrators"},
        {2, Audit("2", "0"), ""},
        {2, Audit("2,3", "0"), "ORV 1283"},
        {1, Audit("-1", "0"), ""},
    };
    for (const Case& c : cases) {
        if (c.agent == 1)
            Admin();
        else if (c.agent == 2)
            Dana();
        else
            Eli();
        // Run gives back the failure text, empty when the page ran. An expected text may stand
        // anywhere in it, since find is only compared with npos.
        const std::string failure = Run<CAgentAudit>(c.query);
        if (c.failure.empty())
            EXPECT_EQ(failure, "") << c.query;
        else
            EXPECT_NE(failure.find(c.failure), std::string::npos) << c.query << ": " << failure;
    }
    // "type" is required even for the bare form.
    Admin();
    // Run as administrator, so that a missing right cannot be what makes it fail.
    EXPECT_NE(Run<CAgentAudit>("x=1"), "");
}

TEST_P(AgentAuditPage, ChoicesGiveTitlesAndSubTitles) {
    // Two rows of agent 2 and one of agent 3, each with another activity, so every filter has its
    // own count: agent 2 gives 2 rows, activity 11 gives 1, activities 11 and 12 give 2, and both
    // filters together give 1.
    Log(2, 11, "2013-03-05 09:00:00", 40, 7);
    Log(3, 12, "2013-03-06 09:00:00", 41, 7);
    Log(2, 1, "2013-03-07 09:00:00");
    struct Case {
        std::string query;
        const char* title;
        const char* subTitle;  // nullptr: the report does not run
        int rows;
    };
    const Case cases[] = {
        {"type=0", "Agent Audit", nullptr, 0},
        {Audit("", "0"), "Agent Audit", nullptr, 0},
        {Audit("-1", "0"), "Agent Audit - All Actions", "All Agents", 3},
        // The last agent item decides between all agents and the list.
        {Audit("4,-1", "0"), "Agent Audit - All Actions", "All Agents", 3},
        {Audit("-1,2", "0"), "Agent Audit - All Actions", "Dana", 2},
        {Audit("2,3", "0"), "Agent Audit - All Actions", "Multiple Agents", 3},
        {Audit("-1", "11"), "Agent Audit - Message Add", "All Agents", 1},
        {Audit("-1", "11,12"), "Agent Audit - Multiple Actions", "All Agents", 2},
        {Audit("2", "11,12"), "Agent Audit - Multiple Actions", "Dana", 1},
        {Audit("-1", "13"), "Agent Audit - Multiple Actions", "All Agents", 0},
    };
    for (const Case& c : cases) {
        // A failed run ends the test here, as the element checks below would say nothing about
        // this case.
        ASSERT_EQ(Run<CAgentAudit>(c.query), "") << c.query;
        EXPECT_EQ(Texts("Title"), Strings{c.title}) << c.query;
        if (c.subTitle)
            EXPECT_EQ(Texts("SubTitle"),
                      Strings{std::string(c.subTitle) + " [3/1/2013 - 3/31/2013]"})
                << c.query;
        else
            EXPECT_TRUE(Texts("SubTitle").empty()) << c.query;
        EXPECT_EQ(Texts("AgentActivityID").size(), static_cast<size_t>(c.rows)) << c.query;
    }
    // A damaged activity list is refused whole.
    EXPECT_EQ(Run<CAgentAudit>(Audit("-1", "11,x")).substr(0, 7), "ORV 771");
}

TEST_P(AgentAuditPage, DownloadWritesEachActivityText) {
    // The rows lie a minute apart because the default sort is by date, which fixes their order in
    // the expected list. The quotes in the address must come out doubled.
    Log(2, 1, "2013-03-05 08:00:00", 0, 0, 0, "10.0.0.\"1\"", "Chrome");
    Log(2, 2, "2013-03-05 08:01:00");
    Log(0, 4, "2013-03-05 08:02:00", 40);
    Log(2, 5, "2013-03-05 08:03:00", 40, 7, 8);
    Log(2, 7, "2013-03-05 08:04:00", 40, 0, 3);
    Log(2, 9, "2013-03-05 08:05:00", 40, 1);
    // Same activity as the row before, but with 2 as its second ID: the row is still written, with
    // an empty text.
    Log(2, 9, "2013-03-05 08:06:00", 40, 2);
    Log(2, 10, "2013-03-05 08:07:00", 40, 3);
    Log(2, 11, "2013-03-05 08:08:00", 50, 40);
    Log(2, 23, "2013-03-05 08:09:00", 50, 40, 41);
    Log(2, 14, "2013-03-05 08:10:00", 60, 40);
    Log(2, 14, "2013-04-01 00:00:00", 61, 40);  // outside the range
    // Eleven lines for twelve logged rows: the one at midnight after the end date falls out. The
    // list is compared whole, so an extra, missing or misplaced line fails.
    const Strings expected = {
        R"("3/5/2013 8:00 AM","Dana","Logged In from IP: 10.0.0.""1"" with Chrome")",
        R"("3/5/2013 8:01 AM","Dana","Logged Out")",
        R"("3/5/2013 8:02 AM","Routing Engine","Created Ticket ID: 40")",
        R"("3/5/2013 8:03 AM","Dana","Moved Ticket ID: 40 from Sales to Billing")",
        R"("3/5/2013 8:04 AM","Dana","Reassigned Ticket ID: 40 from None to Eli")",
        R"("3/5/2013 8:05 AM","Dana","Changed State of Ticket ID: 40 from from Closed to Open")",
        R"("3/5/2013 8:06 AM","Dana","")",
        R"("3/5/2013 8:07 AM","Dana","Changed State of Ticket ID: 40 from from On-hold to Closed")",
        R"("3/5/2013 8:08 AM","Dana","Added Message ID: 50 to Ticket ID: 40")",
        R"("3/5/2013 8:09 AM","Dana","Copied Message ID: 50 from Ticket ID: 40 to Ticket ID 41")",
        R"("3/5/2013 8:10 AM","Dana","Added Note ID: 60 from Ticket ID: 40")",
    };
    // Agent 0 is not an agent row, so only its own rows join; seed it as the routing engine.
    w->db.Exec(
        "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) VALUES "
        "(0,'engine','Routing Engine',0,0,1)");
    domain::CAccessLevels::Instance().Clear();
    EXPECT_EQ(Lines(Download<CAgentAudit>(Audit("-1", "0"))), expected);

    // The limit stops after the allowed rows; an empty result says so.
    const Strings limited = Lines(Download<CAgentAudit>(Audit("-1", "0") + "&MAX_LINES=2"));
    // The limit line follows the rows already written and, unlike them, has no quotes.
    EXPECT_EQ(limited, (Strings{expected[0], expected[1], "Max row limit reached"}));
    EXPECT_EQ(Lines(Download<CAgentAudit>(Audit("3", "0"))), Strings{"No results returned"});
    // With a limit of 0 no row is written, yet rows exist, so the limit is reported and not an
    // empty result.
    EXPECT_EQ(Lines(Download<CAgentAudit>(Audit("-1", "0") + "&MAX_LINES=0")),
              Strings{"Max row limit reached"});
    EXPECT_EQ(FilesLeft(), 0);
}

TEST_P(AgentAuditPage, SortsAndWritesRows) {
    Log(2, 5, "2013-03-05 08:00:00", 40, 7, 9);
    Log(3, 7, "2013-03-06 08:00:00", 40, 2, 0);
    Log(1, 2, "2013-03-07 08:00:00");
    // In turn: newest first, agents descending (Eli, Dana, agent 1), and activity names ascending.
    // Each order differs from the order of logging or from the other cases, so an ignored sort
    // option shows up.
    const std::pair<std::string, Strings> cases[] = {
        {"&SORT_BY=0&SORT_DIRECTION=1", {"Logged Out", "Reassigned Ticket", "Moved Ticket"}},
        {"&SORT_BY=1&SORT_DIRECTION=1", {"Reassigned Ticket", "Moved Ticket", "Logged Out"}},
        {"&SORT_BY=2&SORT_DIRECTION=0", {"Logged Out", "Moved Ticket", "Reassigned Ticket"}},
    };
    for (const auto& [sort, names] : cases) {
        ASSERT_EQ(Run<CAgentAudit>(Audit("-1", "0", sort)), "") << sort;
        EXPECT_EQ(Texts("ActivityName"), names) << sort;
    }
    // The activity filter leaves the logout out, so the golden file covers the move and the
    // reassignment only, one file for both databases.
    ASSERT_EQ(Run<CAgentAudit>(Audit("-1", "5,7")), "");
    ExpectGolden(w->Xml(), "reports2/agentaudit-moves");
}

TEST_P(AgentAuditPage, StylesheetShowsFormAndRows) {
    Log(2, 5, "2013-03-05 08:00:00", 40, 7, 9);
    ASSERT_EQ(Run<CAgentAudit>(Audit("-1", "0")), "");
    std::string xml = w->Xml();
    // The stylesheet also reads a DOCUMENT element, which the test adds itself. It goes right
    // behind "<root>", whose length is the 6.
    xml.insert(xml.find("<root>") + 6,
               "<DOCUMENT><TITLE></TITLE><URLPARAMETERS><TYPE>0</TYPE></URLPARAMETERS></DOCUMENT>");
    CXSLTranslator xsl;
    ASSERT_EQ(xsl.Create(), 0);
    std::string html;
    xsl.Translate(xml, (std::string(ORV_SOURCE_DIR) + "/web/agentaudit.orv").c_str(), html);
    // Box 9 is named <VIP>, so its name must reach the HTML escaped. Each missing part is reported
    // together with the whole HTML.
    for (const char* part :
         {"name=\"AGENT\"", "name=\"ACTION_FILTER\"", "name=\"SORT_BY\"", "scripts/agentaudit.js",
          "<td>3/5/2013 8:00 AM</td><td>Dana</td>", "from Sales to &lt;VIP&gt;</td>"})
        EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
}

// Runs the TEST_P tests above once per database kind; the collection test is a plain TEST and runs
// once.
INSTANTIATE_TEST_SUITE_P(Db, AgentAuditPage, REPORT_DB_KINDS);

}  // namespace
