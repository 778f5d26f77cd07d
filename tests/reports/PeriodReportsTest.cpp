// The per-period report pages on both databases: calendar periods as the original database counts
// them, kinds and their filters and access rules, the line limit, CSV rows, automatic responses,
// truncated averages, and the busiest hour and weekday.
#include "pages/reports/ReportBusy.h"
#include "pages/reports/ReportInboundMsgs.h"
#include "pages/reports/ReportOutboundMsgs.h"
#include "pages/reports/ReportResolveTime.h"
#include "pages/reports/ReportRespTime.h"
#include "tests/reports/ReportsFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Starts with '&' because it is always appended to a query that already has options. The dates are
// written month,day,year.
const std::string kMarch = "&START_DATE=3,1,2013&END_DATE=3,31,2013";

// Adds outbound mail to the shared fixture. The tests seed rows around period or filter
// boundaries, run a page as one of the agents, then compare the "label=value" pairs that Rows()
// reads from the document, or the CSV text that Download() returns.
class PeriodReports : public ReportPages {
protected:
    // Type 3 and state 2 are fixed, the pair that the response-time test below treats as a reply
    // that counts. Extra columns go in `more` and their values in `values`. Both must begin with a
    // comma and list their items in the same order, and text values must bring their own quotes,
    // because the strings are pasted into the SQL unchanged.
    void Outbound(const char* sent, int agent, int box, const char* more = "",
                  const char* values = "") {
        const std::string sql =
            std::string(
                "INSERT INTO OutboundMessages (EmailDateTime,AgentID,OriginalTicketBoxID,"
                "OutboundMessageTypeID,OutboundMessageStateID") +
            more + ") VALUES ('" + sent + "'," + std::to_string(agent) + "," + std::to_string(box) +
            ",3,2" + values + ")";
        w->db.Exec(sql.c_str());
    }
};

// The times sit just before and after the borders of a day, week and year. The message at
// 2014-01-01 00:00:00 falls outside the range, while 2013-12-31 23:59:30 is inside, so the end
// date covers its whole day. That leaves one message in 2012 and six in 2013.
TEST_P(PeriodReports, PeriodsFollowTheOriginalCalendar) {
    for (const char* at : {"2012-12-31 08:00:00", "2013-01-05 23:30:00", "2013-01-06 00:10:00",
                           "2013-03-05 09:15:00", "2013-03-05 09:45:00", "2013-03-05 17:40:00",
                           "2013-12-31 23:59:30", "2014-01-01 00:00:00"})
        Inbound(at);
    // A deleted message must not count. If it did, March would show 4 instead of 3, and the hourly
    // list would gain a row for 3/5/2013 10:00.
    Inbound("2013-03-05 10:00:00", 7, ",IsDeleted", ",1");

    // The calendar week from Sunday 12/30/2012 to Saturday 1/5/2013 is split by the new year:
    // Monday 12/31 belongs to week 53 of 2012 and Saturday 1/5 to week 1 of 2013. Sunday 1/6 opens
    // week 2, so week 10 begins on 3/3 and holds 3/5, and week 53 begins on 12/29. Hours are
    // padded to two places, which gives the double space before 8:00.
    const std::pair<int, Strings> cases[] = {
        {kPeriodYear, {"2012=1", "2013=6"}},
        {kPeriodMonth, {"December 2012=1", "January 2013=2", "March 2013=3", "December 2013=1"}},
        // Weeks start on Sunday and 1 January is always in week 1.
        {kPeriodWeek,
         {"Week 53 of 2012=1", "Week 1 of 2013=1", "Week 2 of 2013=1", "Week 10 of 2013=3",
          "Week 53 of 2013=1"}},
        {kPeriodDay,
         {"12/31/2012 - Monday=1", "1/5/2013 - Saturday=1", "1/6/2013 - Sunday=1",
          "3/5/2013 - Tuesday=3", "12/31/2013 - Tuesday=1"}},
        {kPeriodHour,
         {"12/31/2012  8:00=1", "1/5/2013 23:00=1", "1/6/2013  0:00=1", "3/5/2013  9:00=2",
          "3/5/2013 17:00=1", "12/31/2013 23:00=1"}},
    };
    for (const auto& [period, rows] : cases) {
        // The period is sent as its number. In this file's queries 1 gives days, 3 months and 4
        // years. TICKETBOX=-1 asks for all boxes.
        const std::string query =
            "type=0&TICKETBOX=-1&MAX_LINES=250&SUMMARY_PERIOD_SEL=" + std::to_string(period) +
            "&START_DATE=12,1,2012&END_DATE=12,31,2013";
        // A failed run ends the test here, since the rows of a page that failed would say nothing
        // about the calendar.
        ASSERT_EQ(Run<CReportInboundMsgs>(query), "") << period;
        EXPECT_EQ(Rows(), rows) << period;
    }
    // The download labels days without their weekday.
    EXPECT_EQ(Download<CReportInboundMsgs>(
                  "type=0&TICKETBOX=-1&MAX_LINES=250&SUMMARY_PERIOD_SEL=1&START_DATE=1,1,2013&"
                  "END_DATE=1,31,2013"),
              "Date, Number of Messages\r\n\"1/5/2013\",\"1\"\r\n\"1/6/2013\",\"1\"\r\n");
}

