// Ticket-box views: the sort-column table, the default views of an agent's box (once, all or
// none, also when two requests create them at once) and the counts of every view type.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "SharedDb.h"
#include "db/ODBCQuery.h"
#include "domain/TicketBoxViewFns.h"
#include "foundation/Exceptions.h"

using namespace shared_test;

namespace {

// The table is pinned by position, from Subject at 0 to From at 14. The two directions treat
// unknown input differently: an index outside the table still gives a name, while a name outside
// it gives -1.
TEST(SortColumns, NamesAndIndexesMapBothWays) {
    const char* names[] = {"Subject",  "Contact",   "Date",     "Priority",    "State",
                           "To",       "Owner",     "MsgCount", "AttachCount", "TicketBox",
                           "ticketid", "NoteCount", "Category", "Agent",       "From"};
    // The bound 15 is the length of names written by hand, and it is also the first index past the
    // end in the check after the loop. A new sort column changes the array and both numbers.
    for (int i = 0; i < 15; ++i) {
        EXPECT_STREQ(domain::GetSortColumnName(i), names[i]);
        EXPECT_EQ(domain::GetSortColumnIndex(names[i]), i);
    }
    // 15 and -1 lie just outside either end of the table and fall back to Date. A failed look-up
    // can therefore be passed straight back in: an unknown name gives index -1, and -1 gives Date.
    EXPECT_STREQ(domain::GetSortColumnName(15), "Date");
    EXPECT_STREQ(domain::GetSortColumnName(-1), "Date");
    EXPECT_EQ(domain::GetSortColumnIndex("TicketID"), -1);  // case matters
    EXPECT_EQ(domain::GetSortColumnIndex("subject"), -1);
    EXPECT_EQ(domain::GetSortColumnIndex(""), -1);
}

class TicketBoxViewTest : public SharedDbTest {
protected:
    // A view belongs to a pair: AgentID is the agent who looks, AgentBoxID the agent whose box is
    // looked at. (ann, bob) and (bob, ann) are therefore separate sets. COUNT returns a row even
    // for an empty set, so no views reads as 0 and not as the -1 of Int.
    int Views(int agentID, int boxID) {
        return Int("SELECT COUNT(*) FROM TicketBoxViews WHERE AgentID=" + std::to_string(agentID) +
                   " AND AgentBoxID=" + std::to_string(boxID));
    }
};

TEST_P(TicketBoxViewTest, DefaultViewsAreCreatedOnceWithTheirSettings) {
    const int agent = NewAgent("ann");
    domain::CreateDefaultTicketBoxViews(Conn(), agent, agent);
    // The second call has to notice the rows of the first and add nothing; otherwise the count
    // would be 14.
    domain::CreateDefaultTicketBoxViews(Conn(), agent, agent);
    ASSERT_EQ(Views(agent, agent), 7);

    // One set of buffers that each Fetch overwrites, so whatever must outlive an iteration, such
    // as the type, is copied out inside the loop.
    struct Row {
        int32_t type, box, sortField;
        unsigned char ascending, owned, closed, useDefault, shown;
    } row{};
    Q().Initialize(1, 0);
    // Columns are bound by position, so these eight calls must keep the order of the SELECT list.
    // Swapping two of the same width would compile and read the wrong column.
    Q().BindCol(row.type);
    Q().BindCol(row.box);
    Q().BindCol(row.sortField);
    Q().BindColBit(row.ascending);
    Q().BindColBit(row.owned);
    Q().BindColBit(row.closed);
    Q().BindColBit(row.useDefault);
    // Eleven Show flags are added up in SQL into this one column. It is bound as a tiny integer
    // and not as a bit because the sum can be more than 1.
    Q().BindColTinyInt(row.shown);
    Q().Execute(("SELECT TicketBoxViewTypeID, TicketBoxID, SortField, SortAscending, "
                 "ShowOwnedItems, ShowClosedItems, UseDefault, ShowState + ShowPriority + "
                 "ShowNumNotes + ShowTicketID + ShowNumMsgs + ShowSubject + ShowContact + "
                 "ShowDate + ShowCategory + ShowOwner + ShowTicketBox FROM TicketBoxViews "
                 "WHERE AgentID=" +
                 std::to_string(agent) + " ORDER BY TicketBoxViewID")
                    .c_str());
    std::vector<int> types;
    while (Q().Fetch() == 0) {
        types.push_back(row.type);
        EXPECT_EQ(row.box, 0);
        EXPECT_EQ(row.sortField, 2);
        // Type 1 alone sorts ascending; the other six default views sort descending.
        EXPECT_EQ(row.ascending, row.type == 1 ? 1 : 0) << "type " << row.type;
        // None of the three can be negative, so their sum is 0 just when each of them is 0.
        EXPECT_EQ(row.owned + row.closed + row.shown, 0);
        EXPECT_EQ(row.useDefault, 1);
    }
    // The rows come back by identity, so this fixes the order of creation as well as the set of
    // types.
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 4, 8, 10, 11}));

    // Any existing view of the box, whatever its type, means the agent has its views already.
    const int other = NewAgent("bob");
    // Type 8 is one of the default types. The call that follows must leave this single row alone
    // and not add the six that are missing.
    Exec("INSERT INTO TicketBoxViews (AgentID, AgentBoxID, TicketBoxViewTypeID) VALUES (" +
         std::to_string(agent) + ", " + std::to_string(other) + ", 8)");
    domain::CreateDefaultTicketBoxViews(Conn(), agent, other);
    EXPECT_EQ(Views(agent, other), 1);
}

