// The domain ticket with a connection and an acting agent only: who may read and change it, what
// a change writes, the edit lock between agents, and merging.
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "domain/Ticket.h"
#include "domain/TicketNote.h"
#include "tests/domain/DomainWorld.h"

namespace {

using domain::CTicket;

class DomainTicket : public DomainTest {};

TEST_P(DomainTicket, ReadingFollowsTheBoxCategoryAndOwnerRights) {
    struct Case {
        const char* what;
        bool admin;
        std::vector<std::pair<int, int>> grants;  // Dana's levels on objects
        bool ownCategory;                         // category 1 is one of Dana's
        int owner;                                // of the ticket
        bool edit;                                // RequireEdit instead of Query
        std::string expected;                     // the level answered, or the failure's code
    };
    const Case cases[] = {
        {"view on the box reads", false, {{107, 2}}, true, 0, false, "2"},
        {"no right on the box is refused", false, {}, true, 0, false, "1283"},
        {"view alone does not edit", false, {{107, 2}}, true, 0, true, "1283"},
        {"a category not his is refused", false, {{107, 3}}, false, 0, false, "1283"},
        {"change on the owner edits his ticket", false, {{107, 2}, {103, 3}}, true, 3, true, "3"},
        {"an administrator needs no rights", true, {}, false, 0, true, "4"},
    };
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddTicket(++id);
        Exec("UPDATE Tickets SET OwnerID=" + std::to_string(c.owner) +
             " WHERE TicketID=" + std::to_string(id));
        Exec("DELETE FROM AccessControl");
        Exec("DELETE FROM AgentTicketCategories WHERE AgentID=2");
        if (c.ownCategory)
            Exec("INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (2,1)");
        for (auto [object, level] : c.grants) Grant(2, object, level);
        domain::CAccessLevels::Instance().Clear();

        domain::CActor dana = Actor(2, c.admin);
        CTicket ticket(dana, id);
        std::string outcome;
        try {
            outcome = std::to_string(c.edit ? ticket.RequireEdit(true) : ticket.Query());
        } catch (const CORVException& e) {
            outcome = std::to_string(e.m_code);
        }
        EXPECT_EQ(outcome, c.expected);
    }
}

TEST_P(DomainTicket, AChangeWritesHistoryAndActivityAndReleasesItsLock) {
    Grant(2, 107, 3);
    Grant(2, 2, 3);                                     // Billing follows the default rights
    SetParameter(48, "1");                              // activity log on
    for (int gate : {52, 57}) SetParameter(gate, "1");  // moves and closes
    struct Case {
        const char* what;
        void (*change)(CTicket&);
        int property;  // ID1 of the history row
        int previous;  // ID2
        int activity;  // the activity row written, 0 for none
        const char* column;
        int value;
    };
    const Case cases[] = {
        {"priority", [](CTicket& t) { t.SetPriority(1); }, kPropertyPriority, 3, 0, "PriorityID",
         1},
        {"box", [](CTicket& t) { t.SetTicketBox(8); }, kPropertyBox, 7, kActivityMovedTicket,
         "TicketBoxID", 8},
        {"close", [](CTicket& t) { t.Close(); }, kPropertyState, kTicketOpen, kActivityClosedTicket,
         "TicketStateID", kTicketClosed},
    };
    int id = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddTicket(++id);
        domain::CActor dana = Actor(2);
        CTicket ticket(dana, id);
        c.change(ticket);
        const std::string ticketId = std::to_string(id);
        EXPECT_EQ(
            Count("SELECT " + std::string(c.column) + " FROM Tickets WHERE TicketID=" + ticketId),
            c.value);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID=" + ticketId +
                        " AND TicketActionID=2 AND AgentID=2 AND ID1=" +
                        std::to_string(c.property) + " AND ID2=" + std::to_string(c.previous)),
                  1);
        EXPECT_EQ(
            Count("SELECT COUNT(*) FROM AgentActivityLog WHERE AgentID=2 AND ID1=" + ticketId),
            c.activity ? 1 : 0);
        if (c.activity)
            EXPECT_EQ(Count("SELECT ActivityID FROM AgentActivityLog WHERE ID1=" + ticketId),
                      c.activity);
        EXPECT_EQ(Count("SELECT LockedBy FROM Tickets WHERE TicketID=" + ticketId), 0);
        EXPECT_EQ(ticket.LockCount(), 0);
    }
}