// Two messages on different days differ in box, owner, rule, source and category, so the day in
// the result tells which of them a filter let through. Each case then runs as the administrator or
// as Dana to check the filter and the access rule together.
TEST_P(PeriodReports, InboundKindsFiltersAndAccess) {
    w->Exec(
        {"INSERT INTO TicketCategories (TicketCategoryID,Description,ObjectID,BuiltIn) VALUES "
         "(5,'Returns',0,0)",
         "INSERT INTO RoutingRules (RoutingRuleID,RuleDescrip,IsEnabled,OrderIndex) VALUES "
         "(4,'Spam',1,1)"});
    // This message matches box 7, owner 2, rule 4, source 1 and category 5. The next one shares
    // none of these: it has box 8 and owner 3, and its insert names no rule, source or category.
    Inbound("2013-03-05 09:00:00", 7,
            ",OriginalOwnerID,RoutingRuleID,MessageSourceID,OriginalTicketCategoryID", ",2,4,1,5");
    Inbound("2013-03-06 09:00:00", 8, ",OriginalOwnerID", ",3");
    const Strings tuesday = {"3/5/2013 - Tuesday=1"};
    const Strings wednesday = {"3/6/2013 - Wednesday=1"};
    const Strings both = {"3/5/2013 - Tuesday=1", "3/6/2013 - Wednesday=1"};
    struct Case {
        int agent;
        const char* query;
        Strings rows;
        const char* failure;  // start of the failure text, or "" for success
        // Null in the cases that expect a failure. The loop leaves such a case before it builds a
        // string from this pointer, which would be undefined for null.
        const char* subTitle;
    };
    // An unknown kind such as type=9 filters nothing for the administrator, so both days appear,
    // but Dana is refused it. She gets box 7 on its own, while all boxes, box 8 and the
    // routing-rule kind are refused. With TICKETBOX=3 under type=1, the 3 is read as an agent id
    // and selects Eli's message. A missing type is a failure of its own, ORV 1536, even when a
    // picker is present.
    const Case cases[] = {
        {1, "type=0&TICKETBOX=7", tuesday, "", "TicketBox - Sales"},
        {1, "type=1&AGENT=3", wednesday, "", "Agent - Eli"},
        // Id 0 stands for all objects too, but is named as the engine.
        {1, "type=1&AGENT=0", both, "", "Agent - Routing Engine"},
        {1, "type=2&ROUTING_RULE=4", tuesday, "", "Routing Rule - Spam"},
        {1, "type=3&MSG_SOURCE=1", tuesday, "", "Message Source - "},
        {1, "type=4&TICKET_CATEGORY=5", tuesday, "", "Ticket Category - Returns"},
        {1, "type=4&TICKET_CATEGORY=77", {}, "", "Ticket Category - Unassigned"},
        {1, "type=4&TICKET_CATEGORY=-1", both, "", "All Ticket Categories"},
        // The first picker present gives the id, whatever the kind.
        {1, "type=1&TICKETBOX=3", wednesday, "", "Agent - Eli"},
        {1, "type=9&TICKETBOX=7", both, "", "Unknown"},
        {2, "type=0&TICKETBOX=7", tuesday, "", "TicketBox - Sales"},
        {2, "type=0&TICKETBOX=-1", {}, "ORV 1283", nullptr},
        {2, "type=0&TICKETBOX=8", {}, "ORV 1283", nullptr},
        {2, "type=2&ROUTING_RULE=4", {}, "ORV 1283", nullptr},
        {2, "type=9&TICKETBOX=7", {}, "ORV 1283", nullptr},
        {1, "TICKETBOX=7", {}, "ORV 1536", nullptr},
    };
    for (const Case& c : cases) {
        // The login stays in the shared world from one case to the next, so it is set again before
        // each run.
        if (c.agent == 1)
            Admin();
        else
            Dana();
        const std::string failure = Run<CReportInboundMsgs>(
            std::string(c.query) + "&MAX_LINES=250&SUMMARY_PERIOD_SEL=1" + kMarch);
        EXPECT_EQ(failure.substr(0, std::string(c.failure).size()), c.failure) << c.query;
        // A refused page has no rows or subtitle to compare, and subTitle is null for these cases.
        if (*c.failure) continue;
        EXPECT_EQ(Rows(), c.rows) << c.query;
        EXPECT_EQ(Texts("SubTitle"), Strings{std::string(c.subTitle) + " [3/1/2013 - 3/31/2013]"})
            << c.query;
    }
    // Options that are missing or malformed once a picker is there.
    EXPECT_NE(Run<CReportInboundMsgs>("type=0&TICKETBOX=7&SUMMARY_PERIOD_SEL=1" + kMarch)
                  .find("ORV 1536"),
              std::string::npos);
    // 30 February does not exist, so the date is rejected with ORV 770. The other options are all
    // present here, so this failure can't be confused with the ORV 1536 of a missing one.
    EXPECT_NE(Run<CReportInboundMsgs>(
                  "type=0&TICKETBOX=7&MAX_LINES=9&SUMMARY_PERIOD_SEL=1&START_DATE=2,30,2013&"
                  "END_DATE=3,1,2013")
                  .find("ORV 770"),
              std::string::npos);
}

