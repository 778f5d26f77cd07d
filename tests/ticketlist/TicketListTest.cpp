// The ticket list: which view a request shows, the row shape, sorting and its normalisation,
// paging to a ticket, get-oldest mode, stored switches and the rights around them.
#include "pages/tickets/TicketList.h"
#include "tests/support/Golden.h"
#include "tests/ticketlist/TicketListFixture.h"

namespace {

using IDs = std::vector<int>;

class TicketList : public TicketListPages {};

TEST_P(TicketList, BoxViewListsRowsWithCountsFieldsAndStoresSwitches) {
    ASSERT_EQ(
        Run<CTicketList>("/ticketlist.orv", "TicketBoxView=21&ShowOwnedItems=1&ShowClosedItems=1"),
        "");
    ExpectGolden(w.Xml(), "ticketlist/box-all", {"Date"});
    // Subject descending; the two "Beta" tickets tie and come by id descending.
    EXPECT_EQ(ItemIds(), (IDs{62, 61, 60, 63}));
    EXPECT_EQ(Text("SELECT ShowOwnedItems FROM TicketBoxViews WHERE TicketBoxViewID=21"), "1");
    EXPECT_EQ(Text("SELECT ShowClosedItems FROM TicketBoxViews WHERE TicketBoxViewID=21"), "1");

    // The stored switches hold for the next request: unowned and open only once cleared.
    ASSERT_EQ(
        Run<CTicketList>("/ticketlist.orv", "TicketBoxView=21&ShowOwnedItems=0&ShowClosedItems=0"),
        "");
    EXPECT_EQ(ItemIds(), (IDs{60}));
    EXPECT_EQ(Attr("Page", "OpenItems"), "1");
}

TEST_P(TicketList, SortFieldsAreNormalisedWithoutBeingStored) {
    struct Case {
        int stored, ascending;
        const char* sortBy;
        const char* sortAscending;
        IDs ids;
    };
    const Case cases[] = {
        {5, 1, "Contact", "1", {61, 60, 63, 62}},  // "To" lists by contact; '' first
        {8, 0, "Date", "1", {60, 61, 62, 63}},     // AttachCount
        {13, 0, "Date", "1", {60, 61, 62, 63}},    // Agent
        {-1, 0, "Date", "1", {60, 61, 62, 63}},    // a name outside the table
        {10, 0, "ticketid", "0", {63, 62, 61, 60}}, {7, 0, "MsgCount", "0", {60, 63, 62, 61}},
    };
    w.As(1, true, "Administrator");
    for (const Case& c : cases) {
        const std::string update =
            "UPDATE TicketBoxViews SET SortField=" + std::to_string(c.stored) +
            ", SortAscending=" + std::to_string(c.ascending) +
            ", ShowOwnedItems=1, ShowClosedItems=1 WHERE TicketBoxViewID=21";
        w.Exec({update.c_str()});
        ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=21"), "") << c.stored;
        EXPECT_EQ(Attr("TicketBoxItemList", "SortBy"), c.sortBy) << c.stored;
        EXPECT_EQ(Attr("TicketBoxItemList", "SortAscending"), c.sortAscending) << c.stored;
        EXPECT_EQ(ItemIds(), c.ids) << c.stored;
        EXPECT_EQ(Text("SELECT SortField FROM TicketBoxViews WHERE TicketBoxViewID=21"),
                  std::to_string(c.stored));
    }
}

TEST_P(TicketList, FindsTheViewOfBoxesFoldersAndUnstoredTicketBoxes) {
    // View 0: Dana's own box root, without the ticket filed in her folder.
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=0"), "");
    EXPECT_EQ(ItemIds(), (IDs{63}));
    EXPECT_EQ(Attr("TicketBoxItemList", "TicketBoxView"), "20");
    EXPECT_EQ(Attr("Item", "Owner"), "<none>");  // own-box rows name no owner

    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "CustomTicketBoxView=30"), "");
    EXPECT_EQ(ItemIds(), (IDs{64}));
    EXPECT_EQ(Attr("TicketBoxItemList", "TicketBoxName"), "Later");
    EXPECT_EQ(Attr("TicketBoxItemList", "customviewid"), "30");
    EXPECT_EQ(Attr("TicketBoxItemList", "customagentid"), "2");

    // Another agent's folder resolves to that agent's view, not to the viewer's.
    w.As(1, true, "Administrator");
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "CustomTicketBoxView=30&AgentID=2"), "");
    EXPECT_EQ(ItemIds(), (IDs{64}));
    EXPECT_EQ(Attr("TicketBoxItemList", "Agent"), "Dana");
    EXPECT_EQ(Run<CTicketList>("/ticketlist.orv", "CustomTicketBoxView=30").substr(0, 7),
              "ORV 771");

    // A negative id lists the box without a stored view: owned and closed too, oldest first.
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=-8"), "");
    EXPECT_EQ(ItemIds(), (IDs{60, 61, 62, 63}));
    EXPECT_EQ(Attr("TicketBoxItemList", "SortBy"), "-1");
    EXPECT_EQ(Attr("TicketBoxItemList", "SortAscending"), "-1");
    EXPECT_EQ(Attr("TicketBoxItemList", "TicketBoxName"), "Billing");
}

