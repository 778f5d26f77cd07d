// The ticket activity and ticket distribution reports on both databases: history counts per box,
// ticket counts per group for one state, the groups an agent may see, and the CSV forms.
#include "pages/reports/ReportTicketDisp.h"
#include "pages/reports/ReportTicketDist.h"
#include "tests/ticketreports/TicketReportsFixture.h"

namespace {

class TicketActivity : public TicketReports {
protected:
    // Ticket history: box, action, ID1, ID2, state, time.
    void History(int box, int action, int id1, int id2, int state,
                 const char* when = "2013-03-10 12:00:00") {
        w->db.Exec(("INSERT INTO TicketHistory (TicketID,DateTime,AgentID,TicketActionID,ID1,ID2,"
                    "TicketStateID,TicketBoxID) VALUES (101,'" +
                    std::string(when) + "',2," + std::to_string(action) + "," +
                    std::to_string(id1) + "," + std::to_string(id2) + "," + std::to_string(state) +
                    "," + std::to_string(box) + ")")
                       .c_str());
    }

    // Label and every value cell of each row, joined by "|".
    Strings CellRows() const {
        Strings out;
        const Strings cells = Texts("Cell");
        const size_t width = Texts("Column").size();
        for (size_t i = 0; width && i + width <= cells.size(); i += width) {
            std::string line;
            for (size_t k = 0; k < width; ++k) line += (k ? "|" : "") + XmlUnescaped(cells[i + k]);
            out.push_back(line);
        }
        return out;
    }
};

TEST_P(TicketActivity, HistoryCountsPerBox) {
    // An installation without history reports nothing and fails nothing.
    ASSERT_EQ(Run<CReportTicketDisp>(std::string("TICKETBOX=-1&include_zero=1&") + kMarch), "");
    EXPECT_EQ(CellRows().size(), 4u);
    ASSERT_EQ(Run<CReportTicketDisp>(std::string("TICKETBOX=-1&") + kMarch), "");
    EXPECT_EQ(CellRows(), Strings{});

    History(7, 1, 0, 0, 2);
    History(7, 1, 0, 0, 2);
    History(7, 2, 1, 8, 2);  // moved from Billing into Sales
    History(7, 2, 3, 1, 2);  // reopened
    History(7, 2, 3, 1, 4);  // reopened as escalated: not counted
    History(7, 13, 0, 0, 3);
    History(7, 2, 3, 2, 1);  // closed
    History(7, 7, 0, 0, 2);
    History(8, 1, 0, 0, 2);
    History(8, 1, 0, 0, 2, "2013-04-01 00:00:00");
    struct Case {
        const char* query;
        Strings rows;
    };
    const Case cases[] = {
        {"TICKETBOX=-1", {"Billing|1|0|0|0|1|0|0|1|1|2", "Sales|2|1|1|1|5|1|1|0|2|7"}},
        {"TICKETBOX=0&include_zero=",
         {"<VIP>|0|0|0|0|0|0|0|0|0|0", "Billing|1|0|0|0|1|0|0|1|1|2", "Inbox|0|0|0|0|0|0|0|0|0|0",
          "Sales|2|1|1|1|5|1|1|0|2|7"}},
        {"TICKETBOX=8", {"Billing|1|0|0|0|1|0|0|1|1|2"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run<CReportTicketDisp>(std::string(c.query) + "&" + kMarch), "") << c.query;
        EXPECT_EQ(CellRows(), c.rows) << c.query;
    }
    ASSERT_EQ(Run<CReportTicketDisp>(std::string("type=ticketbox&TICKETBOX=7&") + kMarch), "");
    ExpectGolden(w->Xml(), "ticketreports/activity-sales");
    ASSERT_EQ(Run<CReportTicketDisp>(std::string("type=ticketbox&TICKETBOX=0&") + kMarch), "");
    EXPECT_EQ(Texts("SubTitle"), Strings{"Unknown TicketBox - TicketBox [3/1/2013 - 3/31/2013]"});

    Dana();
    ASSERT_EQ(Run<CReportTicketDisp>(std::string("TICKETBOX=7&") + kMarch), "");
    EXPECT_EQ(CellRows().size(), 1u);
    EXPECT_EQ(Run<CReportTicketDisp>(std::string("TICKETBOX=-1&") + kMarch).substr(0, 8),
              "ORV 1283");
    EXPECT_EQ(Run<CReportTicketDisp>(std::string("TICKETBOX=8&") + kMarch).substr(0, 8),
              "ORV 1283");

    Admin();
    // The box's name as typed: a file is no page.
    EXPECT_EQ(Download<CReportTicketDisp>(std::string("type=ticketbox&TICKETBOX=9&") + kMarch),
              "\"Ticket Activity by TicketBox\"\r\n\"<VIP> - TicketBox [3/1/2013 - "
              "3/31/2013]\"\r\n\r\n\"TicketBox\",\"New\",\"Moved To\",\"Opened\",\"Restored\","
              "\"Total In\",\"Closed\",\"Deleted\",\"Moved From\",\"Total Out\",\"Total\"\r\n");
    const std::string csv = Download<CReportTicketDisp>(std::string("TICKETBOX=7&") + kMarch);
    EXPECT_EQ(csv.substr(csv.find("\"Total\"\r\n") + 9),
              "\"Sales\",\"2\",\"1\",\"1\",\"1\",\"5\",\"1\",\"1\",\"0\",\"2\",\"7\"\r\n");
    EXPECT_EQ(FilesLeft(), 0);
}

TEST_P(TicketActivity, Distribution) {
    struct Case {
        int agent;
        const char* query;
        Strings rows;
    };
    const Case cases[] = {
        // State 2 by box counts every open-type state.
        {1, "type=ticketbox&ticket_state=2", {"<VIP>|1|14.29", "Billing|3|42.86", "Sales|3|42.86"}},
        // Eli counts only tickets of his category and never the box he may not see.
        {3, "type=ticketbox&ticket_state=2", {"Billing|2|50.00", "Sales|2|50.00"}},
        // By owner state 2 is state 2 only; tickets without an owner only when asked, last.
        {1, "ticket_state=2", {"Dana|2|66.67", "Eli|1|33.33"}},
        {1,
         "ticket_state=2&include_unowned=",
         {"Dana|2|50.00", "Eli|1|25.00", "Routing Engine|1|25.00"}},
        {1, "type=ticketbox&ticket_state=5", {"Sales|1|100.00"}},
        {1, "type=ticketcategory&ticket_state=-1", {"General|7|70.00", "Hardware|3|30.00"}},
        {1,
         "type=ticketbox&ticket_state=1&include_zero=0",
         {"<VIP>|0|0.00", "Billing|1|50.00", "Inbox|0|0.00", "Sales|1|50.00"}},
        {1, "type=ticketbox", {}},
    };
    for (const Case& c : cases) {
        w->As(c.agent, c.agent == 1, c.agent == 1 ? "Administrator" : "Eli");
        ASSERT_EQ(Run<CReportTicketDist>(c.query), "") << c.query;
        EXPECT_EQ(CellRows(), c.rows) << c.query;
    }
    Admin();
    ASSERT_EQ(Run<CReportTicketDist>("type=ticketbox"), "");
    EXPECT_NE(w->Xml().find("<OPTION VALUE=\"2\" SELECTED=\"1\">Open</OPTION>"), std::string::npos)
        << w->Xml();
    ASSERT_EQ(Run<CReportTicketDist>("type=ticketbox&ticket_state=2"), "");
    EXPECT_EQ(Texts("SubTitle"), Strings{"Open Tickets"});
    ExpectGolden(w->Xml(), "ticketreports/distribution-boxes");
    EXPECT_EQ(Download<CReportTicketDist>("type=ticketcategory&ticket_state=-1"),
              "\"Ticket Category\",\"Tickets\",\"Percentage\"\r\n\"General\",\"7\",\"70.00\"\r\n"
              "\"Hardware\",\"3\",\"30.00\"\r\n");
    EXPECT_EQ(Download<CReportTicketDist>("type=ticketbox&ticket_state=7"),
              "\"TicketBox\",\"Tickets\",\"Percentage\"\r\nNo results returned\r\n");
}

INSTANTIATE_TEST_SUITE_P(Db, TicketActivity, REPORT_DB_KINDS);

}  // namespace