// Compares whole documents with stored golden files, so a change in element order or in the form
// shows up as well as a change in the numbers.
TEST_P(PeriodReports, InboundDocuments) {
    Inbound("2013-03-05 09:00:00");
    // Same day as the message above but another box, so the all-boxes report has to add them into
    // one row of 2.
    Inbound("2013-03-05 11:00:00", 8);
    Inbound("2013-03-09 09:00:00", 9);
    ASSERT_EQ(Run<CReportInboundMsgs>("type=0&TICKETBOX=-1&MAX_LINES=250&SUMMARY_PERIOD_SEL=1&"
                                      "DATE_RANGE_SEL=7" +
                                      kMarch),
              "");
    ExpectGolden(w->Xml(), "reports/inbound-all-boxes");
    // Only the form for a viewer: his boxes, no "-- ALL --".
    Dana();
    // No picker is sent, so the page writes its options form without running a report. That is why
    // the missing line limit, period and dates are no failure here, unlike in the test above.
    ASSERT_EQ(Run<CReportInboundMsgs>("type=0"), "");
    ExpectGolden(w->Xml(), "reports/inbound-form-viewer");
}

// Three messages on three days make three rows, so a limit of 3 fits exactly and gives no notice,
// while 2 cuts the last row.
TEST_P(PeriodReports, LineLimit) {
    for (const char* at : {"2013-03-01 09:00:00", "2013-03-02 09:00:00", "2013-03-03 09:00:00"})
        Inbound(at);
    // Pairs of the limit sent and the rows expected. Zero and negative limits mean no rows at all,
    // not an unlimited report.
    const std::pair<const char*, size_t> cases[] = {{"2", 2}, {"3", 3}, {"0", 0}, {"-5", 0}};
    for (const auto& [limit, rows] : cases) {
        const std::string query =
            std::string("type=0&TICKETBOX=-1&SUMMARY_PERIOD_SEL=1&MAX_LINES=") + limit + kMarch;
        ASSERT_EQ(Run<CReportInboundMsgs>(query), "") << limit;
        EXPECT_EQ(Rows().size(), rows) << limit;
        // Fewer than three rows means that something was cut, and then the notice must be there
        // exactly once.
        EXPECT_EQ(Texts("Information"),
                  rows < 3 ? Strings{"Maximum line limit reached"} : Strings{})
            << limit;
    }
    // There is no outbound mail to cut off, so a limit of 0 reports an empty result. The inbound
    // download below has a month to show and therefore reports the limit instead.
    EXPECT_EQ(Download<CReportOutboundMsgs>("type=ticketbox&TICKETBOX=-1&SUMMARY_PERIOD_SEL=3&"
                                            "MAX_LINES=0" +
                                            kMarch),
              "Date, Number of Messages\r\nNo results returned\r\n");
    EXPECT_EQ(Download<CReportInboundMsgs>("type=0&TICKETBOX=-1&SUMMARY_PERIOD_SEL=3&MAX_LINES=0" +
                                           kMarch),
              "Date, Number of Messages\r\nMaximum line limit reached\r\n");
    // The form shows the limit it ran with.
    ASSERT_EQ(
        Run<CReportInboundMsgs>("type=0&TICKETBOX=-1&SUMMARY_PERIOD_SEL=1&MAX_LINES=2" + kMarch),
        "");
    // Texts() finds tags without attributes, so this also proves that the document holds a single
    // plain VALUE element.
    EXPECT_EQ(Texts("VALUE"), Strings{"2"});
}

