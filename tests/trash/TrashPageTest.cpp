// The deleted-items page: who may open it, the kinds, the listed document with its counts and
// agent list, restoring each kind, destroying all of a kind with the agent filter, and
// destroying a selection only where it is in the trash.
#include "pages/tickets/Trash.h"
#include "tests/support/Golden.h"
#include "tests/trash/TrashFixture.h"

namespace {

class TrashPage : public TrashWorld {
protected:
    std::string Run(const std::string& query, const std::string& form = "") {
        w.http = std::make_unique<FakeRequest>();
        w.http->path = "/deleteditems.orv";
        w.http->query = query;
        if (!form.empty()) {
            w.http->method = "POST";
            w.http->body = form;
            w.http->vars["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
        }
        if (w.cache.IsDirty()) w.cache.ReloadStale(w.db.Conn());
        w.request.Init(w.http->Prepare());
        w.request.m_agentSession = &w.agent;
        PageEntry_t entry;
        return ServePage<CTrash>(w.request, entry);
    }
};

TEST_P(TrashPage, RefusesNonAdministratorsAndUnknownKindsBeforeActing) {
    Ticket(10, 1);
    w.As(2, false, "Dana");
    EXPECT_NE(Run("VIEW=1", "ACTION=destroy_all").find("ORV 1283"), std::string::npos);
    w.As(1, true, "Administrator");
    for (const char* view : {"VIEW=0", "VIEW=6"})
        EXPECT_NE(Run(view, "ACTION=destroy_all").find("The ItemType ("), std::string::npos)
            << view;
    // The form's kind wins over the URL's.
    EXPECT_NE(Run("VIEW=1", "VIEW=9&ACTION=destroy_all").find("(9) is invalid"), std::string::npos);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets"), 1);
    EXPECT_NE(Run("VIEW=1", "ACTION=restore_selected").find("ORV 1537"), std::string::npos);
}

TEST_P(TrashPage, ListsOnePageWithSummaryAndAgentCounts) {
    Ticket(10, 1, 2, "Old <b>");
    Ticket(11, 1, 0, "");
    Ticket(12, 1, 3, "Newest");
    Ticket(13, 0);
    Inbound(100, 13, 1);
    w.agent.MaxRowsPerPage = 2;
    // Page 5 is brought back to the last page.
    ASSERT_EQ(Run("VIEW=1&CurrentPage=5"), "");
    ExpectGolden(w.Xml(), "trash/deleteditems-tickets", {"DeletedTime"});
    ASSERT_EQ(Run("VIEW=1"), "");
    const std::string xml = w.Xml();
    EXPECT_LT(xml.find("ID=\"12\" Name=\"Newest\""), xml.find("ID=\"11\""));
    EXPECT_NE(xml.find("Name=\"[No Description]\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("DeletedBy=\"SYSTEM\""), std::string::npos) << xml;

    // The agent filter counts and lists only that agent's items.
    ASSERT_EQ(Run("VIEW=1&AGENTFILTER=3"), "");
    EXPECT_NE(w.Xml().find("ID=\"12\""), std::string::npos);
    EXPECT_EQ(w.Xml().find("Name=\"Old"), std::string::npos) << w.Xml();
}

TEST_P(TrashPage, RestoringATicketBringsBackItsTrashedMessagesOnly) {
    Ticket(10, 1);
    Ticket(11, 0);
    Inbound(100, 10, 1);
    Outbound(200, 10, 1);
    Outbound(201, 10, 3);  // unsaved composer row
    Outbound(202, 11, 1);
    // A damaged list is refused whole: nothing comes back.
    EXPECT_EQ(Run("VIEW=1", "ACTION=restore_selected&IDCOLLECTION=10,11,x").substr(0, 7),
              "ORV 771");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=10 AND IsDeleted=1"), 1);
    ASSERT_EQ(Run("VIEW=1", "ACTION=restore_selected&IDCOLLECTION=10,11"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=10 AND IsDeleted=0 AND "
                    "LockedBy=0 AND TicketStateID=5"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE IsDeleted=0"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE IsDeleted=0"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageID=201 AND "
                    "IsDeleted=3"),
              1);
    // Ticket 11 was live: no history, its trashed message stays trashed.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketActionID=13 AND TicketID=10 "
                    "AND AgentID=1 AND TicketStateID=5"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID=11"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageID=202 AND "
                    "IsDeleted=1"),
              1);
}

