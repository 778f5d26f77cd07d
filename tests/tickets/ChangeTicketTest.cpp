// The move and merge page: the thread a move takes, the rights it needs, emptied source
// tickets, merging lists of tickets with the delete right on each, and the view that shows the
// result.
#include <fstream>
#include <functional>
#include <sstream>

#include "pages/tickets/ChangeTicket.h"
#include "runtime/PageMap.h"
#include "runtime/XSLTranslator.h"
#include "tests/tickets/TicketWorld.h"

namespace {

class ChangeTicketPage : public TicketTest {
protected:
    void SetUp() override {
        TicketTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Ticket 10 in box 7: inbound 1, its outbound reply 2 with the inbound reply 3 below it,
        // and inbound 4 on its own. Ticket 20 in box 8 receives.
        AddTicket(10);
        AddTicket(20, "TicketBoxID,Subject", "8,'Destination'");
        AddMessage("Inbound", 1, 10, 0, 0);
        AddMessage("Outbound", 2, 10, 1, 1);
        AddMessage("Inbound", 3, 10, 2, 0);
        AddMessage("Inbound", 4, 10, 0, 0);
        // Box 8 takes the rights granted on it rather than the defaults.
        w->Exec({"UPDATE Objects SET UseDefaultRights=0 WHERE ObjectID=108"});
    }

    void AddMessage(const std::string& kind, int id, int ticket, int replyTo, int replyInbound) {
        w->db.Exec(("INSERT INTO " + kind + "Messages (" + kind +
                    "MessageID,TicketID,IsDeleted,ReplyToMsgID,ReplyToIDIsInbound,Subject) "
                    "VALUES (" +
                    std::to_string(id) + "," + std::to_string(ticket) + ",0," +
                    std::to_string(replyTo) + "," + std::to_string(replyInbound) + ",'m" +
                    std::to_string(id) + "')")
                       .c_str());
        SyncIdentity(w->db.Query(), (kind + "Messages").c_str(), (kind + "MessageID").c_str());
    }

