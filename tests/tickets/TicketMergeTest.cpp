// Merging, deleting and inserting tickets: what moves or goes with a ticket, and that a failure
// inside the transaction leaves everything as it was.
#include "tests/tickets/TicketWorld.h"

namespace {

// Checks what CTicket's Merge, Delete and Insert leave behind in the database. A test adds rows by
// direct SQL, picks the acting agent, calls the operation on a CTicket and then counts rows in the
// affected tables. Where it matters, the in-memory row and lock count are compared too, since they
// have to agree with the stored ticket. Refused operations are checked by their "code: text"
// message and by the rows they must leave untouched.
class TicketWhole : public TicketTest {
protected:
    // Ticket 1 with one of everything that belongs to a ticket; ticket 2 already knows contact 7
    // and has a value for field 1.
    void AddTicketsToMerge() {
        AddTicket(1);
        AddTicket(2, "Subject", "'Destination'");
        // The overlaps matter: contact 7 and field 1 exist on both tickets, while contact 8 and
        // field 2 exist on ticket 1 alone. A merge therefore meets both a row that would collide
        // and a row that can simply move.
        for (const char* sql : {
                 "INSERT INTO InboundMessages (TicketID,IsDeleted) VALUES (1,0)",
                 "INSERT INTO OutboundMessages (TicketID,IsDeleted) VALUES (1,1)",
                 "INSERT INTO TicketNotes (TicketID,AgentID,Note) VALUES (1,2,'note')",
                 "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (1,7)",
                 "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (1,8)",
                 "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (2,7)",
                 "INSERT INTO TicketHistory (TicketID,AgentID,TicketActionID,ID1,ID2) VALUES "
                 "(1,0,1,0,0)",
                 "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES "
                 "(1,1,'old')",
                 "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES "
                 "(1,2,'kept')",
                 "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES "
                 "(2,1,'mine')",
                 "INSERT INTO AlertMsgs (AlertEventID,TicketID,AgentID) VALUES (10,1,2)",
                 // A report alert: its TicketID is a stored report result.
                 "INSERT INTO AlertMsgs (AlertEventID,TicketID,AgentID) VALUES (11,1,2)",
             })
            w->db.Exec(sql);
    }
    int On(const char* table, int ticket) {
        return Count(std::string("SELECT COUNT(*) FROM ") + table +
                     " WHERE TicketID=" + std::to_string(ticket));
    }
};

TEST_P(TicketWhole, MergeMovesEverythingAndLeavesOneDeletionRow) {
    AddTicketsToMerge();
    As(1, true, "Administrator");
    // The activity row with ActivityID 24 expected below is written under two switches: parameter
    // 48, the master, and 50, which merging shares with deleting.
    SetParameter(48, "1");
    SetParameter(50, "1");
    domain::CTicket ticket(Agent(), 1);
    // Both refusals must leave ticket 1 unmerged, because the same object is merged successfully
    // right after them.
    EXPECT_EQ(Failure([&] { ticket.Merge(0, true); }), "771: Destination TicketID not defined!");
    EXPECT_EQ(Failure([&] { ticket.Merge(9, true); }), "771: There is no ticket 9.");

    EXPECT_TRUE(ticket.Merge(2, true));
    for (const char* table : {"InboundMessages", "OutboundMessages", "TicketNotes",
                              "TicketContacts", "TicketFieldsTicket"})
        EXPECT_EQ(On(table, 1), 0) << table;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AlertMsgs WHERE TicketID=2 AND AlertEventID=10"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AlertMsgs WHERE TicketID=1 AND AlertEventID=11"), 1);
    // Three rows, (1,7), (1,8) and (2,7), become two. Moving (1,7) unchanged would list contact 7
    // twice on ticket 2.
    EXPECT_EQ(On("TicketContacts", 2), 2) << "contact 7 once, contact 8 moved";
    // On a collision the destination's value wins: field 1 stays 'mine' and 'old' is dropped,
    // while field 2 had no value on ticket 2 and arrives as 'kept'.
    EXPECT_EQ(
        Count("SELECT COUNT(*) FROM TicketFieldsTicket WHERE TicketID=2 AND ((TicketFieldID=1 "
              "AND DataValue='mine') OR (TicketFieldID=2 AND DataValue='kept'))"),
        2);
    // Ticket 1's original history row has moved to ticket 2, so the single row left here is the
    // one the merge wrote for the deletion.
    EXPECT_EQ(History(1), 1);
    EXPECT_EQ(History(1, "TicketActionID=7 AND AgentID=1 AND TicketStateID=2"), 1);
    EXPECT_EQ(History(2, "TicketActionID=1"), 1) << "the merged ticket's history came along";
    EXPECT_EQ(History(2, "TicketActionID=18 AND ID1=1"), 1);
    // A merged ticket keeps state 2, unlike one passed to Delete, which ends in state 5.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=1 AND IsDeleted=1 AND "
                    "TicketStateID=2 AND LockedBy=0 AND DeletedBy=1 AND DeletedTime IS NOT NULL"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentActivityLog WHERE ActivityID=24 AND ID1=1"), 1);
    EXPECT_EQ(ticket.Row().IsDeleted, 1);
    EXPECT_EQ(ticket.LockCount(), 0);
}

