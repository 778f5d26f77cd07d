// Property and state changes of a ticket: no-op on an unchanged value, the rights rules of moving
// and reassigning, open minutes over the state changes, and escalation to agents and groups.
#include "foundation/Registry.h"
#include "tests/tickets/TicketWorld.h"

namespace {

// Runs the state-changing calls of domain::CTicket against a real database and judges them by what
// is left in it. A test writes its row with AddTicket, gives rights through Grant or As, builds a
// ticket on Agent() and then reads Tickets, TicketHistory, AgentActivityLog and the alerts back.
// Refusals are compared as the "code: text" that Failure returns. Unless a test calls As, the
// acting agent is 2, Dana, without administrator rights.
class TicketChanges : public TicketTest {};

TEST_P(TicketChanges, UnchangedValuesWriteNothingAndTakeNoLock) {
    // These are the very values requested below, so each of those setters meets its own stored
    // value.
    AddTicket(20, "OwnerID,PriorityID,TicketCategoryID,TicketBoxID", "3,5,1,7");
    // Another agent's lock would make any real change fail.
    w->db.Exec("UPDATE Tickets SET LockedBy=3 WHERE TicketID=20");
    domain::CTicket ticket(Agent(), 20);
    EXPECT_EQ(Failure([&] {
                  ticket.SetPriority(5);
                  ticket.SetTicketCategory(1);
                  ticket.SetTicketBox(7);
                  ticket.Reassign(3);
                  // The stored state is the default 2, yet 5 and 6 must pass without a write too:
                  // neither counts as a change of state.
                  ticket.SetState(5);
                  ticket.SetState(6);
              }),
              "");
    EXPECT_EQ(History(20), 0);
    EXPECT_EQ(ticket.LockCount(), 0);
    EXPECT_EQ(ticket.Row().PriorityID, 5) << "the row takes the stored value";
}

TEST_P(TicketChanges, PriorityAndCategoryChangesWriteHistoryWithThePreviousValue) {
    AddTicket(21);
    Grant(2, 107, 3);
    w->Exec(
        {"INSERT INTO TicketCategories (TicketCategoryID,Description,ObjectID,BuiltIn) VALUES "
         "(4,'Hardware',0,0)"});
    domain::CTicket ticket(Agent(), 21);
    ticket.SetPriority(1);
    EXPECT_EQ(Column(21, "PriorityID"), 1);
    // ID1 tells which property changed (4 priority, 5 category, 1 box, 2 owner, 3 state) and ID2
    // holds its previous value. Here priority goes from the default 3 to 1, so ID2=3 and
    // PriorityID=1.
    EXPECT_EQ(History(21,
                      "TicketActionID=2 AND ID1=4 AND ID2=3 AND PriorityID=1 AND "
                      "TicketBoxID=7 AND AgentID=2"),
              1);
    EXPECT_EQ(Column(21, "LockedBy"), 0);

    // Categories need change rights on both categories.
    EXPECT_EQ(Failure([&] { ticket.SetTicketCategory(4); }).substr(0, 5), "1283:");
    // As refreshes the pages made earlier, so the ticket that was just refused now acts for the
    // administrator.
    As(1, true, "Administrator");
    ticket.SetTicketCategory(4);
    EXPECT_EQ(History(21, "ID1=5 AND ID2=1 AND TicketCategoryID=4"), 1);
    // A missing row names the ticket by id.
    domain::CTicket gone(Agent(), 404);
    // Constructing a ticket on a missing row does not throw; the failure comes from the first
    // operation, whose text is put before the cause.
    EXPECT_EQ(Failure([&] { gone.SetPriority(1); }),
              "771: Unable to change the priority of ticket (404):\n\nError: Unable to query "
              "ticket (404)");
}

TEST_P(TicketChanges, MoveNeedsNoMoreRightsOnTheDestinationThanOnTheSource) {
    w->Exec(
        {"INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
         "VALUES (109,9,2,0,0)",
         "INSERT INTO TicketBoxes (TicketBoxID,Name,Description,ObjectID,OwnerID) VALUES "
         "(9,'Returns','',109,0)"});
    // Rights of agent 2 on object 107 (box 7, the source) and 109 (box 9, the destination); a "to"
    // of 0 writes no row at all. Going from 4 to 3 succeeds, while 3 to 4 is refused although the
    // destination right is the higher one.
    struct Case {
        int from, to;
        const char* result;  // prefix of the failure, "" for success
    } cases[] = {
        {3, 3, ""},
        {4, 3, ""},
        {3, 4,
         "771: Unable to move ticket (22):\n\nError: Insufficient rights to the source or "
         "destination TicketBox!"},
        {3, 0, "1283:"},
        {2, 1, "1283:"},
    };
    // Tests that read AgentActivityLog set 48 and one more parameter for each activity they look
    // for: 52 goes with activity 5 here, and further down 53 with 6, 56 with 9 and 57 with 10.
    SetParameter(48, "1");
    SetParameter(52, "1");
    for (const Case& c : cases) {
        // Ticket 22 is inserted anew for each case, and the counts below expect one row at most,
        // so the rows of the case before must go.
        for (const char* table : {"Tickets", "AccessControl", "TicketHistory", "AgentActivityLog"})
            w->db.Exec((std::string("DELETE FROM ") + table).c_str());
        AddTicket(22);
        // Grant also clears CAccessLevels, which the direct DELETE above does not do.
        Grant(2, 107, c.from);
        if (c.to) Grant(2, 109, c.to);
        domain::CTicket ticket(Agent(), 22);
        const std::string failure = Failure([&] { ticket.SetTicketBox(9); });
        // Only as many characters as the expected prefix has are compared, so "1283:" pins the
        // code and leaves its text free.
        EXPECT_EQ(failure.substr(0, std::string(c.result).size()), c.result)
            << c.from << " -> " << c.to << ": " << failure;
        // Doubles as the expected row count: a refused move must leave box 7 and write neither
        // history nor activity.
        const int moved = *c.result ? 0 : 1;
        EXPECT_EQ(Column(22, "TicketBoxID"), moved ? 9 : 7);
        EXPECT_EQ(History(22, "ID1=1 AND ID2=7 AND TicketBoxID=9"), moved);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentActivityLog WHERE ActivityID=5 AND ID1=22 AND "
                        "ID2=7 AND ID3=9"),
                  moved);
    }
}

