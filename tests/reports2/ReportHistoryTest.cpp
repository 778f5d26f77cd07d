// The history page on both databases: inbound and outbound messages in date order for agents,
// ticket boxes, categories and contacts, what agents who are not administrators may see, the
// line limit and the CSV and XML forms of a row.
#include <algorithm>

#include "domain/AccessLevels.h"
#include "pages/reports/ReportHistory.h"
#include "runtime/XSLTranslator.h"
#include "tests/reports/ReportsFixture.h"
#include "tests/support/WideText.h"

namespace {

using Strings = std::vector<std::string>;

// SetUp seeds one set of tickets, contacts, rights and messages, and the tests then run the page
// as different agents and compare which subjects come back and in what order. In and Out write the
// message rows, each deriving the box from the ticket number, so they have to agree with the
// ticket rows of SetUp. Changing a seeded message therefore changes the expected lists of several
// tests. The constant carries the line limit as well as the dates; a parameter appended behind it
// is expected to override it.
const std::string kRange = "&MAX_LINES=250&START_DATE=3,1,2013&END_DATE=3,31,2013";

class HistoryPage : public ReportPages {
protected:
    // Returns early when the base skipped or failed, because a return inside the base method does
    // not stop this one and w may not be usable.
    void SetUp() override {
        ReportPages::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Tickets in Sales (own rights, Dana may read), Billing (default rights) and <VIP> (own
        // rights, nobody); contact 5 owns c@x.com, deleted contact 6 owns d@x.com.
        w->Exec({
            "INSERT INTO Tickets (TicketID,TicketBoxID,TicketCategoryID,Subject,IsDeleted) "
            "VALUES (40,7,0,'a',0)",
            "INSERT INTO Tickets (TicketID,TicketBoxID,TicketCategoryID,Subject,IsDeleted) "
            "VALUES (41,8,5,'b',0)",
            "INSERT INTO Tickets (TicketID,TicketBoxID,TicketCategoryID,Subject,IsDeleted) "
            "VALUES (42,9,0,'c',0)",
            "INSERT INTO Contacts (ContactID,Name,IsDeleted) VALUES (5,'Carl',0)",
            "INSERT INTO Contacts (ContactID,Name,IsDeleted) VALUES (6,'Dora',1)",
            "INSERT INTO PersonalData (ContactID,PersonalDataTypeID,DataValue) VALUES "
            "(5,1,'c@x.com')",
            "INSERT INTO PersonalData (ContactID,PersonalDataTypeID,DataValue) VALUES "
            "(6,1,'d@x.com')",
            // Dana may read agent 2's history, and the categories of these tickets.
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,2,1)",
            "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (2,0)",
            "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (2,5)",
        });
        // The quoted name in the recipient list is there for the download, where its quotes must
        // be doubled.
        In("In Sales", "2013-03-05 09:00:00", 40, 2, 5, 0, "a@x.com,\"Bob\" <b@y.com>");
        // An empty subject, expected back as "[No Subject]". Its original category is 5 although
        // ticket 40 is in category 0, and the category history still lists it: inbound messages go
        // by the original category.
        In("", "2013-03-05 11:00:00", 40, 3, 5, 5, "a@x.com");
        In("In VIP", "2013-03-07 09:00:00", 42, 2, 0, 0, "a@x.com");
        // Dated before the VIP message but inserted after it, so a list in order of insertion
        // would fail.
        In("No ticket", "2013-03-06 09:00:00", 0, 2, 0, 0, "a@x.com");
        In("Deleted", "2013-03-06 09:30:00", 40, 2, 5, 0, "a@x.com", 1);
        Out(70, "Out Billing", "2013-03-06 10:00:00", 41, 2, 2);
        // State 1 keeps this message out of all lists, while 70 and 72, with states 2 and 3, are
        // listed.
        Out(71, "Draft", "2013-03-06 11:00:00", 40, 2, 1);
        Out(72, "Out Sales", "2013-03-08 10:00:00", 40, 3, 3);
        // Outbound messages are tied to contacts by these rows, which is why Out takes fixed
        // message IDs.
        w->Exec({"INSERT INTO OutboundMessageContacts (OutboundMessageID,ContactID) VALUES (72,5)",
                 "INSERT INTO OutboundMessageContacts (OutboundMessageID,ContactID) VALUES "
                 "(70,6)"});
        // Rights were written by SQL above, so held access levels are dropped before the first
        // page run.
        domain::CAccessLevels::Instance().Clear();
    }

