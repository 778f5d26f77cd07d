// The ticket object itself: loading, the rights rules over box and owner, the Ticket element and
// the agent-activity switches.
#include "domain/AccessLevels.h"
#include "pages/framework/TicketXML.h"
#include "tests/tickets/TicketWorld.h"

namespace {

// Exercises CTicket without merging or deleting: loading a row, deciding access levels, rendering
// the ticket into the page document, reading activity switches and counting messages and notes.
// Tickets and rights are written straight into the database, then a ticket built for the current
// agent is asked and its answer or refusal compared. Rights are cached in CAccessLevels, so a test
// that changes AccessControl directly has to clear that cache before asking again.
class TicketObject : public TicketTest {};

TEST_P(TicketObject, LoadsLiveAndDeletedTicketsAndRefusesMissingOnes) {
    AddTicket(40);
    AddTicket(41, "IsDeleted,TicketStateID", "1,5");
    As(1, true, "Administrator");
    for (int id : {40, 41}) {
        domain::CTicket ticket(Agent(), id);
        // The result 4 is the same level RequireDelete returns for an administrator, and it is the
        // same for the live and the deleted ticket.
        EXPECT_EQ(ticket.Query(), 4) << id;
        EXPECT_EQ(ticket.Row().Subject, "Printer on fire");
    }
    domain::CTicket deleted(Agent(), 41);
    deleted.Query();
    EXPECT_EQ(deleted.Row().IsDeleted, 1);

    // Id 0 and an unknown id are refused with the same code but different texts, so the text is
    // what tells them apart.
    EXPECT_EQ(Failure([&] { domain::CTicket(Agent(), 0).Query(); }),
              "771: A Ticket ID must be specified");
    EXPECT_EQ(Failure([&] { domain::CTicket(Agent(), 99).Query(); }),
              "771: Unable to query ticket (99)");
    int box = 0, owner = 0;
    EXPECT_EQ(Failure([&] { domain::CTicket(Agent(), 99).QueryBoxAndOwner(box, owner); }),
              "771: Invalid TicketID (99)");
    EXPECT_EQ(Failure([&] { domain::CTicket(Agent(), -1).QueryBoxAndOwner(box, owner); }),
              "771: A valid Ticket ID must be specified");
}

// Dana (2) acts on a ticket in box 7 (object 107) owned by nobody or by Eli (3, object 103).
// Reading needs view on the box, whoever owns the ticket; beyond that, rights on the owner
// count as well.
TEST_P(TicketObject, ReadingComesFromTheBoxChangingAlsoFromTheOwner) {
    // Levels run from 1 for assign through 2 for view and 3 for change to 4 for delete; 0 means no
    // grant. With box level 2 and owner level 4, reading returns 4, editing returns 3 and deleting
    // is denied: rights on the owner carry a change, but deletion needs level 4 on the box.
    struct Case {
        const char* what;
        int owner, boxLevel, ownerLevel;
        int read, edit, remove;  // expected level, -1 for access denied
    } cases[] = {
        {"unowned, view on box", 0, 2, 0, 2, -1, -1},
        {"unowned, change on box", 0, 3, 0, 3, 3, -1},
        {"unowned, no box rights", 0, 0, 0, -1, -1, -1},
        {"owned, view through the owner only", 3, 0, 2, -1, -1, -1},
        {"owned, change through the owner only", 3, 0, 3, -1, -1, -1},
        {"owned, view on box, change through the owner", 3, 2, 3, 3, 3, -1},
        {"owned, owner level above box level", 3, 2, 4, 4, 3, -1},
        {"owned, delete on box", 3, 4, 0, 4, 4, 4},
        {"owned, assign only", 3, 1, 1, -1, -1, -1},
    };
    AddTicket(50);
    for (const Case& c : cases) {
        w->db.Exec("DELETE FROM AccessControl");
        w->db.Exec(("UPDATE Tickets SET OwnerID=" + std::to_string(c.owner)).c_str());
        // Level 0 inserts no row at all, which is how the cases express missing rights.
        if (c.boxLevel) Grant(2, 107, c.boxLevel);
        if (c.ownerLevel) Grant(2, 103, c.ownerLevel);
        // The rows above were deleted without going through Grant, and a case with both levels 0
        // never calls it, so the cache must be cleared here or the previous case's rights would
        // still answer.
        domain::CAccessLevels::Instance().Clear();
        domain::CTicket ticket(Agent(), 50);
        auto level = [](auto check) {
            try {
                return static_cast<int>(check());
            } catch (const CORVException& e) {
                // Code 1283 is the access refusal. Another code maps to -2, which matches no
                // expected value, so a different failure cannot pass as a denial.
                return e.m_code == 1283 ? -1 : -2;
            }
        };
        EXPECT_EQ(level([&] { return ticket.RequireRead(true); }), c.read) << c.what;
        EXPECT_EQ(level([&] { return ticket.RequireEdit(true); }), c.edit) << c.what;
        EXPECT_EQ(level([&] { return ticket.RequireDelete(true); }), c.remove) << c.what;
    }
    // Administrators need no rows at all.
    w->db.Exec("DELETE FROM AccessControl");
    domain::CAccessLevels::Instance().Clear();
    As(1, true, "Administrator");
    domain::CTicket ticket(Agent(), 50);
    EXPECT_EQ(ticket.RequireDelete(true), 4);
}

TEST_P(TicketObject, TicketElementShowsNamesAndFallbacks) {
    // State 6 reads as open; the reader's own lock reads as free; empty texts get placeholders.
    AddTicket(60, "TicketStateID,OwnerID,Subject,Contacts,PriorityID,LockedBy,OpenMins,FolderID",
              "6,3,'','',1,2,42,5");
    // Box 55, owner 77 and category 9 lie outside what this test grants Dana, and the row is
    // therefore filled from ReadRow below instead of through Query.
    AddTicket(61,
              "TicketBoxID,OwnerID,LockedBy,TicketCategoryID,UseTickler,TicklerDateToReopen,"
              "Contacts",
              "55,77,3,9,1,'2024-04-02 00:00:00','Ann <ann@example.com>'");
    Grant(2, 107, 4);
    for (int id : {60, 61}) {
        CTicketTestPage& page = NewPage();
        domain::CTicket ticket(page.Actor(), id);
        if (id == 60)
            ticket.Query();
        else
            ticket.Row() = *ticket.ReadRow();
        // Adding the element also changes the ticket's row: state 6 is shown as open and stored
        // back as 2, so code that reads the row afterwards sees 2.
        AddTicketElement(page, page.PageDoc(), ticket);
        if (id == 60) EXPECT_EQ(ticket.Row().TicketStateID, 2) << "the row follows the shown state";
    }
    // Compared once after the loop, so the golden file covers the elements of both tickets in
    // order.
    ExpectGolden(w->Xml(), "tickets/ticket-element");
}

TEST_P(TicketObject, ActivitySwitchesNeedTheMasterSwitchAndTheirOwn) {
    struct Case {
        const char* master;
        const char* own;
        bool on;
    } cases[] = {
        {"1", "1", true},    {"1", "2", true},  {"1", "0", false}, {"1", "", false},
        {"1", "abc", false}, {"0", "1", false}, {"", "1", false},  {"7", "1", true},
    };
    // A switch is on when its text reads as a nonzero number: "2" and "7" count as on, while "0",
    // "" and "abc" count as off. Both switches must be on.
    for (const Case& c : cases) {
        SetParameter(48, c.master);
        SetParameter(57, c.own);
        // Ticket 1 is not in the database here; asking about a switch needs no ticket row.
        domain::CTicket ticket(Agent(), 1);
        EXPECT_EQ(ticket.IsActivityEnabled(kActivityClosedTicket), c.on)
            << "master '" << c.master << "' close '" << c.own << "'";
        // Logging in stays off for a ticket even when both switches above are on.
        EXPECT_FALSE(ticket.IsActivityEnabled(kActivityLoggedIn));
    }
    // Merges share the delete switch, copied and saved messages the add switch.
    SetParameter(48, "1");
    SetParameter(50, "1");
    SetParameter(58, "1");
    domain::CTicket ticket(Agent(), 1);
    EXPECT_TRUE(ticket.IsActivityEnabled(kActivityMergedTicket));
    EXPECT_TRUE(ticket.IsActivityEnabled(kActivityCopiedMessage));
    EXPECT_FALSE(ticket.IsActivityEnabled(kActivityMovedTicket));

    // The two literals join to 63 characters, of which 50 are stored. The second text is left out
    // and must arrive as an empty string.
    ticket.LogAgentActivity(2, kActivityCopiedMessage, 5, 6, 7,
                            "a long text that is cut at the "
                            "width of the column, fifty bytes");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentActivityLog WHERE AgentID=2 AND ActivityID=23 AND "
                    "ID1=5 AND ID2=6 AND ID3=7 AND LENGTH(Data1)=50 AND Data2=''"),
              1);
}

