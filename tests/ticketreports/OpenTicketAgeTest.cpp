// The open ticket age report on both databases: buckets of each unit counted from the open time
// until now, which tickets count, a non-administrator's categories, the line limit and the CSV.
#include "pages/reports/ReportOpenTicketAge.h"
#include "tests/ticketreports/TicketReportsFixture.h"

namespace {

// Inserts tickets whose open times are offsets from the database's current time, then runs the
// report and compares its rows, titles, error codes and CSV. SetUp adds nine tickets to the base
// fixture's data; six of them count and three are there to be left out. Results are read from the
// page document of the last Run, so each check belongs to the request before it. The expected
// labels hold on any day because the open times are relative.
class OpenTicketAge : public TicketReports {
protected:
    void SetUp() override {
        TicketReports::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // tested here before w is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Opened minutes ago; the March tickets above were never opened and do not count.
        Opened(201, 7, 2, 2, -30);
        Opened(202, 7, 2, 1, -90);
        Opened(203, 8, 3, 2, -300);
        Opened(204, 8, 4, 1, -3 * 1440);
        Opened(205, 9, 6, 1, -30 * 1440);
        Opened(206, 9, 2, 1, -364 * 1440);
        Opened(207, 7, 2, 2, 60);       // opens in the future
        Opened(208, 7, 1, 2, -120);     // closed
        Opened(209, 7, 2, 2, -120, 1);  // in the trash
    }