    // Runs the page: a dialog for a query alone, else an XML post. "" or "code: text".
    std::string Run(const std::string& query, bool post = false) {
        w->Begin("/changeticket.orv", post ? query + "&POSTXML=1" : query,
                 post ? "<Posted>1</Posted>" : "");
        w->request.m_pageName = "changeticket";
        return RunPage<CChangeTicket>();
    }
    std::string Move(int message, const char* type, int destination, bool confirmTrash = false) {
        return Run("MsgID=" + std::to_string(message) + "&MsgType=" + type +
                       "&DestTicketID=" + std::to_string(destination) +
                       "&ChangeTicketShowDest=true&ChangeTicketBoxView=0" +
                       (confirmTrash ? "&ConfirmTrash=1" : ""),
                   true);
    }
    std::string MergeList(const std::string& ids, const std::string& extra = "Action=merge") {
        return Run("MergeID=" + ids + "&" + extra + "&ChangeTicketBoxView=0", true);
    }
    int TicketOf(const char* kind, int id) {
        return Count(std::string("SELECT TicketID FROM ") + kind + "Messages WHERE " + kind +
                     "MessageID=" + std::to_string(id));
    }
    bool Has(const std::string& part) { return w->Xml().find(part) != std::string::npos; }
    std::string MergeTrashed() { return MergeList("22,29", "Action=mergeExist&destTicketId=29"); }
};

TEST_P(ChangeTicketPage, TheDialogCountsTheThreadAndOffersANewTicketWhileOthersStay) {
    Grant(2, 107, 4);
    ASSERT_EQ(Run("MsgID=1&MsgType=inbound"), "");
    EXPECT_TRUE(Has("<Thread TicketID=\"10\" Count=\"3\"/>")) << w->Xml();
    EXPECT_FALSE(Has("DisableNew"));
    ExpectGolden(w->Xml(), "tickets/changeticket-move-dialog");

    // Once the other thread has gone, moving this one would empty the ticket.
    w->db.Exec("UPDATE InboundMessages SET IsDeleted=1 WHERE InboundMessageID=4");
    ASSERT_EQ(Run("MsgID=1&MsgType=inbound"), "");
    EXPECT_TRUE(Has("<DisableNew/>"));
    EXPECT_TRUE(Has("<TrashesSource/>")) << "the dialog says the ticket goes to the trash";
    EXPECT_EQ(Run("MsgID=99&MsgType=outbound"), "771: The source message no longer exists");

    ASSERT_EQ(Run("ticketID=10,20"), "");
    EXPECT_TRUE(Has("<srcTicket ID=\"10,20\" ISMULTIPLE=\"1\">"));
    EXPECT_TRUE(Has("<Ticket ID=\"10\" Subject=\"Printer on fire\" AccessLevel=\"4\"/>"))
        << w->Xml();
    ExpectGolden(w->Xml(), "tickets/changeticket-merge-dialog");
    // Tickets the agent may not read are offered by number only.
    w->As(3, false, "Eli");
    ASSERT_EQ(Run("ticketID=10"), "");
    EXPECT_TRUE(Has("<srcTicket ID=\"10\" ISMULTIPLE=\"0\"/>")) << w->Xml();

    // The dialog's lookup says why a ticket cannot receive, before anything is asked.
    w->As(2, false, "Dana");
    w->db.Exec("UPDATE Tickets SET IsDeleted=1,TicketStateID=5 WHERE TicketID=10");
    ASSERT_EQ(Run("ticketID=10"), "");
    EXPECT_TRUE(Has("Refusal=\"Ticket 10 is in the trash: choose another ticket.\"")) << w->Xml();
}

TEST_P(ChangeTicketPage, AMoveTakesEveryReplyWithAHistoryPairEach) {
    Grant(2, 107, 4);
    Grant(2, 108, 3);
    // A reply cycle: the walk still ends, with every message once.
    w->db.Exec(
        "UPDATE InboundMessages SET ReplyToMsgID=3, ReplyToIDIsInbound=1 WHERE "
        "InboundMessageID=1");
    ASSERT_EQ(Move(1, "inbound", 20), "");
    EXPECT_EQ(TicketOf("Inbound", 1), 20);
    EXPECT_EQ(TicketOf("Outbound", 2), 20);
    EXPECT_EQ(TicketOf("Inbound", 3), 20);
    EXPECT_EQ(TicketOf("Inbound", 4), 10);
    EXPECT_EQ(History(10, "TicketActionID=6 AND ID1=1"), 2);
    EXPECT_EQ(History(10, "TicketActionID=6 AND ID1=0 AND ID2=2"), 1);
    EXPECT_EQ(History(20, "TicketActionID=5"), 3);
    EXPECT_EQ(Column(10, "IsDeleted"), 0) << "message 4 is still there";
    EXPECT_EQ(Column(10, "LockedBy"), 0);
    EXPECT_TRUE(Has("<DestTicket ID=\"20\"/>"));
    EXPECT_TRUE(Has("<TicketBoxView ID=\"-8\" TYPE=\"6\"/>"));

    EXPECT_TRUE(Has("<SourceTicket ID=\"10\" Trashed=\"0\"/>"));

    // The last message goes: the empty ticket goes to the trash, never without the agent's word,
    // unless a note keeps it.
    AddTicket(30);
    w->db.Exec("INSERT INTO TicketNotes (TicketID,AgentID,Note) VALUES (30,2,'keep')");
    AddMessage("Inbound", 5, 30, 0, 0);
    ASSERT_EQ(Move(4, "inbound", 20), "");
    EXPECT_TRUE(
        Has("<ConfirmTrash TicketID=\"10\">Ticket 10 has no other messages and no notes: "
            "moving these sends it to the trash. Move them anyway?</ConfirmTrash>"))
        << w->Xml();
    EXPECT_FALSE(Has("DestTicket"));
    EXPECT_EQ(TicketOf("Inbound", 4), 10);
    EXPECT_EQ(Column(10, "IsDeleted"), 0);
    EXPECT_EQ(Column(10, "LockedBy"), 0);
    ASSERT_EQ(Move(4, "inbound", 20, true), "");
    EXPECT_EQ(TicketOf("Inbound", 4), 20);
    EXPECT_EQ(Column(10, "IsDeleted"), 1);
    EXPECT_TRUE(Has("<SourceTicket ID=\"10\" Trashed=\"1\"/>"));
    ASSERT_EQ(Move(5, "inbound", 20), "");
    EXPECT_EQ(Column(30, "IsDeleted"), 0);
    EXPECT_TRUE(Has("<SourceTicket ID=\"30\" Trashed=\"0\"/>"));
}

TEST_P(ChangeTicketPage, AMoveNeedsTheDeleteRightOnTheSourceAndTheFreeLock) {
    Grant(2, 107, 3);
    Grant(2, 108, 3);
    EXPECT_EQ(Move(1, "inbound", 20).substr(0, 5), "1283:");
    EXPECT_EQ(TicketOf("Inbound", 1), 10);

    Grant(2, 107, 4);
    w->db.Exec("UPDATE Tickets SET LockedBy=3 WHERE TicketID=10");
    EXPECT_EQ(Move(1, "inbound", 20).substr(0, 5), "1795:");
    EXPECT_EQ(TicketOf("Inbound", 1), 10);
    EXPECT_EQ(History(20), 0);

    w->db.Exec("UPDATE Tickets SET LockedBy=0 WHERE TicketID=10");
    EXPECT_EQ(Move(1, "inbound", 99), "771: There is no ticket 99.");
    EXPECT_EQ(Run("MsgID=1&MsgType=inbound&DestTicketID=20", true).substr(0, 5), "1536:")
        << "the view parameters are checked before anything moves";
    EXPECT_EQ(TicketOf("Inbound", 1), 10);
}

TEST_P(ChangeTicketPage, MergingTakesTheNewestOrTheChosenTicketAndTheDeleteRightOnEachOther) {
    AddTicket(12);
    AddTicket(40);
    AddTicket(17, "TicketBoxID", "8");
    Grant(2, 107, 4);
    Grant(2, 108, 3);
    EXPECT_EQ(MergeList("12"), "771: Destination TicketID not defined!");
    EXPECT_EQ(MergeList("12,x"), "771: The list MergeID is not valid.");
    // Ticket 17 is only Dana's to change: nothing is merged, also not ticket 12 before it.
    EXPECT_EQ(MergeList("12,40,17").substr(0, 5), "1283:");
    EXPECT_EQ(Column(12, "IsDeleted"), 0);

    Grant(2, 108, 4);
    ASSERT_EQ(MergeList("12,40,17"), "");
    EXPECT_EQ(Column(12, "IsDeleted"), 1);
    EXPECT_EQ(Column(17, "IsDeleted"), 1);
    EXPECT_EQ(Column(40, "IsDeleted"), 0);
    EXPECT_EQ(History(40, "TicketActionID=18"), 2);
    EXPECT_TRUE(Has("<DestTicket ID=\"40\"/>"));

    ASSERT_EQ(MergeList("10,40", "Action=mergeExist&destTicketId=10"), "");
    EXPECT_EQ(Column(40, "IsDeleted"), 1);
    EXPECT_EQ(TicketOf("Inbound", 1), 10);
    EXPECT_EQ(Run("MergeID=10,20", true), "") << "no action: nothing happens";
    EXPECT_EQ(TicketCountsMismatch(w->db.Query()), "");
    EXPECT_EQ(Column(20, "IsDeleted"), 0);
}

// What a merge or a move takes from must be live as well: a ticket trashed or merged away, or a
// message in the trash, is refused in words, for the administrator too, and nothing changes.
TEST_P(ChangeTicketPage, NothingIsTakenFromATicketOrMessageThatIsNotLive) {
    AddTicket(22);
    AddTicket(29);
    AddMessage("Inbound", 5, 22, 0, 0);
    w->db.Exec("UPDATE Tickets SET IsDeleted=1,TicketStateID=5 WHERE TicketID=22");
    w->db.Exec("UPDATE InboundMessages SET IsDeleted=1 WHERE InboundMessageID=5");
    // Ticket 30 was merged into another ticket; message 6 of ticket 10 is in the trash alone.
    AddTicket(30);
    w->db.Exec("UPDATE Tickets SET IsDeleted=1 WHERE TicketID=30");
    AddMessage("Inbound", 6, 10, 0, 0);
    w->db.Exec("UPDATE InboundMessages SET IsDeleted=1 WHERE InboundMessageID=6");
    const auto mergeTrashed = [&] { return MergeTrashed(); };
    const auto mergeMergedAway = [&] {
        return MergeList("30,29", "Action=mergeExist&destTicketId=29");
    };
    const auto moveFromTrashed = [&] { return Move(5, "inbound", 29, true); };
    const auto moveTrashedMessage = [&] { return Move(6, "inbound", 29, true); };
    const struct {
        bool admin;
        std::function<std::string()> run;
        const char* refusal;
    } cases[] = {
        {false, mergeTrashed, "771: Ticket 22 is in the trash: restore it first."},
        {true, mergeTrashed, "771: Ticket 22 is in the trash: restore it first."},
        {true, mergeMergedAway,
         "771: Ticket 30 was merged into another ticket: work on the ticket it went into."},
        {false, moveFromTrashed, "771: Ticket 22 is in the trash: restore it first."},
        {true, moveFromTrashed, "771: Ticket 22 is in the trash: restore it first."},
        {true, moveTrashedMessage, "771: Message 6 is in the trash: restore it first."},
    };
    Grant(2, 107, 4);
    for (const auto& c : cases) {
        if (c.admin)
            w->As(1, true, "Admin");
        else
            w->As(2, false, "Dana");
        EXPECT_EQ(c.run(), c.refusal);
        EXPECT_EQ(History(29) + History(22) + History(10), 0);
        EXPECT_EQ(TicketOf("Inbound", 5), 22);
        EXPECT_EQ(TicketOf("Inbound", 6), 10);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE IsDeleted=0"), 3);
        EXPECT_EQ(Column(29, "IsDeleted"), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE LockedBy<>0"), 0);
    }
    // Restored, ticket 22 merges as any other.
    w->db.Exec("UPDATE Tickets SET IsDeleted=0 WHERE TicketID=22");
    w->db.Exec("UPDATE InboundMessages SET IsDeleted=0 WHERE InboundMessageID=5");
    ASSERT_EQ(MergeTrashed(), "");
    EXPECT_EQ(TicketOf("Inbound", 5), 29);
    EXPECT_EQ(History(29, "TicketActionID=18 AND ID1=22"), 1);
}

// Which view the browser opens on the destination: the agent's own views that show it.
TEST_P(ChangeTicketPage, TheViewThatShowsTheDestination) {
    w->Exec({
        // Agent 2: its own box (9), box 8 showing owned tickets (10), box 8 plain (11, type 6).
        "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
        "ShowOwnedItems,ShowClosedItems,TicketBoxViewTypeID) VALUES (9,2,0,3,0,1,2)",
        "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
        "ShowOwnedItems,ShowClosedItems,TicketBoxViewTypeID) VALUES (11,2,8,0,0,0,6)",
        "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
        "ShowOwnedItems,ShowClosedItems,TicketBoxViewTypeID) VALUES (10,2,8,0,1,0,1)",
        // Another agent's view of box 7 showing owned tickets never answers for agent 2.
        "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
        "ShowOwnedItems,ShowClosedItems,TicketBoxViewTypeID) VALUES (12,3,7,0,1,1,1)",
    });
    AddTicket(50, "OwnerID,TicketBoxID", "3,7");
    AddTicket(51, "OwnerID,TicketBoxID", "3,8");
    AddTicket(52, "TicketBoxID", "8");
    AddTicket(53, "TicketBoxID,TicketStateID", "8,1");
    AddTicket(54, "OwnerID,TicketBoxID", "2,7");
    const struct {
        int ticket, current;
        const char* expected;
    } cases[] = {
        {50, 0, "ID=\"9\" TYPE=\"2\""},    // the owner's box
        {51, 10, "ID=\"10\" TYPE=\"1\""},  // the current view wins
        {52, 0, "ID=\"10\" TYPE=\"1\""},   // a type-6 view gives way to a later one
        {53, 0, "ID=\"-8\" TYPE=\"6\""},   // closed: no view of box 8 shows closed tickets
        {54, 0, "ID=\"-7\" TYPE=\"6\""},   // only another agent's view shows it
        {99, 0, "ID=\"0\" TYPE=\"6\""},    // no such ticket
    };
    for (const auto& c : cases) {
        w->Begin("/changeticket.orv", "");
        CChangeTicket page(&w->request);
        page.GenerateViewXML(c.ticket, c.current, true);
        EXPECT_TRUE(Has(std::string("<TicketBoxView ") + c.expected)) << c.ticket << w->Xml();
    }
    w->Begin("/changeticket.orv", "");
    CChangeTicket page(&w->request);
    page.GenerateViewXML(50, 11, false);
    EXPECT_TRUE(Has("<TicketBoxView ID=\"11\" TYPE=\"6\"/>")) << w->Xml();
}

TICKET_TEST_DATABASES(ChangeTicketPage);

TEST(ChangeTicketStylesheet, RendersTheMoveAndTheMergeDialog) {
    const struct {
        const char *golden, *shown, *hidden;
    } cases[] = {
        {"changeticket-move-dialog", "id=\"moveNew\"", "mergeNewest"},
        {"changeticket-merge-dialog", "Ticket 10 — Printer on fire", "moveNew"},
        {"<root><Thread TicketID=\"10\" Count=\"1\"/><DisableNew/></root>", "id=\"copyNew\"",
         "id=\"moveNew\""},
    };
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        std::string doc = c.golden;
        if (doc[0] != '<') {
            std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/tickets/" + doc + ".xml");
            std::stringstream text;
            text << in.rdbuf();
            doc = text.str();
        }
        std::string html;
        const std::string sheet = std::string(ORV_SOURCE_DIR) + "/web/changeticket.orv";
        ASSERT_EQ(translator.Translate(doc, sheet.c_str(), html), 0) << c.golden;
        EXPECT_NE(html.find(c.shown), std::string::npos) << html;
        EXPECT_EQ(html.find(c.hidden), std::string::npos) << html;
    }
}

}  // namespace
