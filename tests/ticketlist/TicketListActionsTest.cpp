// Actions started from the ticket list (delete, take ownership, get oldest, sort) and the read
// marks with their unread rules.
#include "pages/tickets/TicketList.h"
#include "tests/ticketlist/TicketListFixture.h"

namespace {

class TicketListActions : public TicketListPages {};

// A damaged list is refused whole: no ticket of it is deleted.
TEST_P(TicketListActions, DeleteRefusesADamagedListAndTakesAWholeOne) {
    w.As(1, true, "Administrator");
    EXPECT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=21&Action=delete",
                               "<selectId>60,,63</selectId>")
                  .substr(0, 7),
              "ORV 771");
    EXPECT_EQ(Text("SELECT IsDeleted FROM Tickets WHERE TicketID=60"), "0");
    EXPECT_EQ(Text("SELECT IsDeleted FROM Tickets WHERE TicketID=63"), "0");

    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=21&Action=delete",
                               "<selectId>60</selectId>"),
              "");
    EXPECT_TRUE(Has("<UpdateAllCounts/>")) << w.Xml();
    EXPECT_EQ(Text("SELECT IsDeleted FROM Tickets WHERE TicketID=60"), "1");
    EXPECT_EQ(Text("SELECT IsDeleted FROM Tickets WHERE TicketID=63"), "0");
    // The list that follows no longer shows the deleted ticket.
    EXPECT_TRUE(Has("<Page Current=\"1\" Count=\"1\" OpenItems=\"0\"/>")) << w.Xml();

    EXPECT_EQ(
        Run<CTicketList>("/ticketlist.orv", "TicketBoxView=21&Action=delete", "<other>1</other>")
            .substr(0, 8),
        "ORV 1537");
}

TEST_P(TicketListActions, TakeOwnershipEndsAtATicketLockedByAnother) {
    const std::string failure =
        Run<CTicketList>("/ticketlist.orv", "TicketBoxView=21&Action=takeownership",
                         "<selectId>60,62,61</selectId>");
    EXPECT_EQ(failure.substr(0, 8), "ORV 1795") << failure;
    EXPECT_EQ(Text("SELECT OwnerID FROM Tickets WHERE TicketID=60"), "2");
    EXPECT_EQ(Text("SELECT OwnerID FROM Tickets WHERE TicketID=62"), "3");
    EXPECT_EQ(Text("SELECT OwnerID FROM Tickets WHERE TicketID=61"), "0");
}

TEST_P(TicketListActions, GetOldestTakesTheOpenUnownedUnlockedTicketsOldestFirst) {
    w.Exec({"UPDATE Tickets SET OwnerID=0, LockedBy=0 WHERE TicketID IN (62,63)",
            "UPDATE Tickets SET TicketStateID=2 WHERE TicketID=63",
            "UPDATE Tickets SET LockedBy=3 WHERE TicketID=62"});
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=-8&Action=getoldest",
                               "<SelectID>5</SelectID>"),
              "");
    EXPECT_TRUE(Has("<UpdateAllCounts/>")) << w.Xml();
    // 60 and 63 are open, free and unowned; 61 is closed, 62 locked.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Tickets WHERE OwnerID=2 AND TicketID IN (60,63)"), 2);
    // The answer names them and the box they went to, so that the page can open the first.
    EXPECT_TRUE(
        Has("<UpdateAllCounts/>\r\n<TakenTickets Box=\"My Tickets\">\r\n<Ticket ID=\"60\"/>"
            "\r\n<Ticket ID=\"63\"/>\r\n</TakenTickets>"))
        << w.Xml();
    EXPECT_EQ(Text("SELECT OwnerID FROM Tickets WHERE TicketID=61"), "0");
    EXPECT_EQ(Text("SELECT OwnerID FROM Tickets WHERE TicketID=62"), "0");
    // Taking tickets needs change rights on the box.
    w.As(3, false, "Eli");
    EXPECT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=-7&Action=getoldest",
                               "<SelectID>1</SelectID>")
                  .substr(0, 8),
              "ORV 1283");
}

TEST_P(TicketListActions, SortIsStoredInTheViewOfTheFoldersOwner) {
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv",
                               "CustomTicketBoxView=30&Action=sort&SortBy=Subject&SortAscending=0"),
              "");
    EXPECT_EQ(Text("SELECT SortField FROM TicketBoxViews WHERE TicketBoxViewID=20"), "0");
    EXPECT_EQ(Text("SELECT SortAscending FROM TicketBoxViews WHERE TicketBoxViewID=20"), "0");
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv",
                               "TicketBoxView=21&Action=sort&SortBy=Bogus&SortAscending=1"),
              "");
    EXPECT_EQ(Text("SELECT SortField FROM TicketBoxViews WHERE TicketBoxViewID=21"), "-1");
    EXPECT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=21&Action=sort&SortBy=Date")
                  .substr(0, 8),
              "ORV 1536");
    // Another agent's view is not his to change.
    w.As(3, false, "Eli");
    EXPECT_EQ(Run<CTicketList>("/ticketlist.orv",
                               "TicketBoxView=21&Action=sort&SortBy=Date&SortAscending=1")
                  .substr(0, 8),
              "ORV 1283");
    EXPECT_EQ(Text("SELECT SortField FROM TicketBoxViews WHERE TicketBoxViewID=21"), "-1");
}

