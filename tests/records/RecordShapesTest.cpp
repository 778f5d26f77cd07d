// The tables whose record methods leave the common pattern: the two forms of the note statements,
// the defaults of a row made for a restore, list orders and column subsets, NULL values, and
// texts longer or wider than their column's width in bytes, which come back whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/records/Records.h"
#include "tests/records/RecordDb.h"

namespace {

TIMESTAMP_STRUCT At(int hour) {
    TIMESTAMP_STRUCT ts{};
    ts.year = 2024;
    ts.month = 5;
    ts.day = 6;
    ts.hour = static_cast<SQLUSMALLINT>(hour);
    return ts;
}

// The record methods of a row type, as code that walks every table runs them.
template <class Row>
int Insert(CODBCQuery& q, Row& row) {
    return RecInsert(q, &row, RecordTable<Row>());
}
template <class Row>
int Update(CODBCQuery& q, const Row& row) {
    return RecUpdate(q, &row, RecordTable<Row>());
}
template <class Row>
int Query(CODBCQuery& q, Row& row) {
    return RecQuery(q, &row, RecordTable<Row>());
}
// Every row of one of the table's lists (List, or a ListBy after it).
template <class Row, class Field>
std::vector<Field> Listed(CODBCQuery& q, Row& row, Field Row::*field, int list = 0) {
    const RecTable_t& t = RecordTable<Row>();
    RecList(q, &row, t, t.lists[list]);
    std::vector<Field> out;
    while (RecFetch(q, &row, t, t.lists[list].statement)) out.push_back(row.*field);
    return out;
}

class RecordShapes : public RecordDbTest {};

TEST_P(RecordShapes, NotesWriteCallTimesOnlyWhenBothAreSet) {
    CODBCQuery& q = m_db.Query();
    TicketNotesRow note;
    note.TicketID = 7;
    note.Note = "first";
    note.StopTime = At(10);  // only one of the two times
    note.ElapsedTime = "00:10:00";
    const int id = Insert(q, note);

    TicketNotesRow read;
    read.TicketNoteID = id;
    ASSERT_EQ(Query(q, read), 0);
    EXPECT_FALSE(read.StartTime);
    EXPECT_FALSE(read.StopTime);
    EXPECT_EQ(read.ElapsedTime, "00:10:00");

    // Both times: the long update stores them.
    note.TicketNoteID = id;
    note.StartTime = At(9);
    EXPECT_EQ(Update(q, note), 1);
    // Without both times: the note changes, the stored call times and duration stay.
    note.Note = "second";
    note.StartTime.reset();
    note.ElapsedTime = "99:99:99";
    EXPECT_EQ(Update(q, note), 1);
    ASSERT_EQ(Query(q, read), 0);
    EXPECT_EQ(read.Note, "second");
    ASSERT_TRUE(read.StartTime && read.StopTime);
    EXPECT_EQ(read.StartTime->hour, 9);
    EXPECT_EQ(read.StopTime->hour, 10);
    EXPECT_EQ(read.ElapsedTime, "00:10:00");

    ContactNotesRow cnote;
    cnote.ContactID = 3;
    cnote.Subject = "call";
    cnote.ElapsedTime = "00:01:00";
    ContactNotesRow cread;
    cread.ContactNoteID = Insert(q, cnote);
    ASSERT_EQ(Query(q, cread), 0);
    EXPECT_EQ(cread.Subject, "call");
    EXPECT_EQ(cread.ElapsedTime, "00:01:00");
    EXPECT_FALSE(cread.StartTime);
}

TEST_P(RecordShapes, RowsMadeForARestoreStartFromTheDefaults) {
    CODBCQuery& q = m_db.Query();
    const RecTable_t& t = RecordTable<AgentsRow>();
    std::unique_ptr<AgentsRow, void (*)(void*)> agent(static_cast<AgentsRow*>(t.create()),
                                                      t.destroy);
    agent->LoginName = "jdoe";
    AgentsRow read;
    read.AgentID = Insert(q, *agent);
    // Read into a row whose fields all differ from the defaults.
    for (bool* b : {&read.IsEnabled, &read.QuoteMsgInReply, &read.UseIM, &read.ForceSpellCheck,
                    &read.SignatureTopReply, &read.ShowMessagesInbound, &read.UsePreviewPane,
                    &read.NewMessageFormat, &read.UseAutoFill})
        *b = !*b;
    read.CloseTicket = read.RouteToInbox = 77;
    for (int32_t* i : {&read.StyleSheetID, &read.DefaultTicketBoxID, &read.MaxReportRowsPerPage,
                       &read.MarkAsReadSeconds, &read.DefaultTicketDblClick, &read.ReadReceipt,
                       &read.DeliveryConfirmation})
        *i = 77;
    ASSERT_EQ(Query(q, read), 0);
    struct {
        const char* name;
        int got, want;
    } cases[] = {{"IsEnabled", read.IsEnabled, 1},
                 {"QuoteMsgInReply", read.QuoteMsgInReply, 1},
                 {"StyleSheetID", read.StyleSheetID, 1},
                 {"UseIM", read.UseIM, 1},
                 {"ForceSpellCheck", read.ForceSpellCheck, 1},
                 {"SignatureTopReply", read.SignatureTopReply, 1},
                 {"ShowMessagesInbound", read.ShowMessagesInbound, 1},
                 {"UsePreviewPane", read.UsePreviewPane, 1},
                 {"DefaultTicketBoxID", read.DefaultTicketBoxID, 1},
                 {"MaxReportRowsPerPage", read.MaxReportRowsPerPage, 25},
                 {"CloseTicket", read.CloseTicket, 2},
                 {"RouteToInbox", read.RouteToInbox, 2},
                 {"MarkAsReadSeconds", read.MarkAsReadSeconds, 5},
                 {"NewMessageFormat", read.NewMessageFormat, 0},
                 {"UseAutoFill", read.UseAutoFill, 0},
                 {"DefaultTicketDblClick", read.DefaultTicketDblClick, 0},
                 {"ReadReceipt", read.ReadReceipt, 0},
                 {"DeliveryConfirmation", read.DeliveryConfirmation, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST_P(RecordShapes, ListsFollowTheirOrderAndColumnSubsets) {
    CODBCQuery& q = m_db.Query();
    // Telephony servers: the default first whatever its name, then by description.
    for (auto [name, isDefault] : {std::pair{"beta", false}, {"zulu", true}, {"Alpha", false}}) {
        VoipServersRow s;
        s.Description = name;
        s.IsDefault = isDefault;
        Insert(q, s);
    }
    VoipServersRow vs;
    EXPECT_EQ(Listed(q, vs, &VoipServersRow::Description),
              (std::vector<std::string>{"zulu", "Alpha", "beta"}));

    // Custom fields: description first and the key second, by description.
    int keyOf[2] = {};
    for (int i = 0; i < 2; ++i) {
        TicketFieldsRow f;
        f.Description = i ? "Account" : "region";
        keyOf[i] = Insert(q, f);
    }
    TicketFieldsRow f;
    EXPECT_EQ(Listed(q, f, &TicketFieldsRow::TicketFieldID),
              (std::vector<int32_t>{keyOf[1], keyOf[0]}));

    // Scheduled reports of one owner: by description, owner kept as the filter value.
    for (auto [owner, name] : {std::pair{5, "weekly"}, {5, "Daily"}, {6, "other"}}) {
        ReportScheduledRow r;
        r.OwnerID = owner;
        r.Description = name;
        r.ResultEmailTo = "not selected";
        Insert(q, r);
    }
    // Those rows were inserted with dates nobody set: stored as NULL, not refused.
    ReportScheduledRow r;
    r.OwnerID = 5;
    EXPECT_EQ(Listed(q, r, &ReportScheduledRow::Description, 1),
              (std::vector<std::string>{"Daily", "weekly"}));
    EXPECT_EQ(r.OwnerID, 5);
    EXPECT_EQ(r.ResultEmailTo, "");
    EXPECT_FALSE(r.NextRunTime);
    r.OwnerID = 99;
    EXPECT_TRUE(Listed(q, r, &ReportScheduledRow::Description, 1).empty());
}

TEST_P(RecordShapes, CharValuesComeBackWholeAndNullAsEmpty) {
    CODBCQuery& q = m_db.Query();
    TicketBoxOwnersRow owner;
    owner.Description = "owner";
    const int id = Insert(q, owner);
    TicketBoxOwnersRow read;
    read.TicketBoxOwnerID = id;

    m_db.Exec("UPDATE TicketBoxOwners SET Description=NULL WHERE TicketBoxOwnerID=" +
              std::to_string(id));
    read.Description = "kept";
    ASSERT_EQ(Query(q, read), 0);
    EXPECT_EQ(read.Description, "");

    // char(50): fifty characters of two, three and four bytes each are 150 bytes, and a text
    // the database holds beyond the width is no record's to cut either.
    std::string text;
    for (int i = 0; i < 50; ++i) text += i % 3 == 0 ? "Ж" : i % 3 == 1 ? "€" : "🎧";
    for (const std::string& stored : {text, std::string(49, 'x') + "\xC3\xA9tail"}) {
        owner.TicketBoxOwnerID = id;
        owner.Description = stored;
        ASSERT_EQ(Update(q, owner), 1);
        ASSERT_EQ(Query(q, read), 0);
        EXPECT_EQ(read.Description, stored);
    }
}

TEST_P(RecordShapes, NullLongTextInTheMiddleKeepsTheLaterTextsReadable) {
    CODBCQuery& q = m_db.Query();
    const RecTable_t& t = RecordTable<InboundMessagesRow>();
    std::unique_ptr<InboundMessagesRow, void (*)(void*)> msg(
        static_cast<InboundMessagesRow*>(t.create()), t.destroy);
    msg->Body = "body";
    msg->EmailReplyTo = "reply@example.org";
    const int id = Insert(q, *msg);
    EXPECT_EQ(msg->VirusScanStateID, 1);
    m_db.Exec("UPDATE InboundMessages SET EmailCc=NULL WHERE InboundMessageID=" +
              std::to_string(id));
    InboundMessagesRow read;
    read.InboundMessageID = id;
    read.EmailCc = "before";
    ASSERT_EQ(Query(q, read), 0);
    EXPECT_EQ(read.EmailCc, "");
    EXPECT_EQ(read.EmailReplyTo, "reply@example.org");
    EXPECT_EQ(read.Body, "body");
    EXPECT_EQ(read.PriorityID, 3);
    EXPECT_FALSE(read.EmailDateTime);
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordShapes,
                         ::testing::Values(TestBackend::SQLite, TestBackend::PostgreSQL),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

}  // namespace
