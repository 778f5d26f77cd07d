// The attachment frames of the composer and the note editor: what an upload stores and links,
// what a delete removes, the refusals, and that every answer still lists the owner's files.
#include <filesystem>
#include <string>

#include "pages/messages/MsgAttach.h"
#include "pages/messages/MsgCompAttach.h"
#include "pages/messages/NoteAttach.h"
#include "runtime/PageMap.h"
#include "tests/messages/MessageWorld.h"

namespace fs = std::filesystem;

namespace {

// Drives the three attachment frame pages with hand-built multipart posts and checks the outcome
// in three places: the database rows, the files under the test root and the answer XML. SetUp lays
// down tickets, messages and notes with differing rights; Post then assembles a body, prepares the
// request and runs the page class it is given, returning an empty string on success. Rows, Text,
// Files and Listed read the state left behind, which adds up over the posts of one test, so counts
// depend on the order of the steps.
class UploadFrames : public MessageTest {
protected:
    // Dana may edit box 7 (ticket 40 with outbound messages 6 and 9 and note 30) but not
    // box 8 (ticket 41 with outbound message 7). Contact note 50 exists.
    void SetUp() override {
        MessageTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it is
        // checked here before rows are written to a database that may not be ready.
        if (IsSkipped() || HasFatalFailure()) return;
        Grant(2, 107, 3);
        AddTicket(40);
        AddTicket(41, "TicketBoxID", "8");
        AddOutbound(6, 40, 1, 2);
        AddOutbound(9, 40, 1, 2);
        AddOutbound(7, 41, 1, 2);
        Sql("INSERT INTO TicketNotes (TicketNoteID,TicketID,AgentID,Note) VALUES (30,40,2,'n')");
        Sql("INSERT INTO ContactNotes (ContactNoteID,ContactID,AgentID,Note) VALUES "
            "(50,1,2,'c')");
    }

    // Runs the page of the given class on a multipart post: fields as name/value pairs, and
    // the file part "UPLOADFILE" when fileName is given. Gives the failure as "code: text".
    template <class Page>
    std::string Post(const std::string& query,
                     std::initializer_list<std::pair<const char*, const char*>> fields,
                     const char* fileName = nullptr, const std::string& data = "hello") {
        std::string body;
        // A field becomes the line "--B", its header, an empty line and the value. The boundary B
        // must agree with CONTENT_TYPE below, and the "--B--" after the last part closes the body.
        for (auto [name, value] : fields)
            body += std::string("--B\r\nContent-Disposition: form-data; name=\"") + name +
                    "\"\r\n\r\n" + value + "\r\n";
        // Without a file name the part is left out altogether, which is not the same as sending an
        // empty file. The type is image/png whatever the name's extension.
        if (fileName)
            body += std::string(
                        "--B\r\nContent-Disposition: form-data; name=\"UPLOADFILE\"; "
                        "filename=\"") +
                    fileName + "\"\r\nContent-Type: image/png\r\n\r\n" + data + "\r\n";
        body += "--B--\r\n";
        w->Begin("/frame.orv", query);
        w->http->method = "POST";
        w->http->body = body;
        w->http->vars["CONTENT_TYPE"] = "multipart/form-data; boundary=B";
        // Init follows the assignments of method, body and content type, so the request is
        // prepared from the finished post. The agent's session is attached after that, before the
        // page runs.
        w->request.Init(w->http->Prepare());
        w->request.m_agentSession = &w->agent;
        return RunPage<Page>();
    }