// A change and its history row are one: when the history cannot be written, the ticket, its notes
// and its lock stay as they were.
TEST_P(DomainTicket, AChangeWhoseHistoryFailsLeavesNothingBehind) {
    Grant(2, 107, 3);
    AddTicket(40);
    Exec("DROP TABLE TicketHistory");
    domain::CActor dana = Actor(2);
    CTicket ticket(dana, 40);
    TicketNotesRow note;
    note.AgentID = 2;
    note.Note = "called back";
    EXPECT_ANY_THROW(ticket.SetPriority(1));
    EXPECT_ANY_THROW(ticket.Close());
    EXPECT_ANY_THROW(domain::CTicketNote::Add(dana, ticket, note));
    EXPECT_EQ(Count("SELECT PriorityID FROM Tickets WHERE TicketID=40"), 3);
    EXPECT_EQ(Count("SELECT TicketStateID FROM Tickets WHERE TicketID=40"), kTicketOpen);
    EXPECT_EQ(Count("SELECT LockedBy FROM Tickets WHERE TicketID=40"), 0);
    EXPECT_EQ(ticket.LockCount(), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes"), 0);
}

TEST_P(DomainTicket, ALockHeldByAnotherAgentRefusesTheChange) {
    Grant(2, 107, 3);
    AddTicket(40);
    Exec("UPDATE Tickets SET LockedBy=3 WHERE TicketID=40");
    domain::CActor dana = Actor(2);
    CTicket ticket(dana, 40);
    EXPECT_EQ(Failure([&] { ticket.SetPriority(1); }),
              "1795: Unable to change the priority of ticket (Printer on fire):\n\nError: An agent "
              "[Eli] is currently modifying ticket [Printer on fire]. To prevent potential data "
              "loss, you are being prevented from modifying this ticket until the agent is "
              "finished.");
    EXPECT_EQ(Count("SELECT PriorityID FROM Tickets WHERE TicketID=40"), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID=40"), 0);

    // Once Eli lets go, Dana's lock nests and holds until its outermost release.
    Exec("UPDATE Tickets SET LockedBy=0 WHERE TicketID=40");
    ticket.Lock(true);
    ticket.Lock(true);
    ticket.Unlock(false);
    EXPECT_EQ(Count("SELECT LockedBy FROM Tickets WHERE TicketID=40"), 2);
    ticket.Unlock(false);
    EXPECT_EQ(Count("SELECT LockedBy FROM Tickets WHERE TicketID=40"), 0);
}

TEST_P(DomainTicket, MergingMovesEverythingAndTrashesTheMergedTicket) {
    Grant(2, 107, 3);
    SetParameter(48, "1");
    SetParameter(50, "1");  // deletes and merges
    AddTicket(50);
    AddTicket(51);
    Exec("INSERT INTO InboundMessages (TicketID,IsDeleted) VALUES (50,0)");
    Exec("INSERT INTO TicketNotes (TicketID,AgentID,Note) VALUES (50,2,'n')");
    domain::CActor dana = Actor(2);
    CTicket merged(dana, 50);
    EXPECT_TRUE(merged.Merge(51, true));

    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE TicketID=51"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketID=51"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=50 AND IsDeleted=1 AND "
                    "DeletedBy=2 AND LockedBy=0"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID=51 AND TicketActionID=" +
                    std::to_string(kHistoryMerged) + " AND ID1=50"),
              1);
    EXPECT_EQ(Count("SELECT ActivityID FROM AgentActivityLog WHERE AgentID=2 AND ID1=50"),
              kActivityMergedTicket);
    EXPECT_EQ(merged.Row().IsDeleted, kTicketInTrash);
    EXPECT_EQ(merged.LockCount(), 0);

    // A missing destination changes nothing.
    AddTicket(52);
    CTicket other(dana, 52);
    EXPECT_EQ(Failure([&] { other.Merge(404, true); }), "771: There is no ticket 404.");
    EXPECT_EQ(Count("SELECT IsDeleted FROM Tickets WHERE TicketID=52"), 0);
}

