// Standard responses: showing and editing, saving from the form, the draft rule, favorites,
// deletion with the automatic replies that use a response, and the lists.
#include <algorithm>

#include "domain/AccessLevels.h"
#include "pages/messages/StdResponse.h"
#include "tests/stdresp/StdRespFixture.h"

namespace {

// Drives CStdResponse through its show, edit and list addresses on each database kind, and checks
// both the XML it writes and the rows it leaves behind. Requests with a form go through Post or
// RunForm, the others through Run; an empty answer means success and a refusal starts with its
// code. The action travels in the query or the form, and negative list ids choose the special
// lists: -1 most used, -2 favorites, -3 search. Tests start as the administrator and change agent
// with As where rights matter, and that agent stays signed in until the next As.
class StdResponseTest : public StdRespPages {
protected:
    std::string Post(const std::string& query, const std::string& form) {
        return RunForm<CStdResponse>("/editstdresponse.orv", query, form);
    }
    // Id 0 asks for a new response, any other id for an update. The body decodes to two lines
    // parted by a bare carriage return, with "<two>" in brackets to show how markup is treated.
    // Extra lands right behind "SAVEDATTACHMENT=", so further fields must start with "&".
    static std::string Form(int id, int category, const std::string& subject,
                            const std::string& extra = "") {
        return "ID=" + std::to_string(id) +
               "&ACTION=update&CATEGORYID=" + std::to_string(category) + "&SUBJECT=" + subject +
               "&BODY=Line+one%0DLine+%3Ctwo%3E&NOTES=see+http%3A%2F%2Fx.example&"
               "SAVEDATTACHMENT=" +
               extra;
    }
};

TEST_P(StdResponseTest, ShowAndEdit) {
    // Written by agent 2 but read by agent 1, whose favorite it is. Subject and body hold
    // brackets, and body and note a bare carriage return, so the golden documents cover escaping
    // and line breaks.
    AddResponse(100, 10, "Refund <policy>", "Line one\rLine <two>", "Note\rtwo", 2);
    w->Exec(
        {"INSERT INTO StdResponseFavorites (StdResponseFavoritesID,StandardResponseID,AgentID) "
         "VALUES (1,100,1)"});
    ASSERT_EQ(Run<CStdResponse>("/stdresponse.orv", "ID=100&CATEGORYID=10"), "");
    ExpectGolden(w->Xml(), "stdresp/stdresponse-show");
    // The editor gets the raw note and, for plain text, the body converted to HTML; the
    // category choices hold the two built-in ones.
    ASSERT_EQ(Run<CStdResponse>("/editstdresponse.orv", "ID=100&CATEGORYID=10"), "");
    ExpectGolden(w->Xml(), "stdresp/editstdresponse-edit", {"ID"});
    EXPECT_EQ(Run<CStdResponse>("/stdresponse.orv", "ID=999"),
              "ORV 771: Invalid StandardResponseID (999)");
}

TEST_P(StdResponseTest, InsertAndUpdateFromTheForm) {
    ASSERT_EQ(Post("", Form(0, 10, "Hello") + "&chkKeywords=on&keywords=refund"), "");
    // After saving, the page goes on to the view of the response instead of back to the editor.
    EXPECT_EQ(entry.path, "stdresponse.orv");
    EXPECT_TRUE(Has("UpdateStdList=\"1\"")) << w->Xml();
    // The database chose the id, so it is looked up by the subject; the update below needs it.
    const std::string id =
        Text("SELECT StandardResponseID FROM StandardResponses WHERE Subject='Hello'");
    ASSERT_NE(id, "<none>");
    EXPECT_EQ(Text("SELECT Keywords FROM StandardResponses WHERE StandardResponseID=" + id),
              "refund");
    EXPECT_EQ(Text("SELECT AgentID FROM StandardResponses WHERE StandardResponseID=" + id), "1");

    // Without the check box the keywords are left as stored.
    ASSERT_EQ(Post("", Form(std::stoi(id), 11, "Hello again")), "");
    EXPECT_EQ(Text("SELECT Subject FROM StandardResponses WHERE StandardResponseID=" + id),
              "Hello again");
    EXPECT_EQ(Text("SELECT StdResponseCatID FROM StandardResponses WHERE StandardResponseID=" + id),
              "11");
    EXPECT_EQ(Text("SELECT Keywords FROM StandardResponses WHERE StandardResponseID=" + id),
              "refund");

    // An unknown id is refused, not taken as a new response.
    EXPECT_EQ(Post("", Form(4242, 11, "x")), "ORV 771: Invalid StandardResponseID (4242)");
    // A subject of 101 characters is refused, and so is a form that lacks the body, notes and
    // attachment fields. Only the code is compared, as the message text follows it.
    EXPECT_EQ(Post("", Form(0, 10, std::string(101, 's'))).substr(0, 8), "ORV 1539");
    EXPECT_EQ(Post("", "ACTION=update&CATEGORYID=10&SUBJECT=x").substr(0, 8), "ORV 1537");
}

TEST_P(StdResponseTest, DraftsAreTheAuthorsOwn) {
    // Category 1 holds the drafts. Response 200 is a draft but not Dana's, and 201 is Dana's but
    // no draft, so the cases tell authorship and place apart: with view rights she needs both.
    AddResponse(200, 1, "Eli draft", "x", "", 3);
    AddResponse(201, 10, "Dana filed", "x", "", 2);
    w->As(2, false, "Dana");  // view rights only
    struct Case {
        const char* what;
        std::string query, form;
        const char* result;  // prefix
    } cases[] = {
        {"new draft", "", Form(0, 1, "Dana draft"), ""},
        {"new elsewhere", "", Form(0, 10, "Dana filed 2"), "ORV 1283"},
        {"another's draft", "", Form(200, 1, "Mine now"), "ORV 1283"},
        {"own response moved into drafts", "", Form(201, 1, "Moved"), "ORV 1283"},
        {"delete another's draft", "ID=200&CATEGORYID=1&ACTION=delete", "", "ORV 1283"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case without a form is sent as a plain request with its query, the others as a posted
        // form.
        const std::string result =
            c.form.empty() ? Run<CStdResponse>("/stdresponse.orv", c.query) : Post(c.query, c.form);
        // The refusals are proved by their code, the new draft by its row, which is read back
        // below.
        EXPECT_EQ(result.substr(0, std::strlen(c.result)), c.result) << result;
    }
    const std::string id =
        Text("SELECT StandardResponseID FROM StandardResponses WHERE Subject='Dana draft'");
    ASSERT_NE(id, "<none>");
    // Dana's own draft goes through update, edit and delete in this order, since the later steps
    // need the row still live.
    ASSERT_EQ(Post("", Form(std::stoi(id), 1, "Dana draft 2")), "");
    ASSERT_EQ(Run<CStdResponse>("/editstdresponse.orv", "ID=" + id + "&CATEGORYID=1"), "");
    EXPECT_TRUE(Has("DraftAccess=\"1\"")) << w->Xml();
    ASSERT_EQ(Run<CStdResponse>("/stdresponse.orv", "ID=" + id + "&CATEGORYID=1&ACTION=delete"),
              "");
    // Deleting only sets the mark; the row stays and can still be read.
    EXPECT_EQ(Text("SELECT IsDeleted FROM StandardResponses WHERE StandardResponseID=" + id), "1");
    // The editor offers a view-only author the drafts alone.
    ASSERT_EQ(Run<CStdResponse>("/editstdresponse.orv", "ID=0&CATEGORYID=1"), "");
    EXPECT_TRUE(Has("<name>Drafts</name>")) << w->Xml();
    EXPECT_FALSE(Has("Refunds") || Has("Uncategorized")) << w->Xml();
}

TEST_P(StdResponseTest, Favorites) {
    AddResponse(100, 10, "Refund policy", "x");
    ASSERT_EQ(Run<CStdResponse>("/stdresponse.orv", "ID=100&ACTION=addfavorite"), "");
    EXPECT_TRUE(Has("FavoriteMod=\"1\"") && Has("IsFavorite=\"1\"")) << w->Xml();
    // Adding the same favorite twice is no error: the second call reports FavoriteMod 0 and the
    // table keeps its single row.
    ASSERT_EQ(Run<CStdResponse>("/stdresponse.orv", "ID=100&ACTION=addfavorite"), "");
    EXPECT_TRUE(Has("FavoriteMod=\"0\"")) << w->Xml();
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM StdResponseFavorites"), 1);
    ASSERT_EQ(Run<CStdResponse>("/stdresponse.orv", "ID=100&ACTION=removefavorite"), "");
    EXPECT_TRUE(Has("IsFavorite=\"0\"")) << w->Xml();
    // Response 100 still exists; what is missing is the favorite, and removing it again is
    // answered with the invalid-id text.
    EXPECT_EQ(Run<CStdResponse>("/stdresponse.orv", "ID=100&ACTION=removefavorite"),
              "ORV 771: Invalid StandardResponseID (100)");
}

TEST_P(StdResponseTest, DeleteSwitchesOffAutomaticReplies) {
    AddResponse(100, 10, "B second", "x");
    AddResponse(101, 10, "A first", "x");
    // A routing rule and a ticket box both reply with response 100, so its deletion has to clear
    // two tables.
    w->Exec(
        {"INSERT INTO RoutingRules (RoutingRuleID,RuleDescrip,IsEnabled,OrderIndex,"
         "AutoReplyEnable,AutoReplyWithStdResponse) VALUES (5,'r',1,1,1,100)",
         "UPDATE TicketBoxes SET AutoReplyEnable=1,AutoReplyWithStdResponse=100 WHERE "
         "TicketBoxID=7"});
    ASSERT_EQ(Run<CStdResponse>("/stdresponse.orv", "ID=100&CATEGORYID=10&ACTION=delete"), "");
    EXPECT_EQ(Text("SELECT AutoReplyWithStdResponse FROM RoutingRules WHERE RoutingRuleID=5"), "0");
    EXPECT_EQ(Text("SELECT AutoReplyWithStdResponse FROM TicketBoxes WHERE TicketBoxID=7"), "0");
    // Two rows were changed, yet the engine is told just once, with kind 0.
    EXPECT_EQ(engine->notices, std::vector<int>{0});
    // The first live response of the category is shown next.
    EXPECT_TRUE(Has("ID=\"101\"")) << w->Xml();

    // No rule uses the last one: no notice, and an empty form is shown.
    ASSERT_EQ(Run<CStdResponse>("/stdresponse.orv", "ID=101&CATEGORYID=10&ACTION=delete"), "");
    // Still the one notice from the first deletion.
    EXPECT_EQ(engine->notices.size(), 1u);
    EXPECT_TRUE(Has("ID=\"0\"")) << w->Xml();
    EXPECT_EQ(Run<CStdResponse>("/stdresponse.orv", "ID=555&ACTION=delete"),
              "ORV 771: Invalid StandardResponseID (555)");
    // Eli's level 3 lets him change responses but not delete them. Response 100 is already marked
    // deleted by now, and the answer is still the one about rights.
    w->As(3, false, "Eli");
    EXPECT_EQ(
        Run<CStdResponse>("/stdresponse.orv", "ID=100&CATEGORYID=10&ACTION=delete").substr(0, 8),
        "ORV 1283");
}

TEST_P(StdResponseTest, Lists) {
    // Category 10 gets two live responses and a deleted one, and 103 lies in category 11. The
    // quotes, brackets and line break in 100 test how the list writes such texts.
    AddResponse(100, 10, "Refund <b>", "Body \"one\"\r\nnext", "");
    AddResponse(101, 10, "Partial refund", "two", "a note about money");
    AddResponse(102, 10, "Old refund", "three", "", 1, 1);
    AddResponse(103, 11, "Sales 100%", "four");
    ASSERT_EQ(Run<CStdResponse>("/stdresponselist.orv", "ID=10"), "");
    ExpectGolden(w->Xml(), "stdresp/stdresponselist-category");

    // Most used: at most 25, most used first, deleted ones left out, with the bodies.
    std::vector<std::string> sql;
    // Response 300+i is used i+1 times, so no two counts are equal and the order is certain: 329
    // leads with 30 uses. The 25th row, index 24, is then 329-24=305 with 6 uses, and 300 to 304
    // fall off the list.
    for (int i = 0; i < 30; ++i) {
        const int id = 300 + i;
        AddResponse(id, 11, ("Used " + std::to_string(i)).c_str(), "b");
        for (int n = 0; n <= i; ++n)
            sql.push_back(
                "INSERT INTO StandardResponseUsage (StandardResponseID,AgentID,DateUsed) "
                "VALUES (" +
                std::to_string(id) + ",1,'2024-03-03 10:00:00')");
    }
    // The deleted response gets 50 uses, more than the leader's 30, so it would stand first if
    // deleted ones were counted.
    for (int n = 0; n < 50; ++n)
        sql.push_back(
            "INSERT INTO StandardResponseUsage (StandardResponseID,AgentID,DateUsed) "
            "VALUES (102,1,'2024-03-03 10:00:00')");
    for (const auto& s : sql) w->db.Exec(s.c_str());
    ASSERT_EQ(Run<CStdResponse>("/stdresponselist.orv", "ID=-1"), "");
    EXPECT_TRUE(Has("rowIndex=\"0\" ID=\"329\" Subject=\"Used 29\"")) << w->Xml();
    EXPECT_TRUE(Has("UsageCount=\"30\"")) << w->Xml();
    EXPECT_TRUE(Has("rowIndex=\"24\" ID=\"305\"")) << w->Xml();
    EXPECT_FALSE(Has("rowIndex=\"25\"")) << w->Xml();
    EXPECT_FALSE(Has("ID=\"102\"")) << w->Xml();
    EXPECT_FALSE(Has("<SRBody>")) << w->Xml();  // the list page shows no bodies

    w->Exec(
        {"INSERT INTO StdResponseFavorites (StdResponseFavoritesID,StandardResponseID,AgentID) "
         "VALUES (1,100,1)"});
    ASSERT_EQ(Run<CStdResponse>("/stdresponselist.orv", "ID=-2"), "");
    ExpectGolden(w->Xml(), "stdresp/stdresponselist-favorites");
}

TEST_P(StdResponseTest, Search) {
    AddResponse(100, 10, "Refund", "full refund in 10% of cases", "");
    AddResponse(101, 10, "Partial refund", "two", "a note about money");
    AddResponse(102, 11, "Old refund", "three", "", 1, 1);
    AddResponse(103, 11, "Refund_x", "10 cases", "");
    // With optSubject=1 the whole subject must match: "Refund" finds 100 but not "Refund_x". With
    // 0 the text may stand anywhere, in capitals or not. "10%25" decodes to "10%", which 103 with
    // "10 cases" would also match if the sign were a wildcard. Two filled fields must both match,
    // and an empty form finds nothing rather than everything.
    struct Case {
        const char* form;
        std::vector<int> ids;
    } cases[] = {
        {"optSubject=1&txtSubject=Refund", {100}},
        {"optSubject=0&txtSubject=refund", {100, 101, 102, 103}},
        {"txtSubject=Refund_", {103}},  // "_" is no wildcard
        {"txtContent=10%25", {100}},    // nor is "%"
        {"txtNote=money", {101}},       // the note alone
        {"txtSubject=old", {102}},      // deleted ones are found
        {"txtSubject=refund&txtContent=cases", {100, 103}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        ASSERT_EQ(RunForm<CStdResponse>("/stdresponselist.orv", "ID=-3", c.form), "");
        int rows = 0;
        // The blank after the name keeps longer element names out of the count, and the step of p
        // past each hit keeps the loop from finding it again.
        for (size_t p = 0; (p = w->Xml().find("<StdResponse ", p)) != std::string::npos; ++p)
            ++rows;
        // The count and the ids together prove the exact set: the right number of rows, with each
        // wanted id among them.
        EXPECT_EQ(rows, static_cast<int>(c.ids.size())) << w->Xml();
        for (int id : c.ids) EXPECT_TRUE(Has("ID=\"" + std::to_string(id) + "\"")) << id;
    }
    // The last case found nothing, so a search with a hit is run again to see the category's name.
    ASSERT_EQ(RunForm<CStdResponse>("/stdresponselist.orv", "ID=-3", "txtNote=money"), "");
    EXPECT_TRUE(Has("CategoryName=\"Refunds\"")) << w->Xml();
}

// The built-in categories have no row: their responses are found all the same, named; a
// draft only by its author unless the agent manages all responses.
TEST_P(StdResponseTest, SearchFindsBuiltInCategoriesAndOnlyOwnDrafts) {
    // All three subjects contain "reply", so one search reaches them and only the rights decide
    // what is shown. Category 0 is the uncategorized one, 1 the drafts.
    AddResponse(110, 0, "Loose reply", "x", "", 1);
    AddResponse(111, 1, "Dana draft reply", "x", "", 2);
    AddResponse(112, 1, "Eli draft reply", "x", "", 3);
    struct Case {
        int agent;
        bool manager;
        std::vector<int> ids;
    } cases[] = {
        {1, true, {110, 111, 112}},
        {2, false, {110, 111}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.agent);
        // The manager's case relies on the sign-in from SetUp and must stay first, as nothing here
        // signs the administrator in again.
        if (!c.manager) w->As(c.agent, false, "Dana");
        ASSERT_EQ(RunForm<CStdResponse>("/stdresponselist.orv", "ID=-3", "txtSubject=reply"), "");
        for (int id : {110, 111, 112}) {
            // Runs over all three ids, not just the wanted ones, so for Dana it also proves that
            // Eli's draft 112 is left out.
            const bool wanted = std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end();
            EXPECT_EQ(Has("ID=\"" + std::to_string(id) + "\""), wanted) << id << w->Xml();
        }
        EXPECT_TRUE(Has("CategoryName=\"Uncategorized\"")) << w->Xml();
        EXPECT_TRUE(Has("CategoryName=\"Drafts\"")) << w->Xml();
    }
}

TEST_P(StdResponseTest, InsertIntoAMessage) {
    AddResponse(100, 10, "Refund", "x");
    // Attachment 70 belongs to response 100, and message 900 to ticket 40 in box 7. Inserting the
    // response must link the attachment to the message.
    w->Exec(
        {"INSERT INTO Attachments (AttachmentID,AttachmentLocation,MediaType,MediaSubType,"
         "ContentDisposition,FileName,FileSize,VirusScanStateID,VirusName,ContentID,IsInbound) "
         "VALUES (70,'a/b.txt','text','plain','attachment','b.txt',3,2,'','',0)",
         "INSERT INTO StdResponseAttachments (StdResponseAttachID,StandardResponseID,"
         "AttachmentID) VALUES (1,100,70)",
         "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
         "PriorityID,DateCreated,OpenTimestamp,OpenMins,IsDeleted,LockedBy,TicketCategoryID,"
         "UseTickler,FolderID) VALUES (40,2,7,0,'Refund','',3,'2024-03-05 09:30:00',"
         "'2024-03-05 09:30:00',0,0,0,1,0,0)",
         "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,EmailFrom,Subject,MediaType,"
         "MediaSubType,IsDeleted,OutboundMessageStateID,OutboundMessageTypeID,AgentID,"
         "EmailDateTime) VALUES (900,40,'desk@example.com','RE: Refund','text','plain',3,1,3,2,"
         "'2024-03-05 10:00:00')"});
    // Eli may use responses but not change the message's ticket: nothing is recorded.
    w->As(3, false, "Eli");
    EXPECT_EQ(Run<CStdResponse>("/stdresponse.orv", "InsertResponse=100&MESSAGE=900").substr(0, 8),
              "ORV 1283");
    // The refusal has to come before the first write, so neither the use nor the attachment may be
    // stored.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM StandardResponseUsage"), 0);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM OutboundMessageAttachments"), 0);
    w->As(1, true, "Administrator");
    // Message 901 does not exist. The code has three digits here, so seven characters are compared
    // instead of eight.
    EXPECT_EQ(Run<CStdResponse>("/stdresponse.orv", "InsertResponse=100&MESSAGE=901").substr(0, 7),
              "ORV 771");
    ASSERT_EQ(Run<CStdResponse>("/stdresponse.orv", "InsertResponse=100&MESSAGE=900"), "");
    // A successful insertion leaves two traces: one use by the agent signed in, and the attachment
    // linked to the message under its own id 70.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM StandardResponseUsage WHERE StandardResponseID=100 "
                       "AND AgentID=1"),
              1);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM OutboundMessageAttachments WHERE "
                       "OutboundMessageID=900 AND AttachmentID=70"),
              1);
    // Without a message there is nothing to insert into, which has a code of its own.
    EXPECT_EQ(Run<CStdResponse>("/stdresponse.orv", "InsertResponse=100").substr(0, 8), "ORV 1536");
    // A used response is only acknowledged.
    ASSERT_EQ(Run<CStdResponse>("/stdresponse.orv", "UsedResponse=100"), "");
    EXPECT_FALSE(Has("StdResponse")) << w->Xml();
}

