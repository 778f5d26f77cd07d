// The records whose shape leaves the common pattern: the two forms of the note statements and
// their attachment counts, constructor defaults, list orders and column subsets, NULL and cut
// char values, copies of records with long texts.
#include <gtest/gtest.h>

#include <cstring>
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

class RecordShapes : public RecordDbTest {};

TEST_P(RecordShapes, NotesWriteCallTimesOnlyWhenBothAreSet) {
    CODBCQuery& q = m_db.Query();
    TTicketNotes note;
    note.m_TicketID = 7;
    note.m_Note.Set("first");
    note.m_StartTime = At(9);
    note.m_StartTimeLen = SQL_NULL_DATA;  // only one of the two times
    note.m_StopTime = At(10);
    note.m_StopTimeLen = 16;
    std::strcpy(note.m_ElapsedTime, "00:10:00");
    int id = note.Insert(q);

    TTicketNotes read;
    read.m_TicketNoteID = id;
    ASSERT_EQ(read.Query(q), 0);
    EXPECT_EQ(read.m_StartTimeLen, SQL_NULL_DATA);
    EXPECT_EQ(read.m_StopTimeLen, SQL_NULL_DATA);
    EXPECT_STREQ(read.m_ElapsedTime, "00:10:00");

    // Both times: the long update stores them.
    note.m_TicketNoteID = id;
    note.m_StartTimeLen = 16;
    EXPECT_EQ(note.Update(q), 1);
    // Without both times: the note changes, the stored call times and duration stay.
    note.m_Note.Set("second");
    note.m_StartTimeLen = 0;
    std::strcpy(note.m_ElapsedTime, "99:99:99");
    EXPECT_EQ(note.Update(q), 1);
    ASSERT_EQ(read.Query(q), 0);
    EXPECT_STREQ(read.m_Note.c_str(), "second");
    EXPECT_EQ(read.m_StartTime.hour, 9);
    EXPECT_EQ(read.m_StopTime.hour, 10);
    EXPECT_STREQ(read.m_ElapsedTime, "00:10:00");

    TContactNotes cnote;
    cnote.m_ContactID = 3;
    std::strcpy(cnote.m_Subject, "call");
    std::strcpy(cnote.m_ElapsedTime, "00:01:00");
    int cid = cnote.Insert(q);
    TContactNotes cread;
    cread.m_ContactNoteID = cid;
    ASSERT_EQ(cread.Query(q), 0);
    EXPECT_STREQ(cread.m_Subject, "call");
    EXPECT_STREQ(cread.m_ElapsedTime, "00:01:00");
    EXPECT_EQ(cread.m_StartTimeLen, SQL_NULL_DATA);
}

TEST_P(RecordShapes, NoteAttachmentCountsOnlyTheNotesOwnType) {
    CODBCQuery& q = m_db.Query();
    TTicketNotes tn;
    int id = tn.Insert(q);
    TContactNotes cn;
    // The same number as a contact note, so that both counts see the other type's links.
    while (cn.Insert(q) < id) {
    }
    ASSERT_EQ(cn.m_ContactNoteID, id);
    for (int type : {1, 1, 1, 2})
        m_db.Exec("INSERT INTO NoteAttachments (AttachmentID,NoteID,NoteTypeID) VALUES (1," +
                  std::to_string(id) + "," + std::to_string(type) + ")");
    ASSERT_EQ(tn.Query(q), 0);
    EXPECT_EQ(tn.m_NumAttach, 3);
    ASSERT_EQ(cn.Query(q), 0);
    EXPECT_EQ(cn.m_NumAttach, 1);
}