TEST_P(TicketBoxViewTest, DefaultViewsAreAllOrNone) {
    // Each database refuses type 8 in its own way: SQLite through a trigger that aborts the
    // insert, PostgreSQL through a check that NOT VALID applies to new rows without testing the
    // old ones. Type 8 stands fifth in the default order 1, 2, 3, 4, 8, 10, 11, so the refusal
    // comes in the middle of the set.
    if (GetParam() == CTestDb::Kind::SQLite)
        m_db->ExecRaw(
            "CREATE TRIGGER NoAlerts BEFORE INSERT ON TicketBoxViews WHEN "
            "NEW.TicketBoxViewTypeID = 8 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    else
        m_db->ExecRaw(
            "ALTER TABLE TicketBoxViews ADD CONSTRAINT NoAlerts CHECK (TicketBoxViewTypeID <> 8) "
            "NOT VALID");  // the built-in rows have such views
    const int agent = NewAgent("ann");
    // The database error has to reach the caller and leave no part of the set behind, not even the
    // types that come before 8.
    EXPECT_THROW(domain::CreateDefaultTicketBoxViews(Conn(), agent, agent), ODBCError_t);
    EXPECT_EQ(Views(agent, agent), 0);
    // The statement is usable again: the transaction ended.
    EXPECT_EQ(NewAgent("bob") > agent, true);
}

// Both threads walk the same four agents in the same order, which gives them four chances to meet
// on one agent. Whoever comes second must end up adding nothing, so each agent has 7 views and not
// 14.
TEST_P(TicketBoxViewTest, TwoRequestsAtOnceCreateOneSet) {
    std::vector<int> agents;
    for (int i = 0; i < 4; ++i) agents.push_back(NewAgent("agent" + std::to_string(i)));
    auto create = [&] {
        // A transaction belongs to its connection, so each thread needs its own to act as a
        // separate request. An exception that left this lambda would end the whole process, not
        // just fail the test.
        auto connection = m_db->NewConnection();
        for (int agent : agents) domain::CreateDefaultTicketBoxViews(*connection, agent, agent);
    };
    std::thread first(create), second(create);
    // Both threads must be finished before the views are counted, and before the agents vector
    // they read by reference goes away.
    first.join();
    second.join();
    for (int agent : agents) EXPECT_EQ(Views(agent, agent), 7) << "agent " << agent;
}

TEST_P(TicketBoxViewTest, DeletingViews) {
    const int ann = NewAgent("ann"), bob = NewAgent("bob");
    // Four sets of seven views, one for each pairing of viewer and box.
    domain::CreateDefaultTicketBoxViews(Conn(), ann, ann);
    domain::CreateDefaultTicketBoxViews(Conn(), ann, bob);
    domain::CreateDefaultTicketBoxViews(Conn(), bob, ann);
    domain::CreateDefaultTicketBoxViews(Conn(), bob, bob);

    domain::DeleteTicketBoxViews(Conn(), ann, bob);
    EXPECT_EQ(Views(ann, bob), 0);
    EXPECT_EQ(Views(ann, ann), 7);

    // An agent ID of zero or below deletes nothing and reports 0 rows.
    EXPECT_EQ(domain::DeleteAgentTicketBoxViews(Conn(), 0), 0);
    EXPECT_EQ(domain::DeleteAgentTicketBoxViews(Conn(), -1), 0);
    // Ann's own views and Bob's view of Ann's box.
    EXPECT_EQ(domain::DeleteAgentTicketBoxViews(Conn(), ann), 14);
    // The 14 is 7 for (ann, ann) and 7 for (bob, ann); the set (ann, bob) was already gone. Bob's
    // views of his own box concern Ann on neither side and stay.
    EXPECT_EQ(Views(bob, bob), 7);
    EXPECT_EQ(domain::DeleteAgentTicketBoxViews(Conn(), ann), 0);
}

TEST_P(TicketBoxViewTest, CountsPerViewType) {
    const int ann = NewAgent("ann"), bob = NewAgent("bob");
    const std::string a = std::to_string(ann), b = std::to_string(bob);
    // Tickets: (box, owner, state, folder, deleted). State 1 is closed.
    struct T {
        int box, owner, state, folder, deleted;
    };
    // Box 5 holds six tickets: five live ones, two of them closed, and a deleted one. Box 6 holds
    // three open ones, one of them in folder 9. Owner 0 means that nobody owns the ticket.
    const T tickets[] = {{5, ann, 2, 0, 0}, {5, ann, 1, 0, 0}, {6, ann, 2, 0, 0},
                         {6, ann, 2, 9, 0}, {5, 0, 2, 0, 0},   {5, 0, 1, 0, 0},
                         {5, 0, 2, 0, 1},   {5, bob, 3, 0, 0}, {6, 0, 2, 0, 0}};
    for (const T& t : tickets)
        Exec(
            "INSERT INTO Tickets (TicketBoxID, OwnerID, TicketStateID, FolderID, IsDeleted) "
            "VALUES (" +
            std::to_string(t.box) + "," + std::to_string(t.owner) + "," + std::to_string(t.state) +
            "," + std::to_string(t.folder) + "," + std::to_string(t.deleted) + ")");
    // Outbound messages of Ann: states 1, 1, 2, 3, 7, and a deleted one in state 3; Bob: 3.
    for (const char* values : {"1,0", "1,0", "2,0", "3,0", "7,0", "3,1"})
        Exec("INSERT INTO OutboundMessages (AgentID, OutboundMessageStateID, IsDeleted) VALUES (" +
             a + "," + values + ")");
    Exec("INSERT INTO OutboundMessages (AgentID, OutboundMessageStateID) VALUES (" + b + ",3)");
    Exec("INSERT INTO AlertMsgs (AgentID) VALUES (" + a + ")");
    Exec("INSERT INTO AlertMsgs (AgentID, Viewed) VALUES (" + a + ", 1)");
    // Bob's rows are there to be left out. Counting his alert, or his group's approval, with Ann's
    // would give 3, more than any item case below expects; so would counting her note that has a
    // contact.
    Exec("INSERT INTO AlertMsgs (AgentID) VALUES (" + b + ")");
    // Approvals: one for Ann, one for her group 40, one for Bob's group 41.
    Exec("INSERT INTO AgentGroupings (AgentID, GroupID) VALUES (" + a + ", 40)");
    Exec("INSERT INTO AgentGroupings (AgentID, GroupID) VALUES (" + b + ", 41)");
    Exec("INSERT INTO Approvals (ApproverAgentID) VALUES (" + a + ")");
    Exec("INSERT INTO Approvals (ApproverGroupID) VALUES (40)");
    Exec("INSERT INTO Approvals (ApproverGroupID) VALUES (41)");
    // Notes: two of Ann's without a contact, one with a contact.
    Exec("INSERT INTO ContactNotes (AgentID, ContactID) VALUES (" + a + ", 0)");
    Exec("INSERT INTO ContactNotes (AgentID, ContactID) VALUES (" + a + ", 0)");
    Exec("INSERT INTO ContactNotes (AgentID, ContactID) VALUES (" + a + ", 3)");

    struct ItemCase {
        int type, expected;
    };
    // Naming the type on the first element lets the loop deduce the list's type, so the others can
    // be bare braces.
    for (const ItemCase& c : {ItemCase{2, 2}, {3, 1}, {4, 2}, {8, 2}, {10, 2}, {11, 2}})
        EXPECT_EQ(domain::CountItemsInView(Conn(), c.type, ann), c.expected) << "type " << c.type;
    EXPECT_EQ(domain::CountItemsInView(Conn(), 2, bob), 1);

    struct TicketCase {
        const char* what;
        int type, box, owner;
        // For type 6, showOwned false keeps just the tickets with owner 0, and true takes them
        // whoever owns them. includeClosed adds the tickets in state 1.
        bool showOwned, includeClosed;
        // For type 1, folder 0 leaves out tickets filed in a folder. For type 6 the folder does
        // not narrow the count: box 6 gives 3 with its ticket in folder 9 included.
        int folder, expected;
    };
    // By position in the list above: Ann's open tickets are the 1st and 3rd, closed ones add the
    // 2nd, and folder 9 holds the 4th. In box 5 the unowned ones are the 5th and, closed, the 6th;
    // the open ones are the 1st, 5th and 8th; everything live makes five. Box 6 has the 3rd, 4th
    // and 9th.
    const TicketCase cases[] = {
        {"own open tickets outside folders, every box", 1, 0, ann, false, false, 0, 2},
        {"the box argument plays no part for type 1", 1, 6, ann, false, false, 0, 2},
        {"with closed ones", 1, 0, ann, false, true, 0, 3},
        {"in folder 9", 1, 0, ann, false, false, 9, 1},
        {"unowned open tickets of box 5", 6, 5, ann, false, false, 0, 1},
        {"unowned tickets of box 5 with closed", 6, 5, ann, false, true, 0, 2},
        {"all open tickets of box 5", 6, 5, ann, true, false, 0, 3},
        {"everything live in box 5", 6, 5, ann, true, true, 0, 5},
        {"box 6 counts every folder", 6, 6, 0, true, false, 0, 3},
    };
    for (const TicketCase& c : cases)
        EXPECT_EQ(domain::CountTicketsInView(Conn(), c.type, c.box, c.owner, c.showOwned,
                                             c.includeClosed, c.folder),
                  c.expected)
            << c.what;
}

// Types 1 and 6 are counted as tickets and type 2 as items, so each function must refuse the
// other's types, and 5 and 0 as well. The two messages differ: the one for items starts with
// ERROR.
TEST_P(TicketBoxViewTest, CountsOfTheWrongKindOfViewThrow771) {
    struct Case {
        bool items;
        int type;
        const char* text;
    };
    for (const Case& c : {Case{true, 1, "ERROR - Invalid TicketBoxViewTypeID (1)"},
                          {true, 6, "ERROR - Invalid TicketBoxViewTypeID (6)"},
                          {true, 5, "ERROR - Invalid TicketBoxViewTypeID (5)"},
                          {false, 2, "Invalid TicketBoxViewTypeID (2)"},
                          {false, 0, "Invalid TicketBoxViewTypeID (0)"}}) {
        try {
            if (c.items)
                domain::CountItemsInView(Conn(), c.type, 1);
            else
                domain::CountTicketsInView(Conn(), c.type, 1, 1, false, false, 0);
            // The checks sit in the handler, so without this line a call that returned normally
            // would pass unnoticed.
            ADD_FAILURE() << "no exception for type " << c.type;
        } catch (const CORVException& e) {
            EXPECT_EQ(e.m_code, 771);
            EXPECT_STREQ(e.GetMessageText(), c.text);
            EXPECT_EQ(e.m_log, 1);
            EXPECT_STREQ(e.m_file, "TicketBoxViewFns.cpp");
        }
    }
}

// The TEST_P bodies run through this instantiation, once per database. SortColumns is a plain TEST
// and needs none.
SHARED_DB_SUITE(TicketBoxViewTest);

}  // namespace
