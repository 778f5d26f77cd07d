// The stand-in engine delivers the alerts raised through it: the named subscription of events
// 14-17 (every subscription of other events) to its agent or the members of its group, by inbox
// row or mail notice; a raiser still inside its transaction does not block it; and the record of
// notices stays bounded.
#include <cstdlib>

#include "foundation/Registry.h"
#include "platform/AlertDelivery.h"
#include "platform/EngineService.h"
#include "runtime/RoutingEngine.h"
#include "tests/alerts/AlertsFixture.h"

namespace {

class AlertDelivery : public AlertPages {
protected:
    void SetUp() override {
        AlertPages::SetUp();
        if (HasFatalFailure()) return;
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", w.db.Folder().c_str());
        SetEngineProvider(std::make_shared<CLocalEngineProvider>());
        ClearLocalEngineNotices();
        // Group 3 "Support": Dana (2), Eli (3) and Finn (4), who has left.
        w.Exec(
            {"INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,IsDeleted) VALUES "
             "(4,'finn','Finn',1,1)",
             "INSERT INTO AgentGroupings (AgentGroupingID,AgentID,GroupID) VALUES (11,3,3)",
             "INSERT INTO AgentGroupings (AgentGroupingID,AgentID,GroupID) VALUES (12,4,3)",
             "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
             "DataValue) VALUES (50,0,2,1,'dana@desk.test')",
             "UPDATE Agents SET DefaultAgentAddressID=50 WHERE AgentID=2",
             // The group may read the tickets of box 7 (ticket 31), not those of box 8 (32).
             "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (0,3,2,107)",
             "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (2,1)",
             "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (3,1)",
             "INSERT INTO Tickets (TicketID,TicketBoxID,TicketCategoryID,Subject) VALUES "
             "(31,7,1,'Quote')",
             "INSERT INTO Tickets (TicketID,TicketBoxID,TicketCategoryID,Subject) VALUES "
             "(32,8,1,'Secret')"});
        domain::CAccessLevels::Instance().Clear();
    }
    void Subscribe(int id, int event, int method, int agent, int group, const char* address = "") {
        w.db.Exec(("INSERT INTO Alerts (AlertID,AlertEventID,AlertMethodID,AgentID,GroupID,"
                   "TicketBoxID,EmailAddress,FromEmailAddress) VALUES (" +
                   std::to_string(id) + "," + std::to_string(event) + "," + std::to_string(method) +
                   "," + std::to_string(agent) + "," + std::to_string(group) + ",0,'" + address +
                   "','')")
                      .c_str());
    }
    void Raise(int event, int object, const std::string& text) {
        CRoutingEngine engine;
        EXPECT_EQ(engine.RaiseAlert(event, object, text), 1);
    }
    // "agent:event:ticket:subject|body" of every inbox row, in agent and event order.
    std::string Inbox() {
        std::string rows;
        CODBCQuery& q = w.db.Query();
        int32_t agent = 0, event = 0, ticket = 0;
        unsigned char viewed = 9;
        char subject[256] = {};
        SQLLEN lens[6] = {};
        TIMESTAMP_STRUCT created{};
        q.Initialize();
        q.BindCol(agent, &lens[0]);
        q.BindCol(event, &lens[1]);
        q.BindCol(ticket, &lens[2]);
        q.BindColTinyInt(viewed, &lens[3]);
        q.BindCol(subject, sizeof subject, &lens[4]);
        q.BindCol(created, &lens[5]);
        q.Execute(
            "SELECT AgentID,AlertEventID,TicketID,Viewed,Subject,DateCreated,Body FROM AlertMsgs "
            "ORDER BY AgentID,AlertEventID,AlertMsgID");
        while (q.Fetch() == 0) {
            char* body = nullptr;
            int allocated = 0;
            SQLLEN bodyLen = 0;
            q.GetData(SQL_C_CHAR, &body, &allocated, &bodyLen);
            EXPECT_EQ(viewed, 0);
            EXPECT_NE(lens[5], SQL_NULL_DATA) << "a delivered alert is dated";
            rows += std::to_string(agent) + ":" + std::to_string(event) + ":" +
                    std::to_string(ticket) + ":" + subject + "|" + (body ? body : "") + "\n";
            std::free(body);
        }
        q.Initialize();
        return rows;
    }
    std::string Mails() {
        std::string sent;
        for (const EngineNotice& notice : LocalEngineNotices())
            if (notice.what == "alertmail")
                sent += std::to_string(notice.number) + ">" + notice.address + "\n";
        return sent;
    }
};

TEST_P(AlertDelivery, EachSubscriptionReachesItsRecipientsByItsMethod) {
    Subscribe(41, 14, 1, 3, 0);                   // Eli's inbox
    Subscribe(42, 15, 1, 0, 3);                   // the inboxes of group 3
    Subscribe(43, 16, 2, 3, 0, "eli@home.test");  // mail to the subscription's address
    Subscribe(44, 17, 2, 2, 0);                   // mail to Dana's own address
    Subscribe(45, 5, 1, 2, 0);                    // disk full: every subscription of it
    Subscribe(46, 5, 2, 0, 0, "ops@desk.test");
    Subscribe(47, 5, 2, 0, 0, "ops@desk.test\r\nBcc: all@elsewhere.test");  // refused
    Raise(14, 41,
          "Ticket 23 has been assigned to you by Agent Dana|||A Ticket has been assigned to you "
          "by Agent Dana.\n\nTicket #23 Printer on fire\r\n");
    // An approval alert keeps the ticket of its message, by which the read rule judges it.
    w.db.Exec("INSERT INTO OutboundMessages (OutboundMessageID,TicketID) VALUES (9,31)");
    Raise(15, 42,
          "Outbound Message 9 from Agent Eli requires approval|||An Outbound message from Agent "
          "Eli requires approval.\n\nOutbound Message #9 Quote\r\n");
    Raise(16, 43, "Outbound Message 9 approved by Agent Dana |||Approved.\r\n");
    Raise(17, 44, "Outbound Message 9 returned by Agent Eli |||Returned.\r\n");
    Raise(5, 0, "Disk full error writing to file: /var/attach/a.bin");
    // A subscription of another event, or none, receives nothing.
    Raise(14, 43, "Ticket 1 has been assigned to you by Agent Dana|||x");
    Raise(14, 999, "Ticket 2 has been assigned to you by Agent Dana|||x");
    WaitForLocalAlerts();

    EXPECT_EQ(Inbox(),
              "2:5:0:Disk full error writing to file: /var/attach/a.bin|Disk full error writing "
              "to file: /var/attach/a.bin\n"
              "2:15:31:Outbound Message 9 from Agent Eli requires approval|An Outbound message "
              "from Agent Eli requires approval.\n\nOutbound Message #9 Quote\r\n\n"
              "3:14:23:Ticket 23 has been assigned to you by Agent Dana|A Ticket has been "
              "assigned to you by Agent Dana.\n\nTicket #23 Printer on fire\r\n\n"
              "3:15:31:Outbound Message 9 from Agent Eli requires approval|An Outbound message "
              "from Agent Eli requires approval.\n\nOutbound Message #9 Quote\r\n\n");
    EXPECT_EQ(Mails(), "16>eli@home.test\n17>dana@desk.test\n5>ops@desk.test\n");
}

// A mail tells its agent no more than his alert inbox shows him: an approval alert about a
// ticket he may not read is mailed to nobody, to his own address or his default one; the inbox
// rows are written and judged when they are read.
TEST_P(AlertDelivery, MailsOfAlertsAboutTicketsTheAgentMayNotReadAreNotSent) {
    Subscribe(42, 15, 1, 0, 3);
    Subscribe(43, 16, 2, 3, 0, "eli@home.test");
    Subscribe(44, 17, 2, 2, 0);
    w.db.Exec("INSERT INTO OutboundMessages (OutboundMessageID,TicketID) VALUES (10,32)");
    Raise(15, 42, "Outbound Message 10 from Agent Eli requires approval|||x");
    Raise(16, 43, "Outbound Message 10 approved by Agent Dana |||Approved.\r\n");
    Raise(17, 44, "Outbound Message 10 returned by Agent Eli |||Returned.\r\n");
    WaitForLocalAlerts();
    EXPECT_EQ(Mails(), "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AlertMsgs WHERE TicketID=32"), 2);
}

TEST_P(AlertDelivery, RaiserInsideItsTransactionDoesNotHoldDeliveryUp) {
    Subscribe(41, 14, 1, 3, 0);
    {
        CDbTransaction transaction(w.db.Query());
        w.db.Exec("UPDATE Agents SET Name='Eli B' WHERE AgentID=3");
        Raise(14, 41, "Ticket 5 has been assigned to you by Agent Dana|||body");
        transaction.Commit();
    }
    WaitForLocalAlerts();
    EXPECT_EQ(Inbox(), "3:14:5:Ticket 5 has been assigned to you by Agent Dana|body\n");
}

TEST_P(AlertDelivery, RecordOfNoticesKeepsOnlyTheLatest) {
    CRoutingEngine engine;
    for (int kind = 0; kind < 1000; ++kind) engine.NotifyConfigChange(kind);
    const std::vector<EngineNotice> notices = LocalEngineNotices();
    ASSERT_EQ(notices.size(), kMaxLocalEngineNotices);
    EXPECT_EQ(notices.front().number, 1000 - static_cast<int>(kMaxLocalEngineNotices));
    EXPECT_EQ(notices.back().number, 999);
}

ALERT_BACKENDS(AlertDelivery);

}  // namespace