    void In(const char* subject, const char* at, int ticket, int owner, int contact, int category,
            const char* to, int deleted = 0) {
        // Repeats the boxes of the ticket rows in SetUp: 40 in Sales, 41 in Billing, 42 in <VIP>,
        // others none. A new ticket has to be added in both places.
        const std::string box = ticket == 40 ? "7" : ticket == 41 ? "8" : ticket == 42 ? "9" : "0";
        w->db.Exec(("INSERT INTO InboundMessages (Subject,DateReceived,TicketID,OriginalOwnerID,"
                    "ContactID,OriginalTicketCategoryID,OriginalTicketBoxID,EmailFrom,EmailTo,"
                    "IsDeleted) VALUES ('" +
                    std::string(subject) + "','" + at + "'," + std::to_string(ticket) + "," +
                    std::to_string(owner) + "," + std::to_string(contact) + "," +
                    std::to_string(category) + "," + box + ",'c@x.com','" + to + "'," +
                    std::to_string(deleted) + ")")
                       .c_str());
    }
    void Out(int id, const char* subject, const char* at, int ticket, int agent, int state) {
        // Only tickets 40 and 41 are expected here; any other number would be filed under Billing.
        const std::string box = ticket == 40 ? "7" : "8";
        w->db.Exec(("INSERT INTO OutboundMessages (OutboundMessageID,Subject,EmailDateTime,"
                    "TicketID,AgentID,OriginalTicketBoxID,OutboundMessageStateID,"
                    "OutboundMessageTypeID,EmailFrom,EmailTo,IsDeleted) VALUES (" +
                    std::to_string(id) + ",'" + subject + "','" + at + "'," +
                    std::to_string(ticket) + "," + std::to_string(agent) + "," + box + "," +
                    std::to_string(state) + ",3,'agent@desk','c@x.com',0)")
                       .c_str());
    }
};

TEST_P(HistoryPage, ChoicesListMessagesInDateOrder) {
    struct Case {
        int agent;  // 1 administrator, 2 Dana
        std::string query;
        const char* title;
        Strings subjects;
    };
    // For agent 2 the administrator gets 3/5, 3/6 9:00, 3/6 10:00 and 3/7, without the deleted
    // message and the draft. Category 5 takes in Out Billing through ticket 41, as Out stores no
    // category. An empty subject list stands both for a report without rows and for the bare form;
    // the title tells them apart, since the form has no " - " part.
    const Case cases[] = {
        {1,
         "type=0&AGENT=2&MSG_FILTER=0" + kRange,
         "Agent History - All Messages",
         {"In Sales", "No ticket", "Out Billing", "In VIP"}},
        {1,
         "type=0&AGENT=2&MSG_FILTER=1" + kRange,
         "Agent History - Inbound Messages",
         {"In Sales", "No ticket", "In VIP"}},
        {1,
         "type=0&AGENT=2&MSG_FILTER=2" + kRange,
         "Agent History - Outbound Messages",
         {"Out Billing"}},
        // Dana sees Sales only: Billing uses default rights she lacks, VIP has none for her; a
        // message of no ticket is open to every agent.
        {2,
         "type=0&AGENT=2&MSG_FILTER=0" + kRange,
         "Agent History - All Messages",
         {"In Sales", "No ticket"}},
        {1,
         "type=1&TICKETBOX=7&MSG_FILTER=0" + kRange,
         "TicketBox History - All Messages",
         {"In Sales", "[No Subject]", "Out Sales"}},
        {1,
         "type=1&TICKETBOX=-1&MSG_FILTER=2" + kRange,
         "TicketBox History - Outbound Messages",
         {"Out Billing", "Out Sales"}},
        {1,
         "type=3&TICKET_CATEGORY=5&MSG_FILTER=0" + kRange,
         "Ticket Category History - All Messages",
         {"[No Subject]", "Out Billing"}},
        // Contact 6 is deleted, so message 70 is not its history of contact 5 either.
        {1,
         "type=2&CONTACT=c@x.com&MSG_FILTER=0" + kRange,
         "Contact History - All Messages",
         {"In Sales", "[No Subject]", "Out Sales"}},
        {1, "type=2&CONTACT=d@x.com&MSG_FILTER=0" + kRange, "Contact History - All Messages", {}},
        {1, "type=2&CONTACT=&MSG_FILTER=0" + kRange, "Contact History - All Messages", {}},
        // Without the key option, or an agent or box, only the form.
        {1, "type=0&AGENT=2", "Agent History", {}},
        {1, "type=1&TICKETBOX=0&MSG_FILTER=0" + kRange, "TicketBox History", {}},
    };
    for (const Case& c : cases) {
        if (c.agent == 1)
            Admin();
        else
            Dana();
        // Ends the test on a failure, so the checks below never read the XML of a run that did not
        // finish.
        ASSERT_EQ(Run<CReportHistory>(c.query), "") << c.query;
        EXPECT_EQ(Texts("Title"), Strings{c.title}) << c.query;
        EXPECT_EQ(Texts("Subject"), c.subjects) << c.query;
    }
}

TEST_P(HistoryPage, AccessRules) {
    // The agent, box and category cases each name something Dana may not read, or all of it with
    // -1. The last query has no type, and the failure has to name that parameter.
    const std::pair<std::string, const char*> cases[] = {
        {"type=0&AGENT=-1&MSG_FILTER=0", "administrators"},
        {"type=0&AGENT=3&MSG_FILTER=0", "ORV 1283"},
        {"type=1&TICKETBOX=9&MSG_FILTER=0", "ORV 1283"},
        {"type=3&TICKET_CATEGORY=-1&MSG_FILTER=0", "administrators"},
        {"type=2&CONTACT=c@x.com&MSG_FILTER=0", "ORV 1283"},
        {"MSG_FILTER=0", "type"},
    };
    Dana();
    for (const auto& [query, failure] : cases) {
        const std::string got = Run<CReportHistory>(query + kRange);
        EXPECT_NE(got.find(failure), std::string::npos) << query << ": " << got;
    }
    // With the level on boxes in general, boxes on default rights show too.
    w->Exec({"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,2,2)"});
    // The failed runs above already checked Dana's rights, so without this the new row might not
    // be noticed.
    domain::CAccessLevels::Instance().Clear();
    ASSERT_EQ(Run<CReportHistory>("type=0&AGENT=2&MSG_FILTER=0" + kRange), "");
    // Out Billing appears now, but In VIP stays hidden: <VIP> has rights of its own, which the
    // general level does not replace.
    EXPECT_EQ(Texts("Subject"), (Strings{"In Sales", "No ticket", "Out Billing"}));
    // Without the ticket's category, Billing is closed again.
    w->Exec({"DELETE FROM AgentTicketCategories WHERE TicketCategoryID=5"});
    // No clear of the access levels comes between the delete and this run, so the test also
    // expects a category change to take effect without one. In Sales stays, as ticket 40 is in
    // category 0.
    ASSERT_EQ(Run<CReportHistory>("type=0&AGENT=2&MSG_FILTER=0" + kRange), "");
    EXPECT_EQ(Texts("Subject"), (Strings{"In Sales", "No ticket"}));
}

TEST_P(HistoryPage, RowsLimitAndDownload) {
    ASSERT_EQ(Run<CReportHistory>("type=1&TICKETBOX=7&MSG_FILTER=0" + kRange), "");
    ExpectGolden(w->Xml(), "reports2/history-box");

    // The second MAX_LINES overrides the 250 of the range. The first two messages by date remain,
    // and the XML reports the limit in an Information element.
    ASSERT_EQ(Run<CReportHistory>("type=0&AGENT=2&MSG_FILTER=0" + kRange + "&MAX_LINES=2"), "");
    EXPECT_EQ(Texts("Subject"), (Strings{"In Sales", "No ticket"}));
    EXPECT_EQ(Texts("Information"), Strings{"Max line limit reached"});

    // The heading is unquoted and each field of a row is quoted. The replacement for an empty
    // subject applies to the download too.
    EXPECT_EQ(
        Download<CReportHistory>("type=1&TICKETBOX=7&MSG_FILTER=0" + kRange),
        "Message Type,Date,Subject,From,To,TicketID\r\n"
        "\"Inbound\",\"3/5/2013 9:00 AM\",\"In Sales\",\"c@x.com\",\"a@x.com,\"\"Bob\"\" "
        "<b@y.com>\",\"40\"\r\n"
        "\"Inbound\",\"3/5/2013 11:00 AM\",\"[No Subject]\",\"c@x.com\",\"a@x.com\",\"40\"\r\n"
        "\"Outbound\",\"3/8/2013 10:00 AM\",\"Out Sales\",\"agent@desk\",\"c@x.com\",\"40\"\r\n");
    EXPECT_EQ(Download<CReportHistory>("type=0&AGENT=2&MSG_FILTER=0" + kRange + "&MAX_LINES=0"),
              "Message Type,Date,Subject,From,To,TicketID\r\nMax row limit reached\r\n");
    // The second pair of dates replaces March 2013. Agent 3 did send Out Sales then, so the empty
    // result depends on the later dates being used.
    EXPECT_EQ(Download<CReportHistory>("type=0&AGENT=3&MSG_FILTER=2" + kRange +
                                       "&START_DATE=1,1,2012&END_DATE=1,2,2012"),
              "Message Type,Date,Subject,From,To,TicketID\r\nNo results returned\r\n");
    // Checked last, so it covers all three downloads of this test.
    EXPECT_EQ(FilesLeft(), 0);
}

// Subjects read as typed: markup and reference-like text stay text, and a subject of the
// column's full width in characters of every length is shown whole.
TEST_P(HistoryPage, StylesheetShowsContactFormAndRowsAsTyped) {
    // The typed "&amp;lt;" must reach the HTML as "&amp;amp;lt;": its ampersand is escaped exactly
    // once and nothing is decoded on the way.
    In("<b>hi</b> &amp;lt;", "2013-03-05 12:00:00", 40, 2, 5, 0, "a@x.com");
    In(WideText(255).c_str(), "2013-03-05 12:30:00", 40, 2, 5, 0, "a@x.com");
    ASSERT_EQ(Run<CReportHistory>("type=2&CONTACT=c@x.com&MSG_FILTER=1" + kRange), "");
    const Strings subjects = Texts("Subject");
    // Looks for the whole text among the subjects, so a value cut short anywhere between insert
    // and XML is not found.
    EXPECT_NE(std::find(subjects.begin(), subjects.end(), WideText(255)), subjects.end());
    std::string xml = w->Xml();
    // Adds the DOCUMENT element the stylesheet reads, just behind the 6 characters of "<root>".
    // Type 2 matches the contact query above, so the contact form is shown.
    xml.insert(xml.find("<root>") + 6,
               "<DOCUMENT><TITLE></TITLE><URLPARAMETERS><TYPE>2</TYPE></URLPARAMETERS></DOCUMENT>");
    CXSLTranslator xsl;
    ASSERT_EQ(xsl.Create(), 0);
    std::string html;
    xsl.Translate(xml, (std::string(ORV_SOURCE_DIR) + "/web/reporthistory.orv").c_str(), html);
    // The closing link tag behind the subject shows that the escaped text is the link's own
    // content, and the address value shows that the form keeps what was searched for.
    for (const char* part :
         {"name=\"CONTACT\"", "value=\"c@x.com\"", "name=\"SEARCH\"", "name=\"MSG_FILTER\"",
          "&lt;b&gt;hi&lt;/b&gt; &amp;amp;lt;</a>", "<a href=\"tickethistory.orv?ID=40\">40</a>"})
        EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
}

// Without this line the TEST_P tests above would have no parameter to run with; each runs once per
// database kind.
INSTANTIATE_TEST_SUITE_P(Db, HistoryPage, REPORT_DB_KINDS);

}  // namespace
