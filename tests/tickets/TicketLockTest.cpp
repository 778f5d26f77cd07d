// The ticket edit lock between agents: conflicts, re-claiming, nesting, the composer's kept lock,
// unsaved messages that hold a ticket, and the forced release.
#include "tests/tickets/TicketWorld.h"

namespace {

// Checks who holds ticket 10 by comparing two things: LockedBy in the row, which all agents see,
// and LockCount, which belongs to one CTicket object. Scopes matter here, since the end of an
// object normally releases its lock. Agent 2 acts unless As says otherwise.
class TicketLock : public TicketTest {
protected:
    void SetUp() override {
        TicketTest::SetUp();
        // A skip or failure in the base SetUp only returns from that function, so without this
        // check the code would go on with a world that may not exist.
        if (IsSkipped() || HasFailure()) return;
        AddTicket(10);
        // Both agents get the same level on the box, so a refusal comes from the lock and not from
        // rights.
        Grant(2, 107, 3);
        Grant(3, 107, 3);
    }
    int LockedBy() { return Column(10, "LockedBy"); }
};

TEST_P(TicketLock, SecondAgentIsRefusedWhileTheFirstHoldsIt) {
    {
        domain::CTicket mine(Agent(), 10);
        mine.Lock(true);
        EXPECT_EQ(mine.LockCount(), 1);
        EXPECT_EQ(LockedBy(), 2);

        As(3, false, "Eli");
        domain::CTicket theirs(Agent(), 10);
        EXPECT_EQ(Failure([&] { theirs.Lock(true); }),
                  "1795: An agent [Dana] is currently modifying ticket [Printer on fire]. To "
                  "prevent potential data loss, you are being prevented from modifying this ticket "
                  "until the agent is finished.");
        EXPECT_EQ(theirs.LockCount(), 0);
        // Inside an operation the conflict keeps its code under the operation's text.
        EXPECT_EQ(Failure([&] { theirs.SetPriority(1); }).substr(0, 58),
                  "1795: Unable to change the priority of ticket (Printer on ");
        // Nor does the other agent's release or its destructor free it.
        theirs.Unlock(true);
        EXPECT_EQ(LockedBy(), 2);
        // Both tickets act for the request's current agent, so Dana must be back before the scope
        // ends or the destructor of "mine" would not run as the holder.
        As(2, false, "Dana");
    }
    EXPECT_EQ(LockedBy(), 0) << "the holder's destructor released it";

    // A holder the cache does not know is named "Unknown".
    w->db.Exec("UPDATE Tickets SET LockedBy=88 WHERE TicketID=10");
    domain::CTicket ticket(Agent(), 10);
    EXPECT_NE(Failure([&] { ticket.Lock(false); }).find("An agent [Unknown]"), std::string::npos);
    // A row that vanished.
    domain::CTicket gone(Agent(), 404);
    EXPECT_EQ(Failure([&] { gone.Lock(false); }), "771: The ticket no longer exists");
}

TEST_P(TicketLock, SameAgentReclaimsItsLockWithAFreshTime) {
    // The old time makes the renewal visible: LockedTime must end up later than 2021.
    w->db.Exec("UPDATE Tickets SET LockedBy=2,LockedTime='2020-01-01 00:00:00' WHERE TicketID=10");
    domain::CTicket ticket(Agent(), 10);
    ticket.Lock(false);
    EXPECT_EQ(ticket.LockCount(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=10 AND LockedTime > "
                    "'2021-01-01 00:00:00'"),
              1);
}

TEST_P(TicketLock, NestedLocksAreFreedByTheOutermostRelease) {
    domain::CTicket ticket(Agent(), 10);
    ticket.Lock(true);
    ticket.Lock(true);
    // The count goes 1, 2, 1, 0, and the row is freed only at 0.
    ticket.Unlock(false);
    EXPECT_EQ(ticket.LockCount(), 1);
    EXPECT_EQ(LockedBy(), 2);
    ticket.Unlock(false);
    EXPECT_EQ(ticket.LockCount(), 0);
    EXPECT_EQ(LockedBy(), 0);
}

TEST_P(TicketLock, KeptLockOutlivesOperationsAndTheObject) {
    {
        domain::CTicket composer(Agent(), 10);
        composer.SetKeepLock(true);
        composer.Lock(true);
        // The operation ends with a release of its own, which must not free the kept lock.
        composer.SetPriority(1);
        EXPECT_EQ(LockedBy(), 2);
    }
    EXPECT_EQ(LockedBy(), 2) << "kept across the end of the object";
    domain::CTicket later(Agent(), 10);
    // This object never locked anything, yet it can free the lock because the same agent holds it;
    // for another agent the same call changes nothing.
    later.Unlock(true);
    EXPECT_EQ(LockedBy(), 0);
}

TEST_P(TicketLock, UnsavedMessageHoldsTheTicketUntilForced) {
    w->db.Exec("INSERT INTO OutboundMessages (TicketID,IsDeleted) VALUES (10,3)");
    {
        domain::CTicket ticket(Agent(), 10);
        ticket.SetPriority(5);
        EXPECT_EQ(LockedBy(), 2) << "the operation's release leaves it";
        ticket.Unlock(true);
        EXPECT_EQ(LockedBy(), 2);
        EXPECT_EQ(ticket.LockCount(), 1);
    }
    EXPECT_EQ(LockedBy(), 2) << "and so does the destructor";
    // Despite the name it still acts for agent 2, who is no administrator.
    domain::CTicket admin(Agent(), 10);
    EXPECT_EQ(admin.ForceUnlock(), 0);
    EXPECT_EQ(LockedBy(), 0);
    // A missing ticket is reported by the return value 1 and not by an exception; 0 means
    // released.
    EXPECT_EQ(domain::CTicket(Agent(), 404).ForceUnlock(), 1);
}

TICKET_TEST_DATABASES(TicketLock);

}  // namespace
