// The one read rule of tickets on every path that shows a ticket, a message or a count: Dana is
// denied Billing (box 8, rights for administrators only), and no list, count, search, report or
// ticket page shows her a Billing ticket, her own included; another agent's personal views stay
// his own.
#include "domain/AccessLevels.h"
#include "pages/framework/AccessCache.h"
#include "pages/messages/MessageList.h"
#include "pages/messages/ViewMsg.h"
#include "pages/reports/ReportTicketDist.h"
#include "pages/tickets/TicketBoxView.h"
#include "pages/tickets/TicketHistory.h"
#include "pages/tickets/TicketList.h"
#include "pages/tickets/TicketSearch.h"
#include "tests/ticketlist/TicketListFixture.h"

namespace {

using IDs = std::vector<int>;

class ReadRule : public TicketListPages {
protected:
    void SetUp() override {
        TicketListPages::SetUp();
        w.Exec({"UPDATE Objects SET UseDefaultRights=0 WHERE ObjectID=108",
                "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                "(0,2,4,108)",
                // Dana's sent items: one reply on a Billing ticket, one message of no ticket.
                "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,AgentID,"
                "OutboundMessageStateID,IsDeleted,Subject) VALUES (700,60,2,2,0,'On Billing')",
                "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,AgentID,"
                "OutboundMessageStateID,IsDeleted,Subject) VALUES (701,0,2,2,0,'Loose')"});
        domain::CAccessLevels::Instance().Clear();
    }

    bool Shows(const std::string& part) const { return w.Xml().find(part) != std::string::npos; }
};

TICKETLIST_TEST_SUITE(ReadRule);

TEST_P(ReadRule, ListsAndCountsLeaveOutTheDeniedBox) {
    // Her box root holds only her Billing ticket 63: nothing listed, nothing counted.
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=20"), "");
    EXPECT_EQ(ItemIds(), IDs{});
    EXPECT_EQ(Attr("Page", "OpenItems"), "0");
    EXPECT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=-8").substr(0, 8), "ORV 1283");

    ASSERT_EQ(Run<CTicketBoxView>("/ticketboxlist.orv", ""), "");
    EXPECT_TRUE(Shows("Name=\"My Tickets\" TypeID=\"1\" unread_count=\"-1\" Count=\"0\""))
        << w.Xml();
    EXPECT_TRUE(Shows("Name=\"Billing\" TypeID=\"6\" Count=\"0\" Status=\"1\"")) << w.Xml();

    // Sent items: the reply on the Billing ticket is neither listed nor counted.
    ASSERT_EQ(Run<CMessageList>("/outbox.orv", "TicketBoxView=22"), "");
    EXPECT_EQ(ItemIds(), IDs{701});
    EXPECT_EQ(Attr("Page", "OpenItems"), "1");

    // Search over every state finds the Sales ticket alone.
    ASSERT_EQ(Run<CTicketSearch>("/ticketsearchresults.orv",
                                 "ACTION=search&SORTBY=1&SORTASCENDING=0&STATEID=0"),
              "");
    EXPECT_EQ(ItemIds(), IDs{64});

    // The distribution report by box counts no Billing ticket.
    ASSERT_EQ(
        Run<CReportTicketDist>("/report.orv", "type=ticketbox&ticket_state=-1&include_zero=0"), "");
    EXPECT_FALSE(Shows("Billing")) << w.Xml();
    EXPECT_TRUE(Shows("Sales")) << w.Xml();
}

TEST_P(ReadRule, TicketPagesRefuseADeniedTicketWhoeverOwnsIt) {
    const struct {
        const char* query;
        bool viewMsg;
        const char* expected;
    } cases[] = {
        {"ID=63", false, "ORV 1283"},                // her own ticket, in Billing
        {"ID=60", false, "ORV 1283"},                // an unowned Billing ticket
        {"ID=64", false, ""},                        // her Sales ticket
        {"MSG=900&TYPE=inbound", true, "ORV 1283"},  // a message of a Billing ticket
    };
    for (const auto& c : cases) {
        const std::string failure = c.viewMsg ? Run<CViewMsg>("/viewmsg.orv", c.query)
                                              : Run<CTicketHistory>("/tickethistory.orv", c.query);
        EXPECT_EQ(failure.substr(0, 8), c.expected) << c.query << ": " << failure;
    }
    // The administrator reads them all.
    w.As(1, true, "Administrator");
    EXPECT_EQ(Run<CTicketHistory>("/tickethistory.orv", "ID=63"), "");
}

TEST_P(ReadRule, PersonalViewsAreTheOwnersOwn) {
    // Every agent views every other by default; that opens none of Dana's personal views.
    w.Exec({"INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (3,1)",
            "UPDATE Objects SET UseDefaultRights=1 WHERE ObjectID=108"});
    domain::CAccessLevels::Instance().Clear();
    w.As(3, false, "Eli");
    EXPECT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=20").substr(0, 8), "ORV 1283");
    EXPECT_EQ(Run<CMessageList>("/outbox.orv", "TicketBoxView=22").substr(0, 8), "ORV 1283");

    // Given change rights on her, Eli sees them, with only the tickets he may read: her Billing
    // ticket, not the one filed in Sales.
    w.Exec({"UPDATE Objects SET UseDefaultRights=0 WHERE ObjectID=102",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (3,0,3,102)"});
    domain::CAccessLevels::Instance().Clear();
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=20"), "");
    EXPECT_EQ(ItemIds(), IDs{63});
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "CustomTicketBoxView=30&AgentID=2"), "");
    EXPECT_EQ(ItemIds(), IDs{});
    EXPECT_EQ(Attr("Page", "OpenItems"), "0");
}

}  // namespace
