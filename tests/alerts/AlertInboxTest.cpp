// The alert inbox and the alert view: which views and agents may list, who marks alerts read,
// batch deletes limited to the listed agent, subject rules and the linked display body.
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "pages/people/Client.h"
#include "pages/routing/Alert.h"
#include "pages/routing/AlertFns.h"
#include "pages/routing/AlertList.h"
#include "pages/tickets/TicketBoxView.h"
#include "tests/alerts/AlertsFixture.h"
#include "tests/support/Golden.h"

namespace {

class AlertInbox : public AlertPages {
protected:
    void SetUp() override {
        AlertPages::SetUp();
        w.As(3, false, "eli");
        // Eli reads the tickets of box 7 in category 1, ticket 7 among them.
        w.Exec(
            {"INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
             "TicketBoxViewTypeID) VALUES (30,3,0,3,8)",
             "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
             "TicketBoxViewTypeID) VALUES (31,3,7,0,6)",
             "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (3,0,2,107)",
             "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (3,1)",
             "INSERT INTO Tickets (TicketID,TicketBoxID,TicketCategoryID,Subject) VALUES "
             "(7,7,1,'Order')"});
    }
    // An alert of an agent, minutes old (NULL date when minutes is negative).
    int Alert(int agent, int event, const std::string& subject, int minutes = 0,
              const std::string& body = "", int viewed = 0, int ticket = 0) {
        const std::string date =
            minutes < 0 ? "NULL" : "DATEADD(minute,-" + std::to_string(minutes) + ",getdate())";
        w.db.Exec(("INSERT INTO AlertMsgs (AlertEventID,TicketID,AgentID,Viewed,Subject,"
                   "DateCreated,Body) VALUES (" +
                   std::to_string(event) + "," + std::to_string(ticket) + "," +
                   std::to_string(agent) + "," + std::to_string(viewed) + ",'" + subject + "'," +
                   date + ",'" + body + "')")
                      .c_str());
        return w.Count("SELECT MAX(AlertMsgID) FROM AlertMsgs");
    }
    std::string List(const std::string& query = "TicketBoxView=30") {
        return Run<CAlertList>("/alertlist.orv", query);
    }
};

TEST_P(AlertInbox, OwnerListsNewestFirstWithSubjectRules) {
    Alert(3, 14, "Ticket 7 has been assigned to you by Agent Dana", 5, "", 1);
    Alert(3, 15, "Re: order", 4);
    Alert(3, 16, "", 3);
    Alert(3, 5, "", -1);  // no date
    Alert(2, 12, "for Dana", 1);
    ASSERT_EQ(List(), "");
    EXPECT_EQ(entry.title, "Alerts");
    ExpectGolden(w.Xml(), "alerts/alertlist-own", {"DateCreated", "ID"});
    // Undated rows sort by the database's rule for NULLs; the text is the empty-date one.
    CORVString nullDate;
    TIMESTAMP_STRUCT none = {};
    GetDateTimeString(&none, SQL_NULL_DATA, &nullDate, true, true);
    EXPECT_NE(w.Xml().find("DateCreated=\"" + nullDate.str() + "\""), std::string::npos);
}

// Another agent's alerts need what his other personal views need: change rights on him.
TEST_P(AlertInbox, ColleagueWithChangeRightsSeesEverythingReadAndLeavesItUnread) {
    const int id = Alert(3, 12, "New message", 1);
    const std::string view = "ID=" + std::to_string(id);
    w.As(2, false, "dana");  // view rights on Eli only
    EXPECT_EQ(List().substr(0, 8), "ORV 1283");
    EXPECT_EQ(Run<CAlert>("/viewalert.orv", view).substr(0, 8), "ORV 1283");

    w.Exec({"UPDATE AccessControl SET AccessLevel=3 WHERE AgentID=2 AND ObjectID=103"});
    domain::CAccessLevels::Instance().Clear();
    ASSERT_EQ(List(), "");
    EXPECT_EQ(entry.title, "Alerts for Eli");
    EXPECT_NE(w.Xml().find("Level=\"3\""), std::string::npos);
    EXPECT_NE(w.Xml().find("Unread=\"0\""), std::string::npos);
    EXPECT_NE(w.Xml().find("Viewed=\"1\""), std::string::npos);

    ASSERT_EQ(Run<CAlert>("/viewalert.orv", view), "");
    EXPECT_EQ(w.Count("SELECT Viewed FROM AlertMsgs WHERE AlertMsgID=" + std::to_string(id)), 0);
    // Deleting needs full rights, on the list and on the view.
    EXPECT_EQ(
        Post<CAlertList>("/alertlist.orv", "TicketBoxView=30", "Action=delete_all").substr(0, 8),
        "ORV 1283");
    EXPECT_EQ(Post<CAlert>("/viewalert.orv", view, "ACTION=delete").substr(0, 8), "ORV 1283");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AlertMsgs"), 1);

    w.As(1, false, "nobody");  // no rights on Eli at all
    EXPECT_EQ(List().substr(0, 8), "ORV 1283");
}

// An alert about a ticket the reader may not read is no alert to him: not listed, counted,
// opened or deleted, here and through the desktop client and the left pane. A report alert names
// a stored result rather than a ticket and stays.
TEST_P(AlertInbox, AlertsAboutTicketsTheReaderMayNotReadAreLeftOut) {
    w.Exec(
        {"INSERT INTO Tickets (TicketID,TicketBoxID,TicketCategoryID,Subject) VALUES "
         "(70,7,1,'Sales')",
         "INSERT INTO Tickets (TicketID,TicketBoxID,TicketCategoryID,Subject) VALUES "
         "(80,8,1,'Billing')"});
    domain::CAccessLevels::Instance().Clear();
    const int seen = Alert(3, 14, "Ticket 70 has been assigned to you", 4, "", 0, 70);
    const int hidden = Alert(3, 10, "Ticket 80 secret escalation", 3, "", 0, 80);
    Alert(3, 11, "Report ready", 2, "", 0, 80);
    Alert(3, 5, "Disk full", 1);
    const std::string hiddenId = "ID=\"" + std::to_string(hidden) + "\"";

    ASSERT_EQ(List(), "");
    std::string xml = w.Xml();
    EXPECT_NE(xml.find("OpenItems=\"3\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("Unread=\"3\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("ID=\"" + std::to_string(seen) + "\""), std::string::npos);
    EXPECT_EQ(xml.find("secret"), std::string::npos) << xml;

    EXPECT_EQ(Run<CAlert>("/viewalert.orv", "ID=" + std::to_string(hidden)),
              "ORV 771: The AlertID (" + std::to_string(hidden) + ") is invalid");
    EXPECT_EQ(w.Count("SELECT Viewed FROM AlertMsgs WHERE AlertMsgID=" + std::to_string(hidden)),
              0);

    ASSERT_EQ(Run<CClient>("/client.orv", "Action=alerts_list"), "");
    xml = w.Xml();
    EXPECT_NE(xml.find("Total=\"3\" Unread=\"3\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("secret"), std::string::npos) << xml;

    ASSERT_EQ(Run<CTicketBoxView>("/ticketboxlist.orv", ""), "");
    xml = w.Xml();
    const size_t alerts = xml.find("TypeID=\"8\"");
    ASSERT_NE(alerts, std::string::npos) << xml;
    EXPECT_NE(xml.rfind("Count=\"3\"", alerts), std::string::npos) << xml;
    EXPECT_EQ(xml.rfind("Count=\"4\"", alerts), std::string::npos) << xml;

    // Deleting all of them, by the list or by the client, leaves the hidden one alone.
    ASSERT_EQ(Post<CClient>("/client.orv", "Action=alerts_delete",
                            "selectId=" + std::to_string(seen) + "," + std::to_string(hidden)),
              "");
    ASSERT_EQ(Post<CAlertList>("/alertlist.orv", "TicketBoxView=30", "Action=delete_all"), "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AlertMsgs"), 1);
    // An administrator reads every ticket, and so every alert.
    w.As(1, true, "admin");
    ASSERT_EQ(List(), "");
    EXPECT_NE(w.Xml().find(hiddenId), std::string::npos) << w.Xml();
}

TEST_P(AlertInbox, ViewsOfOtherKindsAreRefusedBeforeDeleting) {
    Alert(3, 12, "x");
    EXPECT_EQ(Post<CAlertList>("/alertlist.orv", "TicketBoxView=31", "Action=delete_all"),
              "ORV 771: The specified TicketBoxView cannot use the alert display");
    EXPECT_EQ(List("TicketBoxView=99"), "ORV 771: The specified view (99) does not exist");
    EXPECT_EQ(List("").substr(0, 8), "ORV 1536");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AlertMsgs"), 1);
}

TEST_P(AlertInbox, DeletesSelectedInBatchesOnlyOfTheListedAgent) {
    std::string ids;
    for (int i = 0; i < 60; ++i) ids += (i ? "," : "") + std::to_string(Alert(3, 12, "x"));
    const int danas = Alert(2, 12, "kept");
    const int own = Alert(3, 12, "kept too");
    ASSERT_EQ(Post<CAlertList>("/alertlist.orv", "TicketBoxView=30",
                               "Action=delete&selectId=" + ids + "," + std::to_string(danas)),
              "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AlertMsgs"), 2);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AlertMsgs WHERE AlertMsgID IN (" +
                      std::to_string(danas) + "," + std::to_string(own) + ")"),
              2);
    EXPECT_EQ(Post<CAlertList>("/alertlist.orv", "TicketBoxView=30", "Action=delete").substr(0, 8),
              "ORV 1537");
    ASSERT_EQ(Post<CAlertList>("/alertlist.orv", "TicketBoxView=30", "Action=delete_all"), "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AlertMsgs"), 1);
}