TEST_P(TrashPage, RestoringAMessageRevivesItsTicketAndDropsItsRemovalHistory) {
    Ticket(10, 0);
    Inbound(100, 10, 1);
    Exec(
        "INSERT INTO TicketHistory (TicketID,AgentID,TicketActionID,ID1,ID2) VALUES "
        "(10,2,6,1,100)");
    Exec(
        "INSERT INTO TicketHistory (TicketID,AgentID,TicketActionID,ID1,ID2) VALUES "
        "(10,2,6,0,100)");
    ASSERT_EQ(Run("VIEW=2", "ACTION=restore_selected&IDCOLLECTION=100"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE IsDeleted=0"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE ID1=1"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE ID1=0"), 1);
    // The ticket was live: no restore is told of.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketActionID=13"), 0);
}

// A trashed ticket comes back the same way whether its row or one of its messages is picked:
// unlocked, with its other trashed messages, a "restored" history row and the activity row.
TEST_P(TrashPage, BothWaysOfRestoringATicketWriteTheSameHistory) {
    w.Exec({"UPDATE ServerParameters SET DataValue='1' WHERE ServerParameterID IN (48,55)"});
    for (int ticket : {10, 11}) {
        Ticket(ticket, 1);
        Inbound(ticket * 10, ticket, 1);
        Outbound(ticket * 10 + 1, ticket, 1);
    }
    ASSERT_EQ(Run("VIEW=1", "ACTION=restore_selected&IDCOLLECTION=10"), "");
    ASSERT_EQ(Run("VIEW=2", "ACTION=restore_selected&IDCOLLECTION=110"), "");
    const std::string history =
        "SELECT COUNT(*) FROM TicketHistory WHERE TicketActionID=13 AND AgentID=1 AND "
        "TicketStateID=5 AND TicketBoxID=7 AND OwnerID=2 AND PriorityID=2 AND TicketID=";
    const std::string activity =
        "SELECT COUNT(*) FROM AgentActivityLog WHERE AgentID=1 AND ActivityID=8 AND ID1=";
    for (const std::string ticket : {"10", "11"}) {
        EXPECT_EQ(Count(history + ticket), 1) << ticket;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID=" + ticket), 1);
        EXPECT_EQ(Count(activity + ticket), 1) << ticket;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE IsDeleted=0 AND LockedBy=0 AND "
                        "TicketID=" +
                        ticket),
                  1);
        EXPECT_EQ(
            Count("SELECT COUNT(*) FROM OutboundMessages WHERE IsDeleted=0 AND TicketID=" + ticket),
            1);
    }
}

TEST_P(TrashPage, RestoredContactIsInNoAgentsListAndNamesItsTickets) {
    Ticket(10, 0);
    Exec("INSERT INTO Contacts (ContactID,Name,IsDeleted,DeletedBy) VALUES (1,'Ann',1,2)");
    Exec("INSERT INTO AgentContacts (AgentID,ContactID) VALUES (2,1)");
    Exec("INSERT INTO TicketContacts (TicketID,ContactID) VALUES (10,1)");
    Exec("UPDATE Tickets SET Contacts='[No Contacts]' WHERE TicketID=10");
    ASSERT_EQ(Run("VIEW=4", "ACTION=restore_selected&IDCOLLECTION=1"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Contacts WHERE IsDeleted=0"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentContacts"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE Contacts='Ann'"), 1);
}

TEST_P(TrashPage, DestroyAllFollowsTheAgentFilter) {
    Ticket(10, 1, 3);
    Ticket(11, 1, 2);
    Ticket(12, 0);
    Inbound(100, 12, 1, 3);  // trashed alone by agent 3 on a live ticket
    Inbound(101, 12, 1, 2);
    Inbound(102, 10, 0);  // live message of a trashed ticket goes with the ticket
    Exec("INSERT INTO TicketNotes (TicketNoteID,TicketID,AgentID,Note) VALUES (30,10,2,'n')");
    const std::string note = Attachment(1, false, 1, "note");
    Exec("INSERT INTO NoteAttachments (AttachmentID,NoteID,NoteTypeID) VALUES (1,30,1)");
    ASSERT_EQ(Run("VIEW=1&AGENTFILTER=3", "ACTION=destroy_all"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=10"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE InboundMessageID=101"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NoteAttachments"), 0);
    EXPECT_FALSE(Exists(note));

    Exec("INSERT INTO Contacts (ContactID,Name,IsDeleted,DeletedBy) VALUES (1,'Ann',1,2)");
    Exec("INSERT INTO Contacts (ContactID,Name,IsDeleted,DeletedBy) VALUES (2,'Bob',0,0)");
    Exec("INSERT INTO TicketContacts (TicketID,ContactID) VALUES (12,1)");
    ASSERT_EQ(Run("VIEW=4", "ACTION=destroy_all"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Contacts"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketContacts"), 0);
}

// A page shown before an item was taken out of the trash (here or on another front end) still
// names it: destroying the selection takes only what is in the trash when it runs.
TEST_P(TrashPage, DestroySelectedTakesOnlyWhatIsInTheTrash) {
    Ticket(10, 1);
    Ticket(11, 0);  // restored since the page was shown
    Ticket(12, 1);  // not selected
    Inbound(100, 12, 1);
    Inbound(101, 12, 0);
    ASSERT_EQ(Run("VIEW=1", "ACTION=destroy_selected&IDCOLLECTION=10,11"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=10"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID IN (11,12)"), 2);
    ASSERT_EQ(Run("VIEW=2", "ACTION=destroy_selected&IDCOLLECTION=100,101"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE InboundMessageID=100"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE InboundMessageID=101"), 1);
}

TRASH_BACKENDS(TrashPage);

}  // namespace
