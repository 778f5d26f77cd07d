// The contact history: paging, the row shape (closed tickets with a tickler, locks, unread
// counts), the box rights of agents who are not administrators, finding the contact by address,
// and the ticket actions taken from the list.
#include "domain/AccessLevels.h"
#include "pages/people/ContactHistory.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/Golden.h"

namespace {

class ContactHistory : public ContactPages {};

TEST_P(ContactHistory, ListsTheLiveTicketsNewestFirst) {
    w.Exec({"INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted) VALUES (900,50,0)",
            "INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted) VALUES (901,50,0)",
            "INSERT INTO InboundMessageRead (InboundMessageID,AgentID) VALUES (900,1)",
            // Two requests marking at once leave a second mark: 901 stays unread all the same.
            "INSERT INTO InboundMessageRead (InboundMessageID,AgentID) VALUES (900,1)",
            "INSERT INTO TicketNotes (TicketNoteID,TicketID,AgentID,Note) VALUES (800,50,2,'n')"});
    ASSERT_EQ(Run<CContactHistory>("/contacthistory.orv", "ContactID=10&TicketBoxView=4"), "");
    ExpectGolden(w.Xml(), "contacts/contacthistory-list", {"Date"});
}

TEST_P(ContactHistory, PagesAreClampedAndEmptyListsHaveOnePage) {
    w.agent.MaxRowsPerPage = 1;
    ASSERT_EQ(Run<CContactHistory>("/contacthistory.orv", "ContactID=10&CurrentPage=9"), "");
    EXPECT_TRUE(Has("<Page Current=\"2\" Count=\"2\" OpenItems=\"2\"/>")) << w.Xml();
    EXPECT_TRUE(Has("<Item ID=\"50\"")) << w.Xml();
    EXPECT_FALSE(Has("<Item ID=\"51\"")) << w.Xml();

    ASSERT_EQ(Run<CContactHistory>("/contacthistory.orv", "ContactID=14"), "");
    EXPECT_TRUE(Has("<Page Current=\"1\" Count=\"1\" OpenItems=\"0\"/>")) << w.Xml();
    EXPECT_FALSE(Has("<Item")) << w.Xml();
    // A contact without a name is headed by its address.
    ASSERT_EQ(Run<CContactHistory>("/contacthistory.orv", "ContactID=12"), "");
    EXPECT_TRUE(Has("<Name>nameless@example.com</Name>")) << w.Xml();
}

TEST_P(ContactHistory, AgentsSeeOnlyTicketsOfBoxesTheyMayView) {
    // Box 7 has rights of its own (none for Eli); box 8 follows the defaults.
    w.As(3, false, "Eli");
    ASSERT_EQ(Run<CContactHistory>("/contacthistory.orv", "ContactID=10"), "");
    EXPECT_TRUE(Has("<Item ID=\"51\"")) << w.Xml();
    EXPECT_FALSE(Has("<Item ID=\"50\"")) << w.Xml();
    EXPECT_TRUE(Has("OpenItems=\"1\"")) << w.Xml();  // nor counted
    // Eli holds ticket 51's lock, so it is shown as free to him.
    EXPECT_TRUE(Has("LockedBy=\"0\"")) << w.Xml();

    w.Exec({"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (3,0,2,107)"});
    domain::CAccessLevels::Instance().Clear();
    ASSERT_EQ(Run<CContactHistory>("/contacthistory.orv", "ContactID=10"), "");
    EXPECT_TRUE(Has("<Item ID=\"50\"")) << w.Xml();
    EXPECT_TRUE(Has("OpenItems=\"2\"")) << w.Xml();

    // Without the ticket's category neither ticket is his.
    w.Exec({"DELETE FROM AgentTicketCategories WHERE AgentID=3"});
    ASSERT_EQ(Run<CContactHistory>("/contacthistory.orv", "ContactID=10"), "");
    EXPECT_FALSE(Has("<Item")) << w.Xml();
}

TEST_P(ContactHistory, ContactByAddressAndFailures) {
    ASSERT_EQ(Run<CContactHistory>("/contacthistory.orv", "Email=bob%40example.com"), "");
    EXPECT_TRUE(Has("<Contact ID=\"11\"")) << w.Xml();
    EXPECT_EQ(Run<CContactHistory>("/contacthistory.orv", "Email=dan%40example.com"),
              "ORV 1283: Unable to find contact record!");
    EXPECT_EQ(Run<CContactHistory>("/contacthistory.orv", "ContactID=99"),
              "ORV 771: Invalid ContactID 99\n");
    EXPECT_EQ(Run<CContactHistory>("/contacthistory.orv", "").substr(0, 8), "ORV 1536");
}

TEST_P(ContactHistory, TakeOwnershipGoesThroughTheTicket) {
    ASSERT_EQ(Run<CContactHistory>("/contacthistory.orv", "Action=takeownership",
                                   "<selectId>50</selectId>"),
              "");
    EXPECT_TRUE(Has("<UpdateAllCounts/>")) << w.Xml();
    EXPECT_EQ(Text("SELECT OwnerID FROM Tickets WHERE TicketID=50"), "1");
}

CONTACT_TEST_SUITE(ContactHistory);

}  // namespace
