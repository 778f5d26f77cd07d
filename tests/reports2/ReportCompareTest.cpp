// The comparison page on both databases: counts and shares per readable ticket box or agent, the
// include-zero choice, messages of unknown boxes, and the CSV form.
#include "pages/reports/ReportCompare.h"
#include "tests/reports/ReportsFixture.h"

namespace {

using Strings = std::vector<std::string>;

const std::string kMarch = "&START_DATE=3,1,2013&END_DATE=3,31,2013";

class ComparePage : public ReportPages {
protected:
    void SetUp() override {
        ReportPages::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Sales (7) sent 3, <VIP> (9) 1; Billing (8) nothing. Agent 2 sent 3, agent 3 one.
        // Not counted: a draft, a deleted message, one outside the range, and messages of box 0
        // and of a box that no longer exists.
        Out("2013-03-05 09:00:00", 7, 2);
        Out("2013-03-06 09:00:00", 7, 2);
        Out("2013-03-07 09:00:00", 7, 2);
        Out("2013-03-07 10:00:00", 9, 3);
        Out("2013-03-07 11:00:00", 7, 2, 1);
        Out("2013-03-07 12:00:00", 7, 2, 2, 1);
        Out("2013-04-01 00:00:00", 7, 2);
        Out("2013-03-08 09:00:00", 0, 0);
        Out("2013-03-08 09:00:00", 55, 0);
    }

    void Out(const char* at, int box, int agent, int state = 2, int deleted = 0) {
        w->db.Exec(("INSERT INTO OutboundMessages (EmailDateTime,OriginalTicketBoxID,AgentID,"
                    "OutboundMessageStateID,OutboundMessageTypeID,IsDeleted) VALUES ('" +
                    std::string(at) + "'," + std::to_string(box) + "," + std::to_string(agent) +
                    "," + std::to_string(state) + ",3," + std::to_string(deleted) + ")")
                       .c_str());
    }

    // "name=count=percent" per row.
    Strings Rows() const {
        Strings out;
        const Strings cells = Texts("Cell");
        for (size_t i = 0; i + 2 < cells.size(); i += 3)
            out.push_back(cells[i] + "=" + cells[i + 1] + "=" + cells[i + 2]);
        return out;
    }
};

TEST_P(ComparePage, SharesOfReadableObjects) {
    struct Case {
        int agent;  // 1 administrator, 2 Dana
        std::string query;
        Strings rows;
    };
    const Case cases[] = {
        // Boxes in name order; the seeded Inbox sent nothing.
        {1, "type=ticketbox" + kMarch, {"&lt;VIP&gt;=1=25.00", "Sales=3=75.00"}},
        {1,
         "type=ticketbox&include_zero=on" + kMarch,
         {"&lt;VIP&gt;=1=25.00", "Billing=0=0.00", "Inbox=0=0.00", "Sales=3=75.00"}},
        // Dana reads Sales only, so it holds the whole total.
        {2, "type=ticketbox&include_zero=on" + kMarch, {"Sales=3=100.00"}},
        {1, "type=agent" + kMarch, {"Dana=3=75.00", "Eli=1=25.00"}},
        {1, kMarch.substr(1), {"Dana=3=75.00", "Eli=1=25.00"}},
        {1, "include_zero=on" + kMarch, {"Administrator=0=0.00", "Dana=3=75.00", "Eli=1=25.00"}},
        {1,
         "type=ticketbox&START_DATE=1,1,2012&END_DATE=1,31,2012&include_zero=on",
         {"&lt;VIP&gt;=0=0.00", "Billing=0=0.00", "Inbox=0=0.00", "Sales=0=0.00"}},
    };
    for (const Case& c : cases) {
        if (c.agent == 1)
            Admin();
        else
            Dana();
        ASSERT_EQ(Run<CReportCompare>(c.query), "") << c.query;
        EXPECT_EQ(Rows(), c.rows) << c.query;
    }
    Admin();
    ASSERT_EQ(Run<CReportCompare>("type=ticketbox&include_zero=on" + kMarch), "");
    ExpectGolden(w->Xml(), "reports2/compare-boxes");
}

TEST_P(ComparePage, FormOnlyAndDownload) {
    ASSERT_EQ(Run<CReportCompare>("type=ticketbox"), "");
    EXPECT_EQ(Texts("Title"), Strings{"TicketBox Comparison - Outbound Messages Sent"});
    EXPECT_NE(w->Xml().find("NAME=\"include_zero\" CHECKED=\"0\""), std::string::npos);
    EXPECT_TRUE(Texts("Results").empty());
    EXPECT_NE(w->Xml().find("<OPTION VALUE=\"0\" SELECTED=\"1\">Last 30 Days</OPTION>"),
              std::string::npos);

    // Eli may download but reads no other agent: he alone makes the total.
    Eli();
    EXPECT_EQ(Download<CReportCompare>("type=agent" + kMarch),
              "\"Agent\",\"Messages\",\"Percentage\"\r\n\"Eli\",\"1\",\"100.00\"\r\n");
    EXPECT_EQ(Download<CReportCompare>("type=ticketbox&START_DATE=1,1,2012&END_DATE=1,2,2012"),
              "\"TicketBox\",\"Messages\",\"Percentage\"\r\nNo results returned\r\n");
    EXPECT_EQ(FilesLeft(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, ComparePage, REPORT_DB_KINDS);

}  // namespace