TEST_P(AlertInbox, PageBeyondTheLastShowsTheLast) {
    w.agent.MaxRowsPerPage = 2;
    for (int i = 0; i < 5; ++i) Alert(3, 12, "n" + std::to_string(i), i + 1);
    ASSERT_EQ(List("TicketBoxView=30&CurrentPage=9"), "");
    const std::string xml = w.Xml();
    EXPECT_NE(xml.find("Current=\"3\" Count=\"3\" OpenItems=\"5\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("Subject=\"n4\""), std::string::npos);
    EXPECT_EQ(xml.find("Subject=\"n3\""), std::string::npos);
}

TEST_P(AlertInbox, OwnerOpeningMarksReadAndDeleteAsksForRefresh) {
    const int id = Alert(3, 10, "", 1, "Ticket Escalated\n\nTicket #7 :: Order <late>\r\n", 0, 7);
    ASSERT_EQ(Run<CAlert>("/viewalert.orv", "ID=" + std::to_string(id) + ",99"), "");
    ExpectGolden(w.Xml(), "alerts/viewalert-escalated", {"DateCreated"});
    EXPECT_EQ(w.Count("SELECT Viewed FROM AlertMsgs WHERE AlertMsgID=" + std::to_string(id)), 1);

    ASSERT_EQ(Post<CAlert>("/viewalert.orv", "ID=" + std::to_string(id), "ACTION=delete"), "");
    EXPECT_NE(w.Xml().find("<RefreshList Required=\"1\"/>"), std::string::npos);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AlertMsgs"), 0);
    EXPECT_EQ(Run<CAlert>("/viewalert.orv", "ID=" + std::to_string(id)),
              "ORV 771: The AlertID (" + std::to_string(id) + ") is invalid");
    // Another action shows an empty alert and touches nothing.
    ASSERT_EQ(Post<CAlert>("/viewalert.orv", "ID=" + std::to_string(id), "ACTION=other"), "");
    EXPECT_NE(w.Xml().find("alerteventid=\"0\""), std::string::npos);
}