// A message from agent 0 is an automatic response and is left out unless INCLUDE_AUTO is in the
// query. The rest of the cases check the deleted flag and the box and category kinds, and that
// Dana is refused box 8 and the all-agents report.
TEST_P(PeriodReports, OutboundAutomaticResponsesAndKinds) {
    Outbound("2013-03-05 10:00:00", 2, 7);
    Outbound("2013-03-05 11:00:00", 2, 7);
    Outbound("2013-03-05 12:00:00", 2, 7, ",IsDeleted", ",1");
    Outbound("2013-03-06 10:00:00", 0, 7);
    // The one message with another box and a category, so its Thursday row identifies it in the
    // box and category cases.
    Outbound("2013-03-07 10:00:00", 3, 8, ",TicketCategoryID", ",5");
    struct Case {
        int agent;
        const char* query;
        Strings rows;
        const char* failure;
    };
    // INCLUDE_AUTO works by being present, whatever its value: an empty value and even "off" bring
    // in the engine's message of 3/6. A query without a type is a report by agent, unlike the
    // inbound page, where a missing type fails.
    const Case cases[] = {
        {1, "AGENT=-1", {"3/5/2013 - Tuesday=2", "3/7/2013 - Thursday=1"}, ""},
        {1,
         "AGENT=-1&INCLUDE_AUTO=",
         {"3/5/2013 - Tuesday=2", "3/6/2013 - Wednesday=1", "3/7/2013 - Thursday=1"},
         ""},
        // Agent 0 is the engine: with automatic responses left out nothing is left.
        {1, "AGENT=0", {}, ""},
        {1, "AGENT=0&INCLUDE_AUTO=off", {"3/6/2013 - Wednesday=1"}, ""},
        {1, "type=ticketbox&TICKETBOX=7", {"3/5/2013 - Tuesday=2"}, ""},
        {1, "type=ticketcategory&TICKET_CATEGORY=5", {"3/7/2013 - Thursday=1"}, ""},
        {2, "type=ticketbox&TICKETBOX=7", {"3/5/2013 - Tuesday=2"}, ""},
        {2, "type=ticketbox&TICKETBOX=8", {}, "ORV 1283"},
        {2, "AGENT=-1", {}, "ORV 1283"},
    };
    for (const Case& c : cases) {
        if (c.agent == 1)
            Admin();
        else
            Dana();
        const std::string failure = Run<CReportOutboundMsgs>(
            std::string(c.query) + "&MAX_LINES=250&SUMMARY_PERIOD_SEL=1" + kMarch);
        EXPECT_EQ(failure.substr(0, std::string(c.failure).size()), c.failure) << c.query;
        if (!*c.failure) EXPECT_EQ(Rows(), c.rows) << c.query;
    }
    // The last case above ran as Dana, so the administrator has to be logged in again.
    Admin();
    ASSERT_EQ(Run<CReportOutboundMsgs>("AGENT=2&MAX_LINES=250&SUMMARY_PERIOD_SEL=1" + kMarch), "");
    EXPECT_EQ(Texts("SubTitle"), Strings{"Dana - Agent [3/1/2013 - 3/31/2013]"});
    EXPECT_EQ(Texts("Title"), Strings{"Outbound Messages by Agent"});
    // The check box in the form reflects whether INCLUDE_AUTO was sent: 0 here and 1 in the next
    // run.
    EXPECT_NE(w->Xml().find("NAME=\"include_auto\" CHECKED=\"0\""), std::string::npos);
    // Box 55 is unknown. For the administrator this is no failure: the report runs and the
    // subtitle gives a placeholder name.
    ASSERT_EQ(Run<CReportOutboundMsgs>("type=ticketbox&TICKETBOX=55&INCLUDE_AUTO=1&MAX_LINES=250&"
                                       "SUMMARY_PERIOD_SEL=1" +
                                       kMarch),
              "");
    EXPECT_EQ(Texts("SubTitle"), Strings{"Unknown TicketBox - TicketBox [3/1/2013 - 3/31/2013]"});
    EXPECT_NE(w->Xml().find("NAME=\"include_auto\" CHECKED=\"1\""), std::string::npos);
}