TEST_P(StdResponseTest, ComposerListsCarryTheBodies) {
    AddResponse(100, 10, "Refund <b>", "Body \"one\"\r\nnext");
    AddResponse(101, 11, "Sales hours", "Nine to five");
    AddResponse(102, 10, "Old refund", "gone", "", 1, 1);
    w->Begin("/newmessage.orv", "");
    // The page is built directly on the begun request, because these lists are called as methods
    // and not through an address.
    CStdResponse page(&w->request);
    // Ticket category 5 leads to response category 10 through the shared name; the ids have
    // nothing in common.
    page.ListByTicketCategory(5);  // "Refunds", by name
    // As stored: the page that shows them escapes them.
    EXPECT_TRUE(Has("Subject=\"Refund &lt;b&gt;\"")) << w->Xml();
    EXPECT_TRUE(Has("<SRBody>Body \"one\"")) << w->Xml();
    // Checked before the next call, which writes "Sales hours" on purpose.
    EXPECT_FALSE(Has("Old refund") || Has("Sales hours")) << w->Xml();
    page.ListByTicketBox(7);  // "Sales"
    EXPECT_TRUE(Has("<SRBody>Nine to five</SRBody>")) << w->Xml();
    w->As(9, false, "Nobody");
    // Drops the access levels held so far, so that agent 9 is judged by the stored rights.
    domain::CAccessLevels::Instance().Clear();
    // No runner stands in between, so the refusal arrives as the exception itself and not as a
    // text.
    EXPECT_THROW(page.ListFavorites(), CORVException);
}

// Each test runs once per kind; the PostgreSQL runs are skipped where no such database is
// available.
INSTANTIATE_TEST_SUITE_P(Db, StdResponseTest, STDRESP_DB_KINDS);

}  // namespace