TEST_P(TicketChanges, ReassignChecksTheNewOwnerAndAlertsIt) {
    AddTicket(23, "FolderID", "6");
    Grant(2, 107, 3);
    w->Exec(
        {"INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID) VALUES "
         "(14,1,3,0,0)"});
    // Category 1 is on the default rights: rows on the categories' default object count.
    const int categoryObject = 6;
    Grant(2, categoryObject, 3);
    // onEli is agent 2's level on object 103, eliOnCategory agent 3's level on the category
    // object. Level 1 on the category stops the first case. The last two differ only in
    // RequireAgentEdit: with 1, level 1 on object 103 is refused, with 0 it is enough. The
    // successful case must stay last, because once agent 3 owns the ticket a further Reassign(3)
    // changes nothing.
    struct Case {
        DWORD requireAgentEdit;
        int onEli, eliOnCategory;
        const char* result;
    } cases[] = {
        {0, 1, 1,
         "771: Unable to reassign ticket (23):\n\nError: The Agent you are assigning "
         "this ticket to does not have Edit rights to the Ticket Category!"},
        {1, 1, 2, "1283:"},
        {0, 1, 2, ""},
    };
    for (const Case& c : cases) {
        // Removes only what the loop grants; agent 2 keeps the rights on box and category given
        // before it.
        w->db.Exec(("DELETE FROM AccessControl WHERE ObjectID=103 OR (AgentID=3 AND ObjectID=" +
                    std::to_string(categoryObject) + ")")
                       .c_str());
        Grant(2, 103, c.onEli);
        Grant(3, categoryObject, c.eliOnCategory);
        RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "RequireAgentEdit", c.requireAgentEdit);
        domain::CTicket ticket(Agent(), 23);
        const std::string failure = Failure([&] { ticket.Reassign(3); });
        EXPECT_EQ(failure.substr(0, std::string(c.result).size()), c.result) << failure;
    }
    EXPECT_EQ(Column(23, "OwnerID"), 3);
    EXPECT_EQ(Column(23, "FolderID"), 0) << "the previous owner's folder does not follow";
    EXPECT_EQ(History(23, "ID1=2 AND ID2=0 AND OwnerID=3"), 1);
    // One alert after three attempts: the refused ones raise none. ASSERT stops the test before
    // alerts[0] is read from an empty list.
    ASSERT_EQ(w->engine->alerts.size(), 1u);
    EXPECT_EQ(w->engine->alerts[0].text,
              "Ticket 23 has been assigned to you by Agent Dana|||A Ticket has been assigned to "
              "you by Agent Dana.\n\nTicket #23 Printer on fire\r\n");

    // Taking a ticket oneself raises no alert.
    w->db.Exec("UPDATE Tickets SET OwnerID=0 WHERE TicketID=23");
    // The owner was reset directly in the table, as Reassign(3) would otherwise meet an unchanged
    // value and the alert count would prove nothing.
    Grant(3, 107, 3);
    Grant(3, categoryObject, 3);
    As(3, false, "Eli");
    domain::CTicket ticket(Agent(), 23);
    ticket.Reassign(3);
    EXPECT_EQ(Column(23, "OwnerID"), 3);
    EXPECT_EQ(w->engine->alerts.size(), 1u);
}