    // Negative minutes lie in the past: -90 is an hour and a half ago. The owner is fixed at 2, so
    // the AGENT=2 query finds all six countable tickets.
    void Opened(int id, int box, int state, int category, int minutes, int deleted = 0) {
        // The database computes the open time, and time passing during the test only makes tickets
        // older. An exact multiple such as -300 minutes therefore stays in the 5 hours bucket.
        w->db.Exec(("INSERT INTO Tickets (TicketID,TicketBoxID,TicketStateID,OwnerID,"
                    "TicketCategoryID,DateCreated,OpenTimestamp,IsDeleted,Subject) VALUES (" +
                    std::to_string(id) + "," + std::to_string(box) + "," + std::to_string(state) +
                    ",2," + std::to_string(category) + ",getdate(),DATEADD(mi," +
                    std::to_string(minutes) + ",getdate())," + std::to_string(deleted) + ",'age')")
                       .c_str());
    }
};

TEST_P(OpenTicketAge, Buckets) {
    struct Case {
        int agent;
        const char* query;
        std::vector<std::string> rows;
    };
    // Ages round down to whole units. The 30-day ticket is 720 hours, 4 weeks (30 / 7) or 1 month;
    // the 364-day one is 8736 hours, 52 weeks or 12 months, yet still less than a year. Empty
    // buckets give no row, so 5 hours is followed by 72 hours.
    const Case cases[] = {
        {1,
         "type=ticketbox&TICKETBOX=-1&SUMMARY_PERIOD_SEL=0&MAX_LINES=250",
         {"less than an hour=1", "1 hour=1", "5 hours=1", "72 hours=1", "720 hours=1",
          "8736 hours=1"}},
        {1,
         "type=ticketbox&TICKETBOX=-1&SUMMARY_PERIOD_SEL=1&MAX_LINES=250",
         {"less than a day=3", "3 days=1", "30 days=1", "364 days=1"}},
        {1,
         "TICKETBOX=-1&SUMMARY_PERIOD_SEL=2&MAX_LINES=250",
         {"less than a week=4", "4 weeks=1", "52 weeks=1"}},
        {1,
         "AGENT=2&SUMMARY_PERIOD_SEL=3&MAX_LINES=250",
         {"less than a month=4", "1 month=1", "12 months=1"}},
        {1,
         "type=ticketcategory&TICKET_CATEGORY=1&SUMMARY_PERIOD_SEL=4&MAX_LINES=250",
         {"less than a year=4"}},
        // The limit notice replaces the row after the last one allowed.
        {1, "TICKETBOX=-1&SUMMARY_PERIOD_SEL=0&MAX_LINES=2", {"less than an hour=1", "1 hour=1"}},
        // Dana counts only tickets of her category (Hardware) in the box she may view.
        {1, "type=ticketbox&TICKETBOX=7&SUMMARY_PERIOD_SEL=1&MAX_LINES=250", {"less than a day=2"}},
        {2, "type=ticketbox&TICKETBOX=7&SUMMARY_PERIOD_SEL=1&MAX_LINES=250", {"less than a day=1"}},
    };
    for (const Case& c : cases) {
        w->As(c.agent, c.agent == 1, c.agent == 1 ? "Administrator" : "Dana");
        ASSERT_EQ(Run<CReportOpenTicketAge>(c.query), "") << c.query;
        EXPECT_EQ(Rows(), c.rows) << c.query;
    }
    // This reads the output of the last case, Dana's query for box 7, so that case has to stay
    // last.
    EXPECT_EQ(Texts("SubTitle"), Strings{"Sales - TicketBox"});
    // Dana is refused the all-boxes query, so the administrator must be back before the next
    // request.
    Admin();
    ASSERT_EQ(Run<CReportOpenTicketAge>("TICKETBOX=-1&SUMMARY_PERIOD_SEL=0&MAX_LINES=2"), "");
    EXPECT_EQ(Texts("Information"), Strings{"Maximum line limit reached"});
    ASSERT_EQ(
        Run<CReportOpenTicketAge>("type=ticketbox&TICKETBOX=9&SUMMARY_PERIOD_SEL=1&MAX_LINES=9"),
        "");
    ExpectGolden(w->Xml(), "ticketreports/age-vip-days");
}

TEST_P(OpenTicketAge, SubTitlesAndFailures) {
    struct Case {
        const char* query;
        const char* subTitle;
    };
    // An id of -1 selects all, while 0 and an unknown id such as category 77 still run and get a
    // fallback title.
    const Case cases[] = {
        {"type=ticketcategory&TICKET_CATEGORY=-1&SUMMARY_PERIOD_SEL=1&MAX_LINES=5",
         "All Ticket Categories"},
        {"type=ticketcategory&TICKET_CATEGORY=77&SUMMARY_PERIOD_SEL=1&MAX_LINES=5",
         "Unassigned - Ticket Category"},
        {"AGENT=-1&SUMMARY_PERIOD_SEL=1&MAX_LINES=5", "All Agents"},
        {"AGENT=0&SUMMARY_PERIOD_SEL=1&MAX_LINES=5", "Routing Engine - Agent"},
        {"type=ticketbox&TICKETBOX=0&SUMMARY_PERIOD_SEL=1&MAX_LINES=5",
         "Unknown TicketBox - TicketBox"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run<CReportOpenTicketAge>(c.query), "") << c.query;
        EXPECT_EQ(Texts("SubTitle"), Strings{c.subTitle});
    }
    // Only the code is compared: 771 for a period one past the largest used above, and 1536 when
    // the period is absent.
    EXPECT_EQ(
        Run<CReportOpenTicketAge>("TICKETBOX=-1&SUMMARY_PERIOD_SEL=5&MAX_LINES=5").substr(0, 7),
        "ORV 771");
    EXPECT_EQ(Run<CReportOpenTicketAge>("TICKETBOX=-1&MAX_LINES=5").substr(0, 8), "ORV 1536");
    Dana();
    EXPECT_EQ(
        Run<CReportOpenTicketAge>("TICKETBOX=-1&SUMMARY_PERIOD_SEL=1&MAX_LINES=5").substr(0, 8),
        "ORV 1283");
    EXPECT_EQ(
        Run<CReportOpenTicketAge>("TICKETBOX=9&SUMMARY_PERIOD_SEL=1&MAX_LINES=5").substr(0, 8),
        "ORV 1283");
    // Without a picker parameter only the form is shown, without "-- ALL --" for Dana.
    ASSERT_EQ(Run<CReportOpenTicketAge>("type=ticketbox"), "");
    EXPECT_EQ(Texts("Results"), Strings{});
    EXPECT_EQ(w->Xml().find("-- ALL --"), std::string::npos);
}

TEST_P(OpenTicketAge, Download) {
    // The limit of 2 cuts off the third bucket, 12 months, and the notice follows as an unquoted
    // line.
    EXPECT_EQ(Download<CReportOpenTicketAge>("TICKETBOX=-1&SUMMARY_PERIOD_SEL=3&MAX_LINES=2"),
              "Ticket Age, Number of Tickets\r\n\"less than a month\",\"4\"\r\n"
              "\"1 month\",\"1\"\r\nMaximum line limit reached\r\n");
    EXPECT_EQ(Download<CReportOpenTicketAge>(
                  "type=ticketbox&TICKETBOX=8&SUMMARY_PERIOD_SEL=4&MAX_LINES=2"),
              "Ticket Age, Number of Tickets\r\n\"less than a year\",\"2\"\r\n");
    EXPECT_EQ(Download<CReportOpenTicketAge>(
                  "type=ticketbox&TICKETBOX=1&SUMMARY_PERIOD_SEL=4&MAX_LINES=2"),
              "Ticket Age, Number of Tickets\r\nNo results returned\r\n");
    EXPECT_EQ(FilesLeft(), 0);
}

// Parameterised tests run only through an instantiation like this one, once for each value
// REPORT_DB_KINDS supplies.
INSTANTIATE_TEST_SUITE_P(Db, OpenTicketAge, REPORT_DB_KINDS);

}  // namespace