// Every way into a ticket refuses one that cannot receive, naming the reason, for an agent and
// for an administrator alike, and nothing moves: message 700 stays on ticket 70, which keeps its
// place out of the trash and gains no history.
TEST_P(DomainTicket, ADestinationThatCannotReceiveIsRefusedByEveryWayIn) {
    Grant(2, 107, 4);
    AddTicket(70);
    Exec("INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted) VALUES (700,70,0)");
    for (int id : {71, 72, 73, 74}) AddTicket(id);
    Exec("UPDATE Tickets SET IsDeleted=1,TicketStateID=5 WHERE TicketID=71");  // deleted
    Exec("UPDATE Tickets SET IsDeleted=1 WHERE TicketID=72");                  // merged away
    Exec("UPDATE Tickets SET IsDeleted=3,OwnerID=3 WHERE TicketID=73");        // Eli's new one
    Exec("UPDATE Tickets SET IsDeleted=3,OwnerID=2 WHERE TicketID=74");        // Dana's new one
    const struct {
        int destination;
        const char* refusal;
    } cases[] = {
        {404, "There is no ticket 404."},
        {71, "Ticket 71 is in the trash: choose another ticket."},
        {72, "Ticket 72 was merged into another ticket: choose the ticket it went into."},
        {70, "That is ticket 70 itself: choose another ticket."},
        {73, "There is no ticket 73."},
        {74, "Ticket 74 is not saved yet: save it first."},
    };
    const struct {
        const char* name;
        void (*run)(CTicket& source, int destination);
    } ways[] = {
        {"move",
         [](CTicket& t, int d) {
             t.MoveThread({700, true}, d, CTicket::WhenEmptied::Keep);
         }},
        {"copy", [](CTicket& t, int d) { t.CopyMessage(700, true, d); }},
        {"merge", [](CTicket& t, int d) { t.Merge(d, true); }},
    };
    for (bool admin : {false, true})
        for (const auto& c : cases)
            for (const auto& way : ways) {
                SCOPED_TRACE(std::string(way.name) +
                             (admin ? " by the administrator into " : " into ") +
                             std::to_string(c.destination));
                domain::CActor dana = Actor(2, admin);
                CTicket source(dana, 70);
                EXPECT_EQ(Failure([&] { way.run(source, c.destination); }),
                          std::string("771: ") + c.refusal);
                EXPECT_EQ(Count("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=700"),
                          70);
                EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages"), 1);
                EXPECT_EQ(Count("SELECT IsDeleted FROM Tickets WHERE TicketID=70"), kTicketLive);
                EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory"), 0);
            }

    // The new-ticket page fills Dana's own new ticket before it saves it.
    domain::CActor dana = Actor(2);
    CTicket source(dana, 70);
    source.MoveThread({700, true}, 74, CTicket::WhenEmptied::Keep, CTicket::Receiver::OwnNewTicket);
    EXPECT_EQ(Count("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=700"), 74);
}