// Half a minute rounds up: 29 seconds give 0 and 30 give 1, 89 give 1 and 90 give 2. A negative
// period of 5 seconds counts as 0.
TEST_P(TicketChanges, OpenMinutesRoundToTheNearestMinute) {
    struct Case {
        long long seconds;
        int minutes;
    } cases[] = {{0, 0}, {29, 0}, {30, 1}, {89, 1}, {90, 2}, {-5, 0}};
    for (const Case& c : cases) EXPECT_EQ(domain::CTicket::OpenPeriodMinutes(c.seconds), c.minutes);
}

// Each ticket starts with 5 minutes and an open period begun 10 minutes ago.
TEST_P(TicketChanges, StateChangesCountOnlyTimeSpentOpen) {
    // Leaving state 2, 4 or 6 adds the 10 running minutes to the stored 5, giving 15, if the new
    // state is not an open one. Leaving 1, 3 or 7 adds nothing. Entering 2 from 1 or 3 starts a
    // new period, but 4 -> 2 stays open: the minutes remain 5 and the old period runs on.
    struct Case {
        int from, to;
        int minutes;
        bool newPeriod;  // OpenTimestamp renewed
    } cases[] = {
        {2, 1, 15, false}, {4, 1, 15, false}, {3, 1, 5, false}, {7, 1, 5, false},
        {2, 3, 15, false}, {1, 3, 5, false},  {3, 7, 5, false}, {6, 7, 15, false},
        {1, 2, 5, true},   {3, 2, 5, true},   {4, 2, 5, false},
    };
    As(1, true, "Administrator");
    SetParameter(48, "1");
    SetParameter(56, "1");
    SetParameter(57, "1");
    // Taken once for all cases; since minutes are rounded, up to 29 seconds of running time still
    // count as 10 minutes.
    const std::string started = SecondsAgo(600);
    for (const Case& c : cases) {
        w->db.Exec("DELETE FROM Tickets");
        AddTicket(30, "TicketStateID,OpenMins,OpenTimestamp,AgeAlerted",
                  std::to_string(c.from) + ",5," + started + ",1");
        w->db.Exec("INSERT INTO AgeAlertsSent (AgeAlertID,TicketID) VALUES (1,30)");
        domain::CTicket ticket(Agent(), 30);
        ticket.SetState(c.to);
        const std::string what = std::to_string(c.from) + " -> " + std::to_string(c.to);
        EXPECT_EQ(Column(30, "TicketStateID"), c.to) << what;
        EXPECT_EQ(Column(30, "OpenMins"), c.minutes) << what;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE OpenTimestamp > " + SecondsAgo(60)),
                  c.newPeriod ? 1 : 0)
            << what;
        // History is not emptied between cases, so the count of 1 relies on each from/to pair
        // being listed once.
        EXPECT_EQ(History(30, "TicketActionID=2 AND ID1=3 AND ID2=" + std::to_string(c.from) +
                                  " AND TicketStateID=" + std::to_string(c.to)),
                  1)
            << what;
        // Closing alone resets the age alerts; every other change must keep the flag and the sent
        // row.
        const bool closed = c.to == 1;
        EXPECT_EQ(Column(30, "AgeAlerted"), closed ? 0 : 1) << what;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AgeAlertsSent WHERE TicketID=30"), closed ? 0 : 1);
        // Cases that do not close leave their row behind, and the next round inserts the same pair
        // again.
        w->db.Exec("DELETE FROM AgeAlertsSent");
    }
    // Open and close write their activity with the previous state.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentActivityLog WHERE ActivityID=10 AND ID2=4"), 1);
    // State 3 is left three times, but only 3 -> 2 opens the ticket; likewise 4 -> 1 is the one
    // close from state 4.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentActivityLog WHERE ActivityID=9 AND ID2=3"), 1);
    domain::CTicket gone(Agent(), 404);
    EXPECT_EQ(Failure([&] { gone.Close(); }),
              "771: Unable to close ticket [404]:\n\nError: Invalid TicketID (404)");
}