TEST_P(PeriodReports, ResolveTimeAveragesWholeMinutes) {
    // Closed tickets with a live inbound message count; the average drops fractions of a
    // minute before it becomes hours.
    struct Ticket {
        int id;
        const char* created;
        int state, minutes, deletedMail;  // deletedMail: -1 no mail, 0 live, 1 deleted
    };
    // Tickets 103 to 105 must drop out: one has no mail, one only deleted mail, and one is in
    // state 2 rather than 1. Their large minutes would push the average for 3/5 far above the 45
    // that tickets 101 and 102 give, so a wrongly counted ticket can't go unnoticed.
    const Ticket tickets[] = {
        {101, "2013-03-05 08:00:00", 1, 30, 0},   {102, "2013-03-05 09:00:00", 1, 60, 0},
        {103, "2013-03-05 10:00:00", 1, 600, -1}, {104, "2013-03-05 11:00:00", 1, 900, 1},
        {105, "2013-03-05 12:00:00", 2, 900, 0},  {106, "2013-03-06 08:00:00", 1, 59, 0},
        {107, "2013-03-06 09:00:00", 1, 62, 0}};
    for (const Ticket& t : tickets) {
        const std::string sql =
            "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,DateCreated,"
            "OpenMins,IsDeleted,TicketCategoryID) VALUES (" +
            std::to_string(t.id) + "," + std::to_string(t.state) + ",7,2,'" + t.created + "'," +
            std::to_string(t.minutes) + ",0,0)";
        w->db.Exec(sql.c_str());
        // The field doubles as the IsDeleted value of the message, and -1 means that no message is
        // inserted.
        if (t.deletedMail >= 0)
            Inbound(t.created, 7, ",TicketID,IsDeleted",
                    "," + std::to_string(t.id) + "," + std::to_string(t.deletedMail));
    }
    ASSERT_EQ(Run<CReportResolveTime>("type=ticketbox&TICKETBOX=7&MAX_LINES=250&"
                                      "SUMMARY_PERIOD_SEL=1" +
                                      kMarch),
              "");
    // 30 and 60 minutes average 45, which is 0.75 hours.
    EXPECT_EQ(Rows(), (Strings{"3/5/2013 - Tuesday=0.75", "3/6/2013 - Wednesday=1.00"}));
    EXPECT_EQ(Texts("SubTitle"), Strings{"Sales TicketBox -  [3/1/2013 - 3/31/2013]"});
    // The column heads come after Results on this page.
    EXPECT_LT(w->Xml().find("<Results"), w->Xml().find("<Column>Date</Column>"));
    // Agent 2 owns all the tickets, so the agent report averages the same four that count, here
    // over the whole month.
    EXPECT_EQ(Download<CReportResolveTime>("AGENT=2&MAX_LINES=250&SUMMARY_PERIOD_SEL=3" + kMarch),
              "Date, Time to Resolve (Hours)\r\n\"March 2013\",\"0.87\"\r\n");
    Dana();
    // Agent 0 stands for every agent, which Dana may not ask for.
    EXPECT_NE(Run<CReportResolveTime>("AGENT=0&MAX_LINES=250&SUMMARY_PERIOD_SEL=1" + kMarch)
                  .find("ORV 1283"),
              std::string::npos);
}