// The ticket things are taken from, and the message taken, must be live too, for every way and
// every agent: a trashed or merged-away ticket, another's new ticket, a trashed message, or one
// that has left the ticket, is refused in words and nothing changes.
TEST_P(DomainTicket, ASourceThatIsNotLiveIsRefusedByEveryWayOut) {
    Grant(2, 107, 4);
    AddTicket(90);  // the destination
    for (int id : {91, 92, 93, 94, 95}) AddTicket(id);
    Exec("UPDATE Tickets SET IsDeleted=1,TicketStateID=5 WHERE TicketID=91");  // deleted
    Exec("UPDATE Tickets SET IsDeleted=1 WHERE TicketID=92");                  // merged away
    Exec("UPDATE Tickets SET IsDeleted=3,OwnerID=3 WHERE TicketID=93");        // Eli's new one
    // Each source holds message 9xx; ticket 94 holds a trashed one and a live one, 95 holds a
    // message that has since moved to ticket 94.
    for (int id : {91, 92, 93, 94})
        Exec("INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted) VALUES (" +
             std::to_string(id * 10) + "," + std::to_string(id) + "," +
             (id == 91 || id == 92 ? "1" : "0") + ")");
    Exec("INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted) VALUES (941,94,1)");
    const struct {
        int source, message;
        const char* refusal;
    } cases[] = {
        {91, 910, "Ticket 91 is in the trash: restore it first."},
        {92, 920, "Ticket 92 was merged into another ticket: work on the ticket it went into."},
        {93, 930, "There is no ticket 93."},
        {94, 941, "Message 941 is in the trash: restore it first."},
        {95, 940, "Message 940 is no longer in ticket 95: open the ticket it is in."},
        {94, 999, "The source message no longer exists"},
    };
    const struct {
        const char* name;
        bool message;  // whether the way names a message
        void (*run)(CTicket& source, int message);
    } ways[] = {
        {"move", true,
         [](CTicket& t, int m) {
             t.MoveThread({m, true}, 90, CTicket::WhenEmptied::Trash);
         }},
        {"copy", true, [](CTicket& t, int m) { t.CopyMessage(m, true, 90); }},
        {"merge", false, [](CTicket& t, int) { t.Merge(90, true); }},
    };
    const auto snapshot = [&] {
        return Count("SELECT COUNT(*) FROM InboundMessages WHERE TicketID=90") * 1000 +
               Count("SELECT COUNT(*) FROM TicketHistory") * 100 +
               Count("SELECT COUNT(*) FROM Tickets WHERE IsDeleted=0") * 10 +
               Count("SELECT COUNT(*) FROM InboundMessages");
    };
    const int before = snapshot();
    for (bool admin : {false, true})
        for (const auto& c : cases)
            for (const auto& way : ways) {
                // A merge names no message: only the tickets' own refusals concern it.
                if (!way.message && (c.source == 94 || c.source == 95)) continue;
                SCOPED_TRACE(std::string(way.name) + (admin ? " by the administrator" : "") +
                             " from " + std::to_string(c.source) + ", message " +
                             std::to_string(c.message));
                domain::CActor dana = Actor(2, admin);
                CTicket source(dana, c.source);
                const std::string failure = Failure([&] { way.run(source, c.message); });
                EXPECT_NE(failure.find(c.refusal), std::string::npos) << failure;
                EXPECT_EQ(failure.substr(0, 5), "771: ");
                EXPECT_EQ(snapshot(), before);
                EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE LockedBy<>0"), 0);
            }
}

