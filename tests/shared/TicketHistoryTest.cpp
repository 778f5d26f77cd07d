// Ticket history: the row each writer leaves, read back from the database.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>

#include "SharedDb.h"
#include "domain/TicketHistoryFns.h"

using namespace shared_test;

namespace {

// Ticket 70 changed by agent 7; the ticket after the change: state 2, box 3, owner 4,
// priority 1, category 6.
struct HistoryCase {
    // Shown by SCOPED_TRACE, so a failed check inside the loop names its writer.
    const char* writer;
    std::function<void(CODBCConn&)> write;
    // What the two IDs hold depends on the action. For action 2, ID1 tells which property changed
    // (1 box, 2 owner, 3 state, 4 priority, 5 category) and ID2 holds its value before: Moved
    // gives 1 and 9, with the ticket now in box 3. For actions 5 and 6, ID1 is 1 for inbound and 0
    // for outbound, and ID2 is the message.
    int action, id1, id2;
    bool snapshot;  // the five ticket columns hold the ticket after the change, else 0
};

// The writers that take a snapshot end with the same five arguments: state, box, owner, priority,
// category. The values 2, 3, 4, 1, 6 all differ, so two columns swapped inside a writer would
// show.
const HistoryCase kCases[] = {
    {"Created", [](CODBCConn& db) { domain::AddTicketHistoryCreated(db, 70, 7, 0, 2, 3, 4, 1, 6); },
     1, 0, 0, true},
    {"Moved", [](CODBCConn& db) { domain::AddTicketHistoryMoved(db, 70, 7, 9, 2, 3, 4, 1, 6); }, 2,
     1, 9, true},
    {"OwnerChanged",
     [](CODBCConn& db) { domain::AddTicketHistoryOwnerChanged(db, 70, 7, 8, 2, 3, 4, 1, 6); }, 2, 2,
     8, true},
    {"StateChanged",
     [](CODBCConn& db) { domain::AddTicketHistoryStateChanged(db, 70, 7, 1, 2, 3, 4, 1, 6); }, 2, 3,
     1, true},
    {"PriorityChanged",
     [](CODBCConn& db) { domain::AddTicketHistoryPriorityChanged(db, 70, 7, 3, 2, 3, 4, 1, 6); }, 2,
     4, 3, true},
    {"CategoryChanged",
     [](CODBCConn& db) { domain::AddTicketHistoryCategoryChanged(db, 70, 7, 5, 2, 3, 4, 1, 6); }, 2,
     5, 5, true},
    // Previous state in ID1, previous owner in ID2, the new owner in OwnerID.
    {"Escalated",
     [](CODBCConn& db) { domain::AddTicketHistoryEscalated(db, 70, 7, 8, 5, 2, 3, 4, 1, 6); }, 4, 5,
     8, true},
    {"Deleted", [](CODBCConn& db) { domain::AddTicketHistoryDeleted(db, 70, 7, 2, 3, 4, 1, 6); }, 7,
     0, 0, true},
    {"Restored", [](CODBCConn& db) { domain::AddTicketHistoryRestored(db, 70, 7, 2, 3, 4, 1, 6); },
     13, 0, 0, true},
    {"InboundMsgAdded",
     [](CODBCConn& db) { domain::AddTicketHistoryInboundMsgAdded(db, 70, 7, 31); }, 5, 1, 31,
     false},
    {"OutboundMsgAdded",
     [](CODBCConn& db) { domain::AddTicketHistoryOutboundMsgAdded(db, 70, 7, 32); }, 5, 0, 32,
     false},
    {"InboundMsgRemoved",
     [](CODBCConn& db) { domain::AddTicketHistoryInboundMsgRemoved(db, 70, 7, 33); }, 6, 1, 33,
     false},
    {"OutboundMsgRemoved",
     [](CODBCConn& db) { domain::AddTicketHistoryOutboundMsgRemoved(db, 70, 7, 34); }, 6, 0, 34,
     false},
    {"NoteAdded", [](CODBCConn& db) { domain::AddTicketHistoryNoteAdded(db, 70, 7, 41); }, 10, 0,
     41, false},
    {"NoteRemoved", [](CODBCConn& db) { domain::AddTicketHistoryNoteRemoved(db, 70, 7, 42); }, 11,
     0, 42, false},
    {"MsgRevoked", [](CODBCConn& db) { domain::AddTicketHistoryMsgRevoked(db, 70, 7, 35); }, 15, 0,
     35, false},
    {"MsgReleased", [](CODBCConn& db) { domain::AddTicketHistoryMsgReleased(db, 70, 7, 36); }, 16,
     0, 36, false},
    {"MsgReturned", [](CODBCConn& db) { domain::AddTicketHistoryMsgReturned(db, 70, 7, 37); }, 17,
     0, 37, false},
    {"Merged", [](CODBCConn& db) { domain::AddTicketHistoryMerged(db, 70, 7, 71); }, 18, 71, 0,
     false},
    {"MsgSaved", [](CODBCConn& db) { domain::AddTicketHistoryMsgSaved(db, 70, 7, 38); }, 19, 0, 38,
     false},
    // These two take the agent before the ticket.
    {"NoteRead", [](CODBCConn& db) { domain::AddTicketHistoryNoteRead(db, 7, 70, 1, 43); }, 12, 1,
     43, false},
    {"MessageRead", [](CODBCConn& db) { domain::AddTicketHistoryMessageRead(db, 7, 70, 0, 39); }, 9,
     0, 39, false},
};

class TicketHistoryTest : public SharedDbTest {};

TEST_P(TicketHistoryTest, EachWriterLeavesItsRow) {
    std::time_t now = std::time(nullptr);
    // The year is checked against local time, taken once before the loop. The rest of the
    // timestamp is not compared, so the time the writers take does not matter.
    std::tm local{};
    localtime_r(&now, &local);

    for (const HistoryCase& c : kCases) {
        SCOPED_TRACE(c.writer);
        // Emptying the table for each case lets the SELECT do without a WHERE and lets the second
        // Fetch prove that the writer left a single row.
        Exec("DELETE FROM TicketHistory");
        c.write(Conn());

        // Filled in the order of the SELECT list: 0 to 4 are ticket, agent, action, ID1 and ID2,
        // and 5 to 9 are the snapshot. DateTime is the eleventh column and has its own buffer and
        // length.
        int32_t v[10] = {};
        TIMESTAMP_STRUCT when{};
        SQLLEN whenLen = 0;
        Q().Initialize(1, 0);
        for (int32_t& value : v) Q().BindCol(value);
        Q().BindCol(when, &whenLen);
        Q().Execute(
            "SELECT TicketID, AgentID, TicketActionID, ID1, ID2, TicketStateID, TicketBoxID, "
            "OwnerID, PriorityID, TicketCategoryID, DateTime FROM TicketHistory");
        // Fetch gives 0 for a row and 1 at the end. Without a row the buffers would still hold
        // their zeros, so the test stops here.
        ASSERT_EQ(Q().Fetch(), 0);
        EXPECT_EQ(v[0], 70);
        EXPECT_EQ(v[1], 7);
        EXPECT_EQ(v[2], c.action);
        EXPECT_EQ(v[3], c.id1);
        EXPECT_EQ(v[4], c.id2);
        const int expected[5] = {2, 3, 4, 1, 6};
        // A writer without a snapshot must leave 0 in all five columns, even though the ticket
        // itself has a state, a box and an owner.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(v[5 + i], c.snapshot ? expected[i] : 0) << i;
        // The length is the one sign of a NULL date, so it is checked before the year is read.
        ASSERT_NE(whenLen, SQL_NULL_DATA);
        EXPECT_EQ(when.year, local.tm_year + 1900);
        EXPECT_EQ(Q().Fetch(), 1) << "one row per call";
    }
}

SHARED_DB_SUITE(TicketHistoryTest);

}  // namespace