TEST_P(TicketChanges, TicklerAndFolderAreWrittenFromTheRow) {
    AddTicket(31);
    Grant(2, 107, 3);
    domain::CTicket ticket(Agent(), 31);
    // SetTickler and SetFolder take no arguments: the caller fills Row() first and the call writes
    // those fields.
    ticket.Row().UseTickler = true;
    ticket.Row().TicklerDateToReopen = TIMESTAMP_STRUCT{2024, 6, 1, 8, 0, 0, 0};
    ticket.SetTickler();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE UseTickler=1 AND TicklerDateToReopen > "
                    "'2024-06-01 07:59:59' AND TicklerDateToReopen < '2024-06-01 08:00:01'"),
              1);
    ticket.ClearTickler();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE UseTickler=0 AND TicklerDateToReopen IS "
                    "NULL"),
              1);
    EXPECT_TRUE(ticket.Row().UseTickler) << "clearing leaves the row alone";
    ticket.Row().FolderID = 12;
    ticket.SetFolder();
    EXPECT_EQ(Column(31, "FolderID"), 12);
    domain::CTicket gone(Agent(), 404);
    EXPECT_EQ(Failure([&] { gone.SetFolder(); }),
              "771: Unable to change the folder of ticket (404):\n\nError: The ticket no longer "
              "exists");
}

TEST_P(TicketChanges, EscalationGoesToTheAgentsTarget) {
    // Closed, owned and filed in a folder, so that each of the three is seen to change.
    AddTicket(40, "TicketStateID,OwnerID,FolderID", "1,2,4");
    Grant(2, 107, 3);
    SetParameter(48, "1");
    SetParameter(56, "1");
    SetParameter(53, "1");
    domain::CTicket ticket(Agent(), 40);
    // Without a target nothing is tried: the agent reads why, not a failed attempt.
    EXPECT_EQ(Failure([&] { ticket.Escalate(); }),
              "771: There is no agent specified to esclate this ticket to");

    w->agent.EscalateToAgentID = 3;
    // w->agent was changed directly, so the existing ticket's page has to take the agent over
    // again before the target counts.
    SessionChanged();
    ticket.Escalate();
    EXPECT_EQ(Column(40, "TicketStateID"), 4);
    EXPECT_EQ(Column(40, "OwnerID"), 3);
    EXPECT_EQ(Column(40, "FolderID"), 0);
    EXPECT_EQ(Column(40, "LockedBy"), 0);
    // The closed ticket was opened first, without a history row of its own.
    EXPECT_EQ(History(40), 1);
    // ID2=2 is the previous owner, while OwnerID and TicketStateID already show the result.
    EXPECT_EQ(History(40,
                      "TicketActionID=4 AND ID1=1 AND ID2=2 AND OwnerID=3 AND "
                      "TicketStateID=4"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentActivityLog WHERE ActivityID=9 AND ID1=40"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentActivityLog WHERE ActivityID=6 AND ID1=40"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AlertMsgs WHERE AlertEventID=10 AND AgentID=3 AND "
                    "TicketID=40 AND Subject='Ticket [ 40 ] Escalated by Dana :: Printer on fire'"),
              1);

    // Already with the target: nothing happens.
    ticket.Escalate();
    EXPECT_EQ(History(40), 1);
}

TEST_P(TicketChanges, EscalationToAGroupDropsTheOwnerAndMayMoveTheBox) {
    w->Exec({"UPDATE Groups SET AssignToTicketBoxID=8,UseEscTicketBox=1 WHERE GroupID=3",
             "INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (3,3)"});
    AddTicket(41, "OwnerID", "2");
    As(1, true, "Administrator");
    // A negative target means a group: -3 is group 3, which sends its tickets to box 8. It is set
    // before Agent() builds the page, so no SessionChanged is needed.
    w->agent.EscalateToAgentID = -3;
    domain::CTicket ticket(Agent(), 41);
    ticket.Escalate();
    EXPECT_EQ(Column(41, "OwnerID"), 0);
    EXPECT_EQ(Column(41, "TicketBoxID"), 8);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AlertMsgs WHERE TicketID=41 AND Subject='Ticket [ 41 ] "
                    "Escalated by Administrator to Group [Support] :: Printer on fire'"),
              2);
    // The ticket itself is in box 8 by now, yet its history row says 7 beside the new owner 0.
    EXPECT_EQ(History(41, "TicketActionID=4 AND TicketBoxID=7 AND OwnerID=0"), 1)
        << "the history keeps the box as read";
}

// Runs the suite once per database; the PostgreSQL runs are skipped when that server is not
// available.
TICKET_TEST_DATABASES(TicketChanges);

}  // namespace