TEST_P(TicketList, FailuresAndMessageViews) {
    EXPECT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=99"),
              "ORV 771: The specified view (99) does not exist");
    EXPECT_EQ(Run<CTicketList>("/ticketlist.orv", "").substr(0, 8), "ORV 1536");
    // Eli has no own view, and no rights on box 7.
    w.As(3, false, "Eli");
    EXPECT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=0").substr(0, 7), "ORV 771");
    EXPECT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=-7").substr(0, 8), "ORV 1283");
    // Nor may he change the switches of Dana's view.
    EXPECT_EQ(
        Run<CTicketList>("/ticketlist.orv", "TicketBoxView=21&ShowClosedItems=1").substr(0, 8),
        "ORV 1283");
    EXPECT_EQ(Text("SELECT ShowClosedItems FROM TicketBoxViews WHERE TicketBoxViewID=21"), "0");

    AsDana();
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=22"), "");
    // The message list takes the view over, under its own stylesheet.
    EXPECT_EQ(entry.path, "messagelist.orv");
    EXPECT_NE(w.Xml().find("TypeID=\"3\""), std::string::npos) << w.Xml();
}

TEST_P(TicketList, CategoryRestrictionAndDefaultColumns) {
    // Without a category of her own Dana sees no ticket of the box, and counts none.
    w.Exec({"DELETE FROM AgentTicketCategories"});
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=-8"), "");
    EXPECT_TRUE(ItemIds().empty());
    EXPECT_EQ(Attr("Page", "OpenItems"), "0");

    // A view that takes the default columns: all eleven shown while Dana has saved no set, and
    // showing the list stores none.
    w.Exec({"UPDATE TicketBoxViews SET UseDefault=1 WHERE TicketBoxViewID=20"});
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=20"), "");
    EXPECT_EQ(Attr("TicketBoxItemList", "ShowTicketBox"), "1");
    EXPECT_EQ(Attr("TicketBoxItemList", "ShowOwner"), "1");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketBoxViews WHERE AgentID=2 AND "
                      "TicketBoxViewTypeID=9"),
              0);
    // Once she has one its columns are taken as stored.
    w.Exec(
        {"INSERT INTO TicketBoxViews (AgentID,TicketBoxViewTypeID,ShowState,ShowPriority,"
         "ShowNumNotes,ShowTicketID,ShowNumMsgs,ShowSubject,ShowContact,ShowDate,ShowCategory,"
         "ShowOwner,ShowTicketBox) VALUES (2,9,1,1,1,1,1,1,1,1,1,0,1)"});
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=20"), "");
    EXPECT_EQ(Attr("TicketBoxItemList", "ShowOwner"), "0");
}