// The eight replies all name message 501, received at 09:00. Two agent replies count, and so does
// the engine's own when automatic responses are included; each of the other five breaks a single
// condition. Both agent replies count towards the average, not just the earlier one.
TEST_P(PeriodReports, ResponseTimeCountsEachLiveReplyAfterReceipt) {
    // Box 7 is given only on this message. The replies name no box, so the box filter has to
    // follow the reply to the message it answers.
    w->db.Exec(
        "INSERT INTO InboundMessages (InboundMessageID,DateReceived,OriginalTicketBoxID) VALUES "
        "(501,'2013-03-05 09:00:00',7)");
    struct Reply {
        const char* sent;
        int agent, type, state, deleted, inbound;
    };
    // States 2 and 6 both count as sent. The last row carries id 501 too, so matching on the id
    // alone would wrongly take it in; ReplyToIDIsInbound must be checked as well.
    const Reply replies[] = {
        {"2013-03-05 10:00:00", 2, 3, 2, 0, 1},  // 3600 s
        {"2013-03-05 11:00:00", 2, 3, 6, 0, 1},  // 7200 s
        {"2013-03-05 09:30:00", 0, 3, 2, 0, 1},  // 1800 s, the engine's own
        {"2013-03-05 08:00:00", 2, 3, 2, 0, 1},  // before receipt
        {"2013-03-05 12:00:00", 2, 3, 2, 1, 1},  // deleted
        {"2013-03-05 13:00:00", 2, 3, 1, 0, 1},  // draft
        {"2013-03-05 14:00:00", 2, 1, 2, 0, 1},  // not a reply
        {"2013-03-05 15:00:00", 2, 3, 2, 0, 0},  // reply to an outbound message
    };
    for (const Reply& r : replies) {
        const std::string sql =
            "INSERT INTO OutboundMessages (EmailDateTime,AgentID,OutboundMessageTypeID,"
            "OutboundMessageStateID,IsDeleted,ReplyToMsgID,ReplyToIDIsInbound) VALUES ('" +
            std::string(r.sent) + "'," + std::to_string(r.agent) + "," + std::to_string(r.type) +
            "," + std::to_string(r.state) + "," + std::to_string(r.deleted) + ",501," +
            std::to_string(r.inbound) + ")";
        w->db.Exec(sql.c_str());
    }
    const std::string query =
        "type=ticketbox&TICKETBOX=7&MAX_LINES=250&SUMMARY_PERIOD_SEL=1" + kMarch;
    ASSERT_EQ(Run<CReportRespTime>(query), "");
    // 3600 and 7200 seconds average 5400, which is 1.50 hours.
    EXPECT_EQ(Rows(), Strings{"3/5/2013 - Tuesday=1.50"});
    EXPECT_EQ(Texts("Column"), (Strings{"Date", "Response Time (Hours)"}));
    ASSERT_EQ(Run<CReportRespTime>(query + "&INCLUDE_AUTO=1"), "");
    // The engine's 1800 seconds join in: 12600 over 3 is 4200 seconds, which rounds to 1.17 hours.
    EXPECT_EQ(Rows(), Strings{"3/5/2013 - Tuesday=1.17"});
    // Agent id 0 asks for every agent (administrators only), named as the engine.
    ASSERT_EQ(
        Run<CReportRespTime>("AGENT=0&INCLUDE_AUTO=1&MAX_LINES=250&SUMMARY_PERIOD_SEL=4" + kMarch),
        "");
    EXPECT_EQ(Rows(), Strings{"2013=1.17"});
    EXPECT_EQ(Texts("SubTitle"), Strings{"Routing Engine - Agent [3/1/2013 - 3/31/2013]"});
}