TEST_P(RecordShapes, NewAgentStoresTheConstructorDefaults) {
    CODBCQuery& q = m_db.Query();
    TAgents agent;
    std::strcpy(agent.m_LoginName, "jdoe");
    int id = agent.Insert(q);
    // Read into a record whose fields all differ from the defaults.
    TAgents read;
    for (unsigned char* b :
         {&read.m_IsEnabled, &read.m_QuoteMsgInReply, &read.m_UseIM, &read.m_ForceSpellCheck,
          &read.m_SignatureTopReply, &read.m_ShowMessagesInbound, &read.m_UsePreviewPane,
          &read.m_CloseTicket, &read.m_RouteToInbox, &read.m_NewMessageFormat, &read.m_UseAutoFill})
        *b = 77;
    for (int32_t* i :
         {&read.m_StyleSheetID, &read.m_DefaultTicketBoxID, &read.m_MaxReportRowsPerPage,
          &read.m_MarkAsReadSeconds, &read.m_DefaultTicketDblClick, &read.m_ReadReceipt,
          &read.m_DeliveryConfirmation})
        *i = 77;
    read.m_AgentID = id;
    ASSERT_EQ(read.Query(q), 0);
    struct {
        const char* name;
        int got, want;
    } cases[] = {{"IsEnabled", read.m_IsEnabled, 1},
                 {"QuoteMsgInReply", read.m_QuoteMsgInReply, 1},
                 {"StyleSheetID", read.m_StyleSheetID, 1},
                 {"UseIM", read.m_UseIM, 1},
                 {"ForceSpellCheck", read.m_ForceSpellCheck, 1},
                 {"SignatureTopReply", read.m_SignatureTopReply, 1},
                 {"ShowMessagesInbound", read.m_ShowMessagesInbound, 1},
                 {"UsePreviewPane", read.m_UsePreviewPane, 1},
                 {"DefaultTicketBoxID", read.m_DefaultTicketBoxID, 1},
                 {"MaxReportRowsPerPage", read.m_MaxReportRowsPerPage, 25},
                 {"CloseTicket", read.m_CloseTicket, 2},
                 {"RouteToInbox", read.m_RouteToInbox, 2},
                 {"MarkAsReadSeconds", read.m_MarkAsReadSeconds, 5},
                 {"NewMessageFormat", read.m_NewMessageFormat, 0},
                 {"UseAutoFill", read.m_UseAutoFill, 0},
                 {"DefaultTicketDblClick", read.m_DefaultTicketDblClick, 0},
                 {"ReadReceipt", read.m_ReadReceipt, 0},
                 {"DeliveryConfirmation", read.m_DeliveryConfirmation, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST_P(RecordShapes, ListsFollowTheirOrderAndColumnSubsets) {
    CODBCQuery& q = m_db.Query();
    // Telephony servers: the default first whatever its name, then by description.
    for (auto [name, isDefault] : {std::pair{"beta", 0}, {"zulu", 1}, {"Alpha", 0}}) {
        TVoipServers s;
        std::strcpy(s.m_Description, name);
        s.m_IsDefault = static_cast<unsigned char>(isDefault);
        s.Insert(q);
    }
    std::vector<std::string> got;
    TVoipServers vs;
    vs.List(q);
    while (q.Fetch() == 0) got.push_back(vs.m_Description);
    EXPECT_EQ(got, (std::vector<std::string>{"zulu", "Alpha", "beta"}));

    // Custom fields: description first and the key second, by description.
    int keyOf[2] = {};
    for (int i = 0; i < 2; ++i) {
        TTicketFields f;
        std::strcpy(f.m_Description, i ? "Account" : "region");
        keyOf[i] = f.Insert(q);
    }
    TTicketFields f;
    f.List(q);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_STREQ(f.m_Description, "Account");
    EXPECT_EQ(f.m_TicketFieldID, keyOf[1]);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_STREQ(f.m_Description, "region");
    EXPECT_EQ(q.Fetch(), 1);

    // Scheduled reports of one owner: by description, owner kept as the filter value.
    for (auto [owner, name] : {std::pair{5, "weekly"}, {5, "Daily"}, {6, "other"}}) {
        TReportScheduled r;
        r.m_OwnerID = owner;
        std::strcpy(r.m_Description, name);
        std::strcpy(r.m_ResultEmailTo, "not selected");
        r.Insert(q);
    }
    // Those rows were inserted with dates nobody set: stored as NULL, not refused.
    TReportScheduled r;
    r.m_OwnerID = 5;
    r.ListByOwnerID(q);
    got.clear();
    while (q.Fetch() == 0) {
        got.push_back(r.m_Description);
        EXPECT_EQ(r.m_OwnerID, 5);
        EXPECT_STREQ(r.m_ResultEmailTo, "");
        EXPECT_EQ(r.m_NextRunTimeLen, SQL_NULL_DATA);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"Daily", "weekly"}));
    r.m_OwnerID = 99;
    r.ListByOwnerID(q);
    EXPECT_EQ(q.Fetch(), 1);
}

TEST_P(RecordShapes, NullOrCutCharValuesReadBackSafely) {
    CODBCQuery& q = m_db.Query();
    TTicketBoxOwners owner;
    std::strcpy(owner.m_Description, "owner");
    int id = owner.Insert(q);

    // NULL: the indicator tells (the SQLite driver also empties the field, PostgreSQL's keeps it).
    m_db.Exec("UPDATE TicketBoxOwners SET Description=NULL WHERE TicketBoxOwnerID=" +
              std::to_string(id));
    TTicketBoxOwners read;
    read.m_TicketBoxOwnerID = id;
    std::strcpy(read.m_Description, "kept");
    ASSERT_EQ(read.Query(q), 0);
    EXPECT_EQ(read.m_DescriptionLen, SQL_NULL_DATA);

    // Longer than char(50) with a two-byte character across the cut: no half character.
    std::string text(49, 'x');
    text += "\xC3\xA9tail";
    m_db.Exec("UPDATE TicketBoxOwners SET Description='" + text +
              "' WHERE TicketBoxOwnerID=" + std::to_string(id));
    ASSERT_EQ(read.Query(q), 0);
    EXPECT_EQ(std::string(read.m_Description), std::string(49, 'x'));
    EXPECT_GT(read.m_DescriptionLen, 50);
}

TEST_P(RecordShapes, NullLongTextInTheMiddleKeepsTheLaterTextsReadable) {
    CODBCQuery& q = m_db.Query();
    TInboundMessages msg;
    msg.m_Body.Set("body");
    msg.m_EmailReplyTo.Set("reply@example.org");
    int id = msg.Insert(q);
    EXPECT_EQ(msg.m_VirusScanStateID, 1);
    m_db.Exec("UPDATE InboundMessages SET EmailCc=NULL WHERE InboundMessageID=" +
              std::to_string(id));
    TInboundMessages read;
    read.m_InboundMessageID = id;
    ASSERT_EQ(read.Query(q), 0);
    EXPECT_EQ(read.m_EmailCc.m_nLen, SQL_NULL_DATA);
    EXPECT_STREQ(read.m_EmailReplyTo.c_str(), "reply@example.org");
    EXPECT_STREQ(read.m_Body.c_str(), "body");
    EXPECT_EQ(read.m_PriorityID, 3);
    EXPECT_EQ(read.m_EmailDateTimeLen, SQL_NULL_DATA);
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordShapes,
                         ::testing::Values(TestBackend::SQLite, TestBackend::PostgreSQL),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

TEST(LongText, CopiesOwnTheirBuffers) {
    TSignatures a;
    a.m_Signature.Set(std::string(5000, 's'));
    a.m_AgentID = 4;
    TSignatures b(a);
    TSignatures c;
    c = a;
    a.m_Signature.Set("changed");
    EXPECT_EQ(std::string(b.m_Signature.c_str()), std::string(5000, 's'));
    EXPECT_EQ(std::string(c.m_Signature.c_str()), std::string(5000, 's'));
    EXPECT_EQ(c.m_AgentID, 4);
    TSignatures& self = c;
    c = self;
    EXPECT_EQ(c.m_Signature.m_nLen, 5000);
    TSignatures d(std::move(c));
    EXPECT_EQ(d.m_Signature.m_nLen, 5000);
}

}  // namespace