    int Rows(const std::string& table, const std::string& where = "1=1") {
        return Count("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
    // Gives the first column of the first row. The buffer starts zeroed, so a query without a row
    // yields an empty string; 300 bytes hold 299 characters and the terminator, enough for the
    // 255-byte locations tested below.
    std::string Text(const std::string& sql) {
        char text[300] = {};
        SQLLEN len = 0;
        CODBCQuery& q = w->db.Query();
        q.Initialize(1, 0);
        q.BindCol(text, sizeof text, &len);
        q.Execute(sql.c_str());
        q.Fetch();
        q.Reset(true);
        return text;
    }
    // Looks for the upload element in the last answer, so it can be asked after a refused post as
    // well as after a successful one.
    bool Listed() const { return w->Xml().find("<Upload ID=\"") != std::string::npos; }
    // Counts regular files at any depth and ignores the folders themselves. The iterator throws if
    // the folder does not exist.
    static int Files(const std::string& folder) {
        int n = 0;
        for (auto& e : fs::recursive_directory_iterator(folder)) n += e.is_regular_file();
        return n;
    }
};

TEST_P(UploadFrames, AddStoresLinksAndLists) {
    // The name is sent with a full client path; the FileName check below expects the folders and
    // drive to be gone.
    ASSERT_EQ(Post<CMsgAttach>("message=6", {{"ACTION", "add"}}, "C:\\pics\\logo.png"), "");
    ASSERT_EQ(Rows("Attachments"), 1);
    const std::string location = Text("SELECT AttachmentLocation FROM Attachments");
    EXPECT_TRUE(fs::exists(Path("out", location))) << location;
    EXPECT_EQ(location.find(m_root), std::string::npos);  // kept relative to its folder
    EXPECT_EQ(Text("SELECT FileName FROM Attachments"), "logo.png");
    EXPECT_EQ(Text("SELECT ContentDisposition FROM Attachments"), "attachment");
    // FileSize 5 is the length of the default data "hello", and image/png comes from the part's
    // Content-Type header in Post.
    EXPECT_EQ(Rows("Attachments",
                   "FileSize=5 AND MediaType='image' AND MediaSubType='png' AND "
                   "IsInbound=0"),
              1);
    EXPECT_EQ(Rows("OutboundMessageAttachments", "OutboundMessageID=6"), 1);
    EXPECT_TRUE(Listed());
    EXPECT_NE(w->Xml().find("logo.png"), std::string::npos) << w->Xml();

    // The composer without a message: the Signatures folder, an inline part and no link.
    ASSERT_EQ(Post<CMsgCompAttach>("message=0&CONTENTID=img7", {{"ACTION", "add"}}, "sig.png"), "");
    EXPECT_EQ(Text("SELECT AttachmentLocation FROM Attachments WHERE ContentID='img7'"),
              "Signatures/sig.png");
    EXPECT_EQ(Text("SELECT ContentDisposition FROM Attachments WHERE ContentID='img7'"), "inline");
    // Counts the whole table: the one row is still the link of the first upload, so the post with
    // message=0 added none.
    EXPECT_EQ(Rows("OutboundMessageAttachments"), 1);

    // A ticket note's file goes to the note folder and its link table.
    ASSERT_EQ(Post<CNoteAttach>("noteid=30&notetype=1", {{"ACTION", "add"}}, "n.txt"), "");
    EXPECT_EQ(Rows("NoteAttachments", "NoteID=30 AND NoteTypeID=1"), 1);
    EXPECT_EQ(Text("SELECT ContentDisposition FROM Attachments WHERE FileName='n.txt'"),
              "noteattachment");
    EXPECT_EQ(Files(m_root + "/notes"), 1);
}

// A name as long as a file system allows, under a folder of any length: the row keeps the whole
// location of the file, which opens.
TEST_P(UploadFrames, ALongNameIsStoredWholeAndOpens) {
    std::string accents;
    // Two bytes per character: 125 of them make 250 bytes, 254 with ".pdf", the same byte length
    // as the plain name. Cutting this name at an arbitrary byte could split a character.
    for (int i = 0; i < 125; ++i) accents += "\xC3\xA9";
    for (const std::string& name : {std::string(250, 'n') + ".pdf", accents + ".pdf"}) {
        ASSERT_EQ(Post<CMsgAttach>("message=6", {{"ACTION", "add"}}, name.c_str()), "");
        // Rows of earlier rounds stay in the table, so the highest id picks the upload just made.
        const std::string location = Text(
            "SELECT AttachmentLocation FROM Attachments WHERE AttachmentID=(SELECT "
            "MAX(AttachmentID) FROM Attachments)");
        EXPECT_TRUE(fs::exists(Path("out", location))) << location;
        EXPECT_LE(location.size(), 255u);
        // If the stored name has to be shortened, the cut must come before the extension.
        EXPECT_EQ(location.substr(location.size() - 4), ".pdf");
    }
}

TEST_P(UploadFrames, AddWithoutFileStillListsWithNewUploadID) {
    // An add without a file part is no failure: it stores nothing and answers with the list.
    ASSERT_EQ(Post<CMsgCompAttach>("message=6", {{"ACTION", "add"}}), "");
    EXPECT_EQ(Rows("Attachments"), 0);
    EXPECT_TRUE(Listed());
    const std::string first = w->Xml();
    ASSERT_EQ(Post<CMsgCompAttach>("message=6", {}), "");
    EXPECT_NE(w->Xml(), first);  // a fresh upload id each time
}

TEST_P(UploadFrames, InfectedUploadLeavesNoFileNoRowButAList) {
    SetParameter(12, "1");
    w->engine->virus = "Eicar";
    // The scan engine here only returns a preset result and moves no file, so the test puts the
    // quarantined copy where an upload with message=0 would land, under Signatures. The page has
    // to remove it, as the last count shows.
    fs::create_directories(m_root + "/quarantine/Signatures");
    std::ofstream(m_root + "/quarantine/Signatures/q.png") << "x";
    w->engine->scanResult = 3;  // quarantined
    EXPECT_EQ(Post<CMsgCompAttach>("message=0", {{"ACTION", "add"}}, "q.png").substr(0, 5),
              "1030:");
    EXPECT_TRUE(Listed());
    w->engine->scanResult = 4;  // infected
    EXPECT_EQ(Post<CMsgAttach>("message=6", {{"ACTION", "add"}}, "v.png").substr(0, 5), "1030:");
    // Checked after both refusals, so neither the quarantined nor the infected upload may leave a
    // row or a file.
    EXPECT_EQ(Rows("Attachments"), 0);
    EXPECT_EQ(Files(m_root + "/out"), 0);
    EXPECT_EQ(Files(m_root + "/quarantine"), 0);
}

TEST_P(UploadFrames, DeleteRemovesTheFileOnlyWithItsLastLink) {
    AddAttachment(70, "shared.txt", 1, 2, 0);
    AddAttachment(71, "own.txt", 1, 2, 0);
    AddAttachment(72, "note.txt", 1, 2, 0);
    for (const char* name : {"shared.txt", "own.txt"}) WriteFile("out", name);
    WriteFile("notes", "note.txt");
    // Attachment 70 hangs on messages 6 and 9, 71 on message 6 alone and 72 on contact note 50;
    // these link counts decide which files may go.
    Sql("INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (70,6)");
    Sql("INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (70,9)");
    Sql("INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (71,6)");
    Sql("INSERT INTO NoteAttachments (NoteID,NoteTypeID,AttachmentID) VALUES (50,2,72)");

    // Drops the link (70,6). The link (70,9) remains, so the row and the file must stay.
    ASSERT_EQ(Post<CMsgAttach>("message=6", {{"ACTION", "delete"}, {"SelectID", "70"}}), "");
    EXPECT_EQ(Rows("OutboundMessageAttachments", "AttachmentID=70"), 1);
    EXPECT_TRUE(Exists("out", "shared.txt"));
    ExpectGolden(w->Xml(), "download/attachments-after-unlink", {"ID"});
    ASSERT_EQ(Post<CMsgCompAttach>("message=6", {{"ACTION", "delete"}, {"SelectID", "71"}}), "");
    EXPECT_EQ(Rows("Attachments", "AttachmentID=71"), 0);
    EXPECT_FALSE(Exists("out", "own.txt"));
    // Another message's file is not this message's to delete.
    ASSERT_EQ(Post<CMsgAttach>("message=6", {{"ACTION", "delete"}, {"SelectID", "70"}}), "");
    // Repeating the delete still answers without a failure. Message 6 has no link to 70 any more,
    // and the row survives because message 9 holds one.
    ASSERT_EQ(Post<CMsgAttach>("message=6", {{"ACTION", "delete"}, {"SelectID", "70"}}), "");
    EXPECT_EQ(Rows("Attachments", "AttachmentID=70"), 1);

    ASSERT_EQ(Post<CNoteAttach>("noteid=50&notetype=2", {{"ACTION", "delete"}, {"SelectID", "72"}}),
              "");
    EXPECT_EQ(Rows("Attachments", "AttachmentID=72"), 0);
    EXPECT_FALSE(Exists("notes", "note.txt"));
}

TEST_P(UploadFrames, Refusals) {
    struct Case {
        const char* page;
        const char* query;
        // Read by the "comp" rows alone: true posts an add with a file, false posts no fields, so
        // listing is refused as well. The "note" and "msg" rows post an add with x.png whatever it
        // says.
        bool add;
        const char* code;
    };
    const Case cases[] = {
        {"note", "noteid=30&notetype=0", false, "771:"},
        {"note", "noteid=99&notetype=2", false, "771:"},
        {"note", "noteid=30", false, "1536:"},
        {"comp", "message=7", true, "1283:"},  // box 8: no right
        {"comp", "message=7", false, "1283:"},
        {"comp", "message=99", true, "771:"},
        {"msg", "message=0", true, "771:"},  // a link to no message
        {"msg", "message=6&isinbound=1", true, "771:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + "?" + c.query);
        std::initializer_list<std::pair<const char*, const char*>> add = {{"ACTION", "add"}};
        std::string failure;
        if (std::string(c.page) == "note")
            failure = Post<CNoteAttach>(c.query, add, "x.png");
        else if (std::string(c.page) == "comp")
            failure = c.add ? Post<CMsgCompAttach>(c.query, add, "x.png")
                            : Post<CMsgCompAttach>(c.query, {});
        else
            failure = Post<CMsgAttach>(c.query, add, "x.png");
        // The expected code includes its colon, so a longer number beginning with the same digits
        // does not match.
        EXPECT_EQ(failure.substr(0, std::string(c.code).size()), c.code) << failure;
    }
    // Every refused add above carried x.png; none may have left a row or a stored file.
    EXPECT_EQ(Rows("Attachments"), 0);
    EXPECT_EQ(Files(m_root + "/out"), 0);
    // A delete that names no SelectID is refused, even on a message the agent may edit.
    EXPECT_EQ(Post<CMsgAttach>("message=6", {{"ACTION", "delete"}}).substr(0, 5), "1537:");
    EXPECT_FALSE(w->request.m_useExceptionStylesheet);
}

MESSAGE_TEST_DATABASES(UploadFrames);

}  // namespace