TEST_P(TicketWhole, MergeOfALockedTicketRollsBack) {
    AddTicketsToMerge();
    // Eli holds the lock while agent 1 merges, so even an administrator is stopped by another
    // agent's lock.
    w->db.Exec("UPDATE Tickets SET LockedBy=3 WHERE TicketID=1");
    As(1, true, "Administrator");
    domain::CTicket ticket(Agent(), 1);
    const std::string failure = Failure([&] { ticket.Merge(2, true); });
    // rfind with position 0 tests for a prefix, so the rest of the message may vary.
    EXPECT_EQ(failure.rfind("1795: Unable to merge ticket (1):\n\nError: An agent [Eli]", 0), 0u)
        << failure;
    EXPECT_EQ(On("InboundMessages", 1), 1);
    EXPECT_EQ(On("TicketContacts", 1), 2);
    // Zero rows rules out both the moved history and the merge's own entry with action 18.
    EXPECT_EQ(History(2), 0);
    EXPECT_EQ(Column(1, "IsDeleted"), 0);
}

TEST_P(TicketWhole, DeleteTrashesTheTicketAndStopsItsMail) {
    AddTicket(5);
    w->db.Exec("INSERT INTO InboundMessages (TicketID,IsDeleted) VALUES (5,0)");
    w->db.Exec("INSERT INTO OutboundMessages (TicketID,IsDeleted) VALUES (5,3)");
    const int message = Count("SELECT MAX(OutboundMessageID) FROM OutboundMessages");
    const std::string id = std::to_string(message);
    w->db.Exec(
        ("INSERT INTO OutboundMessageQueue (OutboundMessageID) VALUES (" + id + ")").c_str());
    w->db.Exec(
        ("INSERT INTO Approvals (ApprovalObjectTypeID,ActualID) VALUES (1," + id + ")").c_str());
    // Level 3 on box 7 allows changing but not deleting, so Delete(true) is refused and
    // Delete(false), which skips the rights check, goes through with the same grant.
    Grant(2, 107, 3);

    domain::CTicket ticket(Agent(), 5);
    EXPECT_EQ(Failure([&] { ticket.Delete(true); }).substr(0, 44),
              "1283: Unable to delete ticket (Printer on fi");
    EXPECT_EQ(Column(5, "IsDeleted"), 0);
    EXPECT_EQ(Column(5, "LockedBy"), 0) << "the rights check comes before the lock";

    ticket.Delete(false);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=5 AND IsDeleted=1 AND "
                    "TicketStateID=5 AND LockedBy=0 AND DeletedBy=2"),
              1);
    // The outbound message started with IsDeleted 3 and must also end as 1, like the inbound one
    // that started at 0.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE IsDeleted=1 AND DeletedBy=2"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE IsDeleted=1"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageQueue"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Approvals"), 0);
    // History records state 2, the state before the deletion, although the ticket row itself now
    // says 5.
    EXPECT_EQ(History(5, "TicketActionID=7 AND TicketStateID=2"), 1);
}

TEST_P(TicketWhole, InsertMakesAnUnsavedTicketHeldByTheAgent) {
    AddTicket(3);
    domain::CTicket ticket(Agent(), 0);
    const int id = ticket.Insert();
    // Ticket 3 was inserted with an explicit id, so the generated id must lie above it.
    EXPECT_GT(id, 3);
    EXPECT_EQ(ticket.Id(), id);
    EXPECT_EQ(ticket.LockCount(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=" + std::to_string(id) +
                    " AND IsDeleted=3 AND OwnerID=2 AND LockedBy=2 AND TicketCategoryID=1 AND "
                    "TicketStateID=2 AND TicketBoxID=1 AND PriorityID=3 AND DeletedTime IS NULL"),
              1);
    EXPECT_EQ(History(id), 0);
}

TICKET_TEST_DATABASES(TicketWhole);

}  // namespace