// Five messages over three weekdays and two boxes. Percentages are shares of the messages that
// pass the filter, so they change with the box asked for.
TEST_P(PeriodReports, BusiestHourAndWeekday) {
    // 09:05 and 09:55 are on different dates but share the hour 9, so the hour report has to add
    // them up across days.
    for (const char* at : {"2013-03-05 09:05:00", "2013-03-10 09:55:00", "2013-03-10 10:15:00"})
        Inbound(at);
    // Deleted mail arrived too and counts; other boxes only when all are asked for.
    Inbound("2013-03-06 14:00:00", 7, ",IsDeleted", ",1");
    Inbound("2013-03-06 16:00:00", 8);
    ASSERT_EQ(Run<CReportBusy>("type=hour&TICKETBOX=7" + kMarch), "");
    ExpectGolden(w->Xml(), "reports/busy-hour-box");

    ASSERT_EQ(Run<CReportBusy>("TICKETBOX=-1" + kMarch), "");
    // Rows here have three cells, so Rows(), which pairs cells, doesn't fit. Weekdays run from
    // Sunday and days without mail are left out. With all boxes there are 5 messages: 2 of 5 is
    // 40.00 and 1 of 5 is 20.00.
    EXPECT_EQ(Texts("Cell"), (Strings{"Sunday", "2", "40.00", "Tuesday", "1", "20.00", "Wednesday",
                                      "2", "40.00"}));
    EXPECT_EQ(Texts("SubTitle"), Strings{"All TicketBoxes [3/1/2013 - 3/31/2013]"});
    // Box 8 has the single message of 16:00, so the one row is 4 PM with the full 100.00.
    EXPECT_EQ(Download<CReportBusy>("type=hour&TICKETBOX=8" + kMarch),
              "Busiest Hour of the Day\r\n\"Hour\",\"Messages Received\",\"Percentage\"\r\n"
              "\"4 PM\",\"1\",\"100.00\"\r\n");

    Dana();
    // Id 0 is refused to Dana just as box 8 is.
    EXPECT_NE(Run<CReportBusy>("TICKETBOX=0" + kMarch).find("ORV 1283"), std::string::npos);
    EXPECT_NE(Run<CReportBusy>("TICKETBOX=8" + kMarch).find("ORV 1283"), std::string::npos);
    // The form alone, with the viewer's boxes.
    ASSERT_EQ(Run<CReportBusy>(""), "");
    // Without a picker no report is run, so there is no subtitle; the form preselects the last 30
    // days.
    EXPECT_EQ(Texts("SubTitle"), Strings{});
    EXPECT_NE(w->Xml().find("<OPTION VALUE=\"0\" SELECTED=\"1\">Last 30 Days</OPTION>"),
              std::string::npos)
        << w->Xml();
}

// The macro supplies two arguments, the database kinds and the function that names them. The
// fixture skips the PostgreSQL runs when no such database is available.
INSTANTIATE_TEST_SUITE_P(Db, PeriodReports, REPORT_DB_KINDS);

}  // namespace
