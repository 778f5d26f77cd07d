// The ticket history page: the backward walk that names each change's new value, the deletion
// entry, engine rows, and who may read a history.
#include "pages/tickets/TicketActions.h"
#include "runtime/PageMap.h"
#include "runtime/XSLTranslator.h"
#include "tests/tickets/TicketWorld.h"

namespace {

// Each test writes a ticket and its history rows straight into the database, runs the page through
// Show and compares the XML left in the shared world w, in one case also the HTML made from it. A
// history row for a property change holds only the old value, so the expected new value comes from
// the next newer change of that property or, for the newest one, from the ticket itself. The order
// is therefore ticket, rows, agent, Show, and only then w->Xml(). Tests that loop over cases empty
// both tables first, because they reuse one ticket number.
class TicketActionsPage : public TicketTest {
protected:
    // Runs the page for ticket id; "" or the failure as "code: text".
    std::string Show(const std::string& query) {
        // The whole query string is passed on, so a test can also leave the ID out.
        w->Begin("/ticketactions.orv", query);
        return RunPage<CTicketActions>();
    }
    // Rows of one ticket are ordered by minute, which must stay below 60 to give a valid time. For
    // a property change (action 2), id1 is the property and id2 the value before the change. The
    // state, box, owner, priority and category columns stay 0, so no expected name can come from
    // them.
    void AddHistory(int ticket, int minute, int agent, int action, int id1, int id2) {
        char sql[256];
        // With the ids used here the statement takes about 200 characters; snprintf would cut a
        // longer one off at the buffer's end, leaving broken SQL.
        std::snprintf(sql, sizeof(sql),
                      "INSERT INTO TicketHistory (TicketID,DateTime,AgentID,TicketActionID,ID1,ID2,"
                      "TicketStateID,TicketBoxID,OwnerID,PriorityID,TicketCategoryID) VALUES "
                      "(%d,'2024-03-05 10:%02d:00',%d,%d,%d,%d,0,0,0,0,0)",
                      ticket, minute, agent, action, id1, id2);
        w->db.Exec(sql);
    }
    // Counts history entries by their opening tag; the space after the name keeps longer element
    // names from matching.
    static int Lines(const std::string& xml) {
        int n = 0;
        for (size_t at = xml.find("<Action "); at != std::string::npos;
             at = xml.find("<Action ", at + 1))
            ++n;
        return n;
    }
};

TEST_P(TicketActionsPage, EachLineNamesTheValueAfterItsChange) {
    // Now in box 8, priority 1 and owned by nobody: Dana, then Eli, then nobody owned it.
    AddTicket(80, "TicketBoxID,PriorityID,OwnerID", "8,1,0");
    // Columns are agent, action, ID1 and ID2, oldest row first. Reading the owner changes
    // backward: the ticket now has owner 0, so the newest change (old value 3) led to 0, the one
    // before it (old value 2) led to 3, and the first (old value 0) led to 2.
    const int rows[][4] = {
        {0, 1, 0, 0},                                   // created by the default routing
        {2, 2, 2, 0},                                   // owner 0 -> Dana
        {2, 2, 2, 2},                                   // Dana -> Eli
        {3, 2, 2, 3},                                   // Eli -> nobody
        {2, 2, 4, 3},                                   // priority 3 -> 1
        {2, 2, 1, 7},                                   // box 7 -> 8
        {2, 5, 1, 55},                                  // inbound message added
        {900, 8, 0, 56}, {2, 9, 1, 55}, {0, 14, 0, 0},  // never listed
        {2, 2, 9, 4},                                   // unknown property: a line without text
        {2, 18, 12, 0},  {2, 13, 0, 0}, {2, 12, 0, 31}, {2, 19, 0, 57},
    };
    int minute = 0;
    for (const auto& r : rows) AddHistory(80, minute++, r[0], r[1], r[2], r[3]);
    // No rights are granted in this test, so the page is read as administrator.
    w->As(1, true, "Administrator");
    ASSERT_EQ(Show("ID=80"), "");
    ExpectGolden(w->Xml(), "tickets/ticketactions-walk");

    // The stylesheet shows every line and links the messages it names.
    std::string xml = w->Xml(), html;
    CXSLTranslator xsl;
    ASSERT_EQ(xsl.Create(), 0);
    ASSERT_EQ(xsl.Translate(xml, ORV_SOURCE_DIR "/web/ticketactions.orv", html), 0);
    EXPECT_NE(html.find("<a href=\"viewmsg.orv?MSG=55&amp;TYPE=inbound\">Dana added inbound "
                        "message #55</a>"),
              std::string::npos)
        << html;
    // The newest owner change takes its value from the ticket, and owner 0 is shown as the Routing
    // Engine.
    EXPECT_NE(html.find("Eli changed owner to: Routing Engine"), std::string::npos);
}

TEST_P(TicketActionsPage, DeletedTicketsShowTheirDeletionOnce) {
    w->As(1, true, "Administrator");
    struct Case {
        const char* what;
        int isDeleted;
        // Above 0, a creation row is followed by a row with this action; below 0, a single
        // deletion row stands alone.
        int newestAction;  // 0: no history at all
        int lines;
    } cases[] = {
        {"live, no history", 0, 0, 0},
        {"deleted, no history", 1, 0, 1},
        {"deleted, newest row is the deletion", 1, 7, 2},
        {"deleted, newest row is something else", 1, 10, 3},
        {"merged away: only its deletion row is left", 1, -1, 1},
    };
    for (const Case& c : cases) {
        w->db.Exec("DELETE FROM Tickets");
        w->db.Exec("DELETE FROM TicketHistory");
        // The deletion columns are filled for the live ticket too, so its empty history shows that
        // IsDeleted decides whether there is an entry.
        AddTicket(81, "IsDeleted,DeletedBy,DeletedTime",
                  std::to_string(c.isDeleted) + ",3,'2024-03-06 08:15:00'");
        if (c.newestAction > 0) {
            AddHistory(81, 1, 2, 1, 0, 0);
            AddHistory(81, 2, 3, c.newestAction, 0, 7);
        } else if (c.newestAction < 0) {
            AddHistory(81, 2, 3, 7, 0, 0);
        }
        ASSERT_EQ(Show("ID=81"), "") << c.what;
        const std::string xml = w->Xml();
        EXPECT_EQ(Lines(xml), c.lines) << c.what << "\n" << xml;
        // The time expected is the ticket's DeletedTime, March 6, even where a deletion row of
        // March 5 exists. With newest action 10, the two rows and the added deletion entry make 3
        // lines.
        if (c.isDeleted)
            EXPECT_NE(xml.find("<Action When=\"3/6/2024 8:15 AM\" ID=\"7\"><![CDATA[Eli deleted "
                               "ticket]]>"),
                      std::string::npos)
                << c.what << "\n"
                << xml;
        else
            EXPECT_NE(xml.find("<TicketHistory ID=\"81\"/>"), std::string::npos) << xml;
    }
}

TEST_P(TicketActionsPage, EngineCreationNamesItsRoutingRule) {
    w->As(1, true, "Administrator");
    w->db.Exec("INSERT INTO RoutingRules (RoutingRuleID,RuleDescrip) VALUES (4,'Web form')");
    struct Case {
        int rule;
        // ID1 of the creation row is the rule number: 4 exists, 5 has no rule and 0 means the
        // default.
        const char* creator;
    } cases[] = {
        {4, "Routing rule: Web form"}, {5, "Routing rule: Unknown"}, {0, "Routing rule: Default"}};
    for (const Case& c : cases) {
        w->db.Exec("DELETE FROM Tickets");
        w->db.Exec("DELETE FROM TicketHistory");
        AddTicket(82);
        AddHistory(82, 0, 0, 1, c.rule, 0);
        ASSERT_EQ(Show("ID=82"), "");
        EXPECT_NE(w->Xml().find(std::string(c.creator) +
                                " created ticket, TicketBox: Sales, Owner: Routing Engine, State: "
                                "Open, Priority: Normal"),
                  std::string::npos)
            << w->Xml();
    }
}

// One line per kind of message change: the direction comes from ID1, except for revoking,
// releasing and returning, which only outbound messages know. State and category changes name
// the value they produced.
TEST_P(TicketActionsPage, MessageAndPropertyLinesOfEveryKind) {
    w->As(1, true, "Administrator");
    struct Case {
        // Actions 15 and 16 carry ID1=1 here and must still come out as outbound. In the last two
        // cases the old values are 1 and 9, while the names expected belong to the ticket's
        // present state 2 and category 1.
        int action, id1, id2;
        const char* line;
    } cases[] = {
        {5, 0, 60,
         "ID=\"5\" IsInbound=\"0\" MsgID=\"60\"><![CDATA[Dana added outbound message #60]]>"},
        {6, 1, 61,
         "ID=\"6\" IsInbound=\"1\" MsgID=\"61\"><![CDATA[Dana removed inbound message #61]]>"},
        {19, 1, 62,
         "ID=\"19\" IsInbound=\"1\" MsgID=\"62\"><![CDATA[Dana saved inbound message #62]]>"},
        {15, 1, 63,
         "ID=\"15\" IsInbound=\"0\" MsgID=\"63\"><![CDATA[Dana revoked outbound message #63]]>"},
        {16, 1, 64,
         "ID=\"16\" IsInbound=\"0\" MsgID=\"64\"><![CDATA[Dana released outbound message #64]]>"},
        {17, 0, 65,
         "ID=\"17\" IsInbound=\"0\" MsgID=\"65\"><![CDATA[Dana returned outbound message #65]]>"},
        {2, 3, 1, "ID=\"2\"><![CDATA[Dana changed state to: Open]]>"},
        {2, 5, 9, "ID=\"2\"><![CDATA[Dana changed Ticket Category to: General]]>"},
    };
    for (const Case& c : cases) {
        w->db.Exec("DELETE FROM Tickets");
        w->db.Exec("DELETE FROM TicketHistory");
        AddTicket(84, "TicketStateID,TicketCategoryID", "2,1");
        AddHistory(84, 0, 2, c.action, c.id1, c.id2);
        ASSERT_EQ(Show("ID=84"), "");
        EXPECT_NE(w->Xml().find(c.line), std::string::npos) << w->Xml();
    }
}

TEST_P(TicketActionsPage, OnlyReadersOfTheTicketSeeItsHistory) {
    AddTicket(83);
    AddHistory(83, 0, 2, 1, 0, 0);
    w->As(3, false, "Eli");
    EXPECT_EQ(Show("ID=83").substr(0, 5), "1283:");
    // A refusal must not leave any history lines in the document.
    EXPECT_EQ(w->Xml().find("<Action"), std::string::npos);
    Grant(3, 107, 2);
    EXPECT_EQ(Show("ID=83"), "");
    EXPECT_EQ(Lines(w->Xml()), 1);

    EXPECT_EQ(Show("").substr(0, 5), "1536:");
    // An unknown ticket is no failure, unlike a missing ID: the page succeeds but writes no
    // TicketHistory element.
    EXPECT_EQ(Show("ID=404"), "");
    EXPECT_EQ(w->Xml().find("TicketHistory"), std::string::npos);
}

TICKET_TEST_DATABASES(TicketActionsPage);

}  // namespace