class TicketReadMarks : public TicketListPages {
protected:
    // Dana's unread message and note counts of ticket 60 as the list shows them.
    std::pair<std::string, std::string> Unread() {
        EXPECT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=-8"), "");
        return {Attr("Item", "unreadcount"), Attr("Item", "unreadnotecount")};
    }
    void Mark(int read) {
        ASSERT_EQ(Run<CTicketList>(
                      "/ticketread.orv", "",
                      "<ticketID>60</ticketID><action>" + std::to_string(read) + "</action>"),
                  "");
    }
};

TEST_P(TicketReadMarks, MarkReadAndUnreadWithHistory) {
    EXPECT_EQ(Unread(), (std::pair<std::string, std::string>{"1", "1"}));
    Mark(1);
    EXPECT_EQ(Unread(), (std::pair<std::string, std::string>{"0", "0"}));
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM InboundMessageRead WHERE AgentID=2"), 2);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID=60 AND "
                      "TicketActionID=9 AND ID1=1 AND ID2=901 AND AgentID=2"),
              1);
    Mark(0);
    EXPECT_EQ(Unread(), (std::pair<std::string, std::string>{"2", "1"}));
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID=60 AND "
                      "TicketActionID=9 AND ID1=0"),
              2);
    // A deleted message counts neither way.
    w.Exec({"UPDATE InboundMessages SET IsDeleted=1 WHERE InboundMessageID=901"});
    EXPECT_EQ(Unread().first, "1");
}

TEST_P(TicketReadMarks, CutoffDateLimitsWhatCountsAndWhatIsMarked) {
    w.Exec({"UPDATE ServerParameters SET DataValue='1' WHERE ServerParameterID=41",
            "UPDATE ServerParameters SET DataValue='2/1/2024' WHERE ServerParameterID=42",
            "DELETE FROM InboundMessageRead"});
    // Message 900 arrived before the cut-off and never counts.
    EXPECT_EQ(Unread(), (std::pair<std::string, std::string>{"1", "1"}));
    Mark(1);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM InboundMessageRead WHERE InboundMessageID=900"), 0);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM InboundMessageRead WHERE InboundMessageID=901"), 1);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketNotesRead WHERE TicketNoteID=800"), 1);
}

TEST_P(TicketReadMarks, SharedReadStateAndRights) {
    // Eli's marks count for Dana only in a box whose read state is shared.
    w.Exec({"INSERT INTO InboundMessageRead (InboundMessageID,AgentID) VALUES (901,3)",
            "INSERT INTO TicketNotesRead (TicketNoteID,AgentID) VALUES (800,3)"});
    EXPECT_EQ(Unread(), (std::pair<std::string, std::string>{"1", "1"}));
    w.Exec({"UPDATE TicketBoxes SET UnreadMode=1 WHERE TicketBoxID=8"});
    EXPECT_EQ(Unread(), (std::pair<std::string, std::string>{"0", "0"}));

    // On a page of tickets from several boxes each ticket's own box decides: Eli's marks count
    // for ticket 63 of box 8, not for 64 of box 7.
    w.Exec({"UPDATE Tickets SET FolderID=0 WHERE TicketID=64",
            "INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted,DateReceived) "
            "VALUES (902,63,0,'2024-03-01 09:00:00')",
            "INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted,DateReceived) "
            "VALUES (903,64,0,'2024-03-01 09:00:00')",
            "INSERT INTO InboundMessageRead (InboundMessageID,AgentID) VALUES (902,3)",
            "INSERT INTO InboundMessageRead (InboundMessageID,AgentID) VALUES (903,3)"});
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "TicketBoxView=20"), "");
    EXPECT_EQ(Attr("Item ID=\"63\"", "unreadcount"), "0") << w.Xml();
    EXPECT_EQ(Attr("Item ID=\"64\"", "unreadcount"), "1") << w.Xml();

    // Marks are written only for tickets the agent may read (box 7 is closed to Eli).
    w.Exec({"UPDATE Tickets SET OwnerID=0 WHERE TicketID=64"});
    w.As(3, false, "Eli");
    EXPECT_EQ(Run<CTicketList>("/ticketread.orv", "", "<ticketID>64</ticketID><action>1</action>")
                  .substr(0, 8),
              "ORV 1283");
    // The URL parameter selects marking on the list's own key too.
    AsDana();
    ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", "ticketread=1&ticketID=63&action=1"), "");
    EXPECT_FALSE(Has("TicketBoxItemList")) << w.Xml();
}

TICKETLIST_TEST_SUITE(TicketListActions);
TICKETLIST_TEST_SUITE(TicketReadMarks);

}  // namespace