TEST_P(TicketObject, CountsLiveMessagesOfLiveTicketsAndAllNotes) {
    AddTicket(70);
    AddTicket(71, "IsDeleted", "1");
    w->db.Exec("INSERT INTO InboundMessages (TicketID,IsDeleted) VALUES (70,0)");
    w->db.Exec("INSERT INTO InboundMessages (TicketID,IsDeleted) VALUES (70,1)");
    w->db.Exec("INSERT INTO OutboundMessages (TicketID,IsDeleted) VALUES (70,0)");
    w->db.Exec("INSERT INTO OutboundMessages (TicketID,IsDeleted) VALUES (70,3)");
    w->db.Exec("INSERT INTO TicketNotes (TicketID,AgentID,Note) VALUES (70,2,'n')");
    Grant(2, 107, 2);
    domain::CTicket live(Agent(), 70);
    // One inbound and one outbound message have IsDeleted 0. Those marked 1 and 3 are left out,
    // giving 2.
    EXPECT_EQ(live.GetMessageCount(true), 2);
    EXPECT_EQ(live.GetNoteCount(), 1);
    domain::CTicket deleted(Agent(), 71);
    // For a deleted ticket the note count still answers, whereas the message count below refuses.
    EXPECT_EQ(deleted.GetNoteCount(), 0);
    EXPECT_EQ(Failure([&] { deleted.GetMessageCount(false); }),
              "771: Ticket (71) no longer exists");
    // Reading the count needs read rights.
    As(3, false, "Eli");
    // The ticket object was made for Dana, but As refreshes the agent of existing pages, so it now
    // acts for Eli, who has no grant on box 7.
    EXPECT_EQ(Failure([&] { live.GetMessageCount(true); }).substr(0, 5), "1283:");
}

TICKET_TEST_DATABASES(TicketObject);

}  // namespace