// A move of a ticket's last messages takes the ticket to the trash in the same transaction only
// when asked to; asked to ask, it changes nothing and says so.
TEST_P(DomainTicket, AMoveThatEmptiesItsTicketTrashesItOnlyWhenTold) {
    AddTicket(96);
    AddTicket(97);
    Exec("INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted) VALUES (960,96,0)");
    domain::CActor admin = Actor(1, true);
    const struct {
        CTicket::WhenEmptied emptied;
        CTicket::MoveOutcome outcome;
        int messageTicket, sourceDeleted;
    } cases[] = {
        {CTicket::WhenEmptied::Ask, CTicket::MoveOutcome::WouldEmpty, 96, kTicketLive},
        {CTicket::WhenEmptied::Keep, CTicket::MoveOutcome::Moved, 97, kTicketLive},
        {CTicket::WhenEmptied::Trash, CTicket::MoveOutcome::MovedAndTrashed, 97, kTicketInTrash},
    };
    for (const auto& c : cases) {
        Exec("UPDATE InboundMessages SET TicketID=96 WHERE InboundMessageID=960");
        Exec("UPDATE Tickets SET IsDeleted=0,TicketStateID=2 WHERE TicketID=96");
        CTicket source(admin, 96);
        EXPECT_EQ(source.MoveThread({960, true}, 97, c.emptied), c.outcome);
        EXPECT_EQ(Count("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=960"),
                  c.messageTicket);
        EXPECT_EQ(Count("SELECT IsDeleted FROM Tickets WHERE TicketID=96"), c.sourceDeleted);
        EXPECT_EQ(Count("SELECT LockedBy FROM Tickets WHERE TicketID=96"), 0);
        EXPECT_EQ(source.LockCount(), 0);
    }
}

// The check runs inside the move's transaction, on the destination's row: a purge of the
// destination that commits while the move waits for it is seen, and nothing moves.
TEST_P(DomainTicket, ADestinationPurgedWhileTheMoveWaitsIsRefused) {
    AddTicket(80);
    AddTicket(81);
    Exec("INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted) VALUES (800,80,0)");
    const std::unique_ptr<CODBCConn> other = db->NewConnection();
    CODBCQuery query(other.get());
    CDbTransaction purge(query);
    query.Initialize(1, 0);
    query.Execute("DELETE FROM Tickets WHERE TicketID=81");

    std::string outcome = "not run";
    std::thread move([&] {
        domain::CActor dana = Actor(2);
        CTicket source(dana, 80);
        try {
            outcome = Failure([&] {
                source.MoveThread({800, true}, 81, CTicket::WhenEmptied::Keep);
            });
        } catch (const ODBCError_t& e) {
            outcome = std::string("ODBC: ") + e.m_message;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    purge.Commit();
    move.join();
    EXPECT_EQ(outcome, "771: There is no ticket 81.");
    EXPECT_EQ(Count("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=800"), 80);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory"), 0);
}

TEST_P(DomainTicket, RestoringUndoesADeleteAndNeedsTheDeleteLevel) {
    SetParameter(48, "1");
    SetParameter(55, "1");  // restores
    AddTicket(60);
    Exec("INSERT INTO InboundMessages (TicketID,IsDeleted) VALUES (60,0)");
    domain::CActor admin = Actor(1, true);
    CTicket(admin, 60).Delete(true);
    ASSERT_EQ(Count("SELECT IsDeleted FROM Tickets WHERE TicketID=60"), kTicketInTrash);

    Grant(2, 107, 3);
    domain::CActor dana = Actor(2);
    CTicket ticket(dana, 60);
    EXPECT_EQ(Failure([&] { ticket.Restore(); }).substr(0, 5), "1283:");
    EXPECT_EQ(Count("SELECT IsDeleted FROM Tickets WHERE TicketID=60"), kTicketInTrash);

    Grant(2, 107, 4);
    EXPECT_TRUE(ticket.Restore());
    EXPECT_EQ(Count("SELECT IsDeleted FROM Tickets WHERE TicketID=60"), kTicketLive);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE TicketID=60 AND IsDeleted=0"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID=60 AND AgentID=2 AND "
                    "TicketActionID=" +
                    std::to_string(kHistoryRestored)),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentActivityLog WHERE AgentID=2 AND ActivityID=" +
                    std::to_string(kActivityRestoredTicket)),
              1);
    // A live ticket has nothing to bring back.
    EXPECT_FALSE(ticket.Restore());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID=60 AND TicketActionID=" +
                    std::to_string(kHistoryRestored)),
              1);
}

DOMAIN_TEST_DATABASES(DomainTicket);

}  // namespace