// The display body by event.
TEST(AlertDisplayBody, LinksTicketLinesAndReports) {
    struct Case {
        int event;
        std::string body;
        std::string shown;
    } cases[] = {
        {10, "Ticket Escalated\n\nTicket #7 :: Order <late>\r\n",
         "Ticket Escalated\n\n<BR><a href=\"javascript:ViewTicketHistory('7');\">Ticket #7 :: "
         "Order &lt;late&gt;</a>"},
        // No blank after the number, a last line without CR LF, a line without '#', and a
        // "number" that would break out of the script call: all left out.
        {14, "Assigned\n\nTicket #7\r\nplain line\r\nTicket #8');alert(1);// x\r\nTicket #9 end",
         "Assigned\n\n"},
        {11, "Your report ran.",
         "Your report ran.<BR><BR><a "
         "href=\"javascript:ViewReportDetails(42);\">View Report "
         "Results</a>"},
        {5, "Disk full: C:\\x", "Disk full: C:\\x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlertDisplayBody(c.event, 42, c.body), c.shown) << c.event;
    // Markup from mail is cleaned before it is shown.
    EXPECT_EQ(AlertDisplayBody(15, 0, "Needs approval<script>alert(1)</script>").find("<script"),
              std::string::npos);
}

ALERT_BACKENDS(AlertInbox);

}  // namespace