TEST_P(TicketList, CustomFieldsFollowTheirTicketsInStoredOrder) {
    w.Exec({"INSERT INTO TicketFields (TicketFieldID,Description) VALUES (2,'Region')",
            "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES (62,2,'b2')",
            "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES (60,2,'a2')",
            "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES (62,1,'b1')",
            "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES (65,1,'x')"});
    ASSERT_EQ(
        Run<CTicketList>("/ticketlist.orv", "TicketBoxView=21&ShowOwnedItems=1&ShowClosedItems=1"),
        "");
    // Rows 62, 61, 60, 63; each ticket's fields right after it, in the order they were stored.
    std::string xml = w.Xml(), seen;
    for (size_t at = xml.find("<Item ID=\""); at != std::string::npos;
         at = xml.find("<Item ID=\"", at + 1)) {
        const size_t next = xml.find("<Item ID=\"", at + 1);
        seen += "|" + xml.substr(at + 10, xml.find('"', at + 10) - at - 10) + ":";
        for (size_t f = xml.find("<Field ", at); f < next; f = xml.find("<Field ", f + 1))
            seen += xml.substr(f + 7, xml.find("/>", f) - f - 7) + ";";
    }
    EXPECT_EQ(seen,
              "|62:TID=\"62\" TFID=\"2\" DataValue=\"b2\";TID=\"62\" TFID=\"1\" DataValue=\"b1\";"
              "|61:|60:TID=\"60\" TFID=\"1\" DataValue=\"VIP\";TID=\"60\" TFID=\"2\" "
              "DataValue=\"a2\";|63:");
}

TEST_P(TicketList, PagingFindsTheTicketsPage) {
    w.agent.MaxRowsPerPage = 2;
    struct Case {
        const char* query;
        const char* current;
        IDs ids;
    };
    const Case cases[] = {
        {"TicketBoxView=-8&Ticket=62", "2", {62, 63}},
        {"TicketBoxView=-8&TicketID=61,60", "1", {60, 61}},
        {"TicketBoxView=-8&Ticket=64", "1", {60, 61}},  // not in the view
        {"TicketBoxView=-8&Ticket=60&CurrentPage=2", "2", {62, 63}},
        {"TicketBoxView=-8&CurrentPage=9", "2", {62, 63}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", c.query), "") << c.query;
        EXPECT_EQ(Attr("Page", "Current"), c.current) << c.query;
        EXPECT_EQ(Attr("Page", "Count"), "2") << c.query;
        EXPECT_EQ(ItemIds(), c.ids) << c.query;
    }
}

TEST_P(TicketList, GetOldestModeListsNoTickets) {
    w.Exec({"UPDATE TicketBoxes SET RequireGetOldest=1 WHERE TicketBoxID=8"});
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=21&Ticket=60"), "");
    EXPECT_TRUE(ItemIds().empty());
    EXPECT_EQ(Attr("TicketBoxItemList", "RequireGetOldest"), "1");
    EXPECT_TRUE(Has("<Page Current=\"1\" Count=\"1\" OpenItems=\"1\"/>")) << w.Xml();
    // An agent's own box is never in that mode, not even for an agent who must take tickets.
    w.agent.RequireGetOldest = true;
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=20"), "");
    EXPECT_EQ(Attr("TicketBoxItemList", "RequireGetOldest"), "0");
    EXPECT_EQ(ItemIds(), (IDs{63}));
}

TEST_P(TicketList, ListDateFollowsTheServerParameter) {
    w.Exec({"UPDATE ServerParameters SET DataValue='1' WHERE ServerParameterID=67",
            "INSERT INTO TicketHistory (TicketID,AgentID,TicketActionID,ID1,ID2,DateTime) VALUES "
            "(61,2,5,0,0,'2024-02-01 10:30:00')"});
    w.As(1, true, "Administrator");
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=-8"), "");
    // Ticket 61 is chosen by its open time but shows (and sorts within the page by) the later
    // message time.
    EXPECT_EQ(ItemIds(), (IDs{60, 62, 63, 61}));
    EXPECT_TRUE(Has("Date=\"2/1/2024 10:30 AM\"")) << w.Xml();
}

TICKETLIST_TEST_SUITE(TicketList);

}  // namespace
