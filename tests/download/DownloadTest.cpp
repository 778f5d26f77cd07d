// The download page: which attachment each parameter set picks, the file answer it sets up,
// its refusals (missing, infected, no right on the ticket) and the plug-in installer pages.
#include <string>

#include "pages/messages/Download.h"
#include "runtime/PageMap.h"
#include "tests/archive/ArchiveFixture.h"
#include "tests/archive/ArchiveRowWriters.h"
#include "tests/messages/MessageWorld.h"

namespace {

class Download : public MessageTest {
protected:
    // Ticket 40 in box 7 (Dana may read), ticket 41 in box 8 (nobody but admins). Attachment 60
    // inbound on message 5 (cid "img1"), 61 outbound on message 6 (cid "img1" too), 62 inbound
    // on message 7 of ticket 41, 63 unscanned, 64 infected, 65 with its file missing.
    void SetUp() override {
        MessageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Grant(2, 107, 2);
        AddTicket(40);
        AddTicket(41, "TicketBoxID", "8");
        AddInbound(5, 40);
        AddOutbound(6, 40, 1, 2);
        AddInbound(7, 41);
        struct Row {
            int id;
            const char* location;
            int state, inbound;
            const char* cid;
        };
        for (Row r : {Row{60, "a.txt", 2, 1, "img1"}, Row{61, "b.txt", 2, 0, "img1"},
                      Row{62, "c.txt", 2, 1, ""}, Row{63, "d.txt", 1, 1, ""},
                      Row{64, "e.txt", 6, 1, ""}, Row{65, "gone.txt", 2, 1, ""}}) {
            AddAttachment(r.id, r.location, 1, r.state, r.inbound);
            Sql("UPDATE Attachments SET ContentID='" + std::string(r.cid) +
                "', FileName='Report \"Q1\".txt', MediaSubType='html' WHERE AttachmentID=" +
                std::to_string(r.id));
            if (r.inbound)
                WriteFile("in", r.location);
            else
                WriteFile("out", r.location);
        }
        std::filesystem::remove(Path("in", "gone.txt"));
        for (auto [id, msg] : {std::pair{60, 5}, {62, 7}, {63, 5}, {64, 5}, {65, 5}})
            Sql("INSERT INTO InboundMessageAttachments (AttachmentID,InboundMessageID) VALUES (" +
                std::to_string(id) + "," + std::to_string(msg) + ")");
        Sql("INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES "
            "(61,6)");
    }

    // Runs the page for query; the entry as set up, or the failure as "code: text".
    std::string Run(const std::string& query, PageEntry_t* out = nullptr) {
        w->Begin("/download.orv", query);
        PageEntry_t entry;
        entry.type = kOutputFile;
        entry.title = "registered/type";
        const std::string failure = ServePage<CDownload>(w->request, entry, DescribeCodeAndText);
        if (out) *out = entry;
        return failure;
    }
};

TEST_P(Download, ParametersPickTheAttachmentInOrder) {
    struct Case {
        const char* query;
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {"ID=60", "in", "a.txt"},
        {"ID=61", "out", "b.txt"},
        {"CID=img1&MSGID=6&INBOUND=0", "out", "b.txt"},
        {"CID=img1&MSGID=5&INBOUND=1", "in", "a.txt"},
        // Not linked to the named message: the first attachment with that content id.
        {"CID=img1&MSGID=7&INBOUND=1", "in", "a.txt"},
        {"CID=img1", "in", "a.txt"},
        {"FILENAME=a.txt&ID=61", "in", "a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        PageEntry_t entry;
        ASSERT_EQ(Run(c.query, &entry), "");
        EXPECT_EQ(entry.type, kOutputFile);
        EXPECT_EQ(entry.path, Path(c.folder, c.file));
        EXPECT_EQ(entry.fileName, "Report \"Q1\".txt");
        EXPECT_EQ(entry.title, "text/html");
    }
}

TEST_P(Download, FailuresAreClear) {
    struct Case {
        const char* query;
        const char* failure;
    };
    // Named as the agent knows it: no server path in an answer.
    const std::string missing = "1034: Error - Unable to find attachment Report \"Q1\".txt";
    const Case cases[] = {
        {"ID=99", "771: Error - Invalid AttachmentID 99"},
        {"CID=nope", "771: Error - Invalid Attachment ContentID (nope)"},
        // Only inbound locations match.
        {"FILENAME=b.txt", "771: Error - Invalid Inbound Attachment Filename (b.txt)"},
        {"ID=65", missing.c_str()},
        {"ID=62", nullptr},  // ticket in a box Dana may not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string failure = Run(c.query);
        if (c.failure)
            EXPECT_EQ(failure.substr(0, std::string(c.failure).size()), c.failure);
        else
            EXPECT_EQ(failure.substr(0, 5), "1283:");
        EXPECT_EQ(failure.find(Path("in", "")), std::string::npos);
    }
    EXPECT_EQ(Run("").substr(0, 5), "1536:");
    EXPECT_EQ(Run("ID=64").substr(0, 5), "1030:");
    EXPECT_EQ(w->engine->scanCalls, 0);

    w->As(1, true, "admin");
    EXPECT_EQ(Run("ID=62"), "");
}

TEST_P(Download, OnlyUnscannedFilesAreScannedAndInfectedOnesRefused) {
    SetParameter(12, "1");
    ASSERT_EQ(Run("ID=60"), "");
    EXPECT_EQ(w->engine->scanCalls, 0);
    w->engine->scanResult = 0;  // clean
    ASSERT_EQ(Run("ID=63"), "");
    EXPECT_EQ(w->engine->scanCalls, 1);

    Sql("UPDATE Attachments SET VirusScanStateID=1 WHERE AttachmentID=63");
    w->engine->scanResult = 4;  // infected
    w->engine->virus = "Eicar";
    EXPECT_EQ(Run("ID=63").substr(0, 5), "1030:");
    EXPECT_EQ(Count("SELECT VirusScanStateID FROM Attachments WHERE AttachmentID=63"), 6);

    // A note file is scanned in the note folder.
    WriteFile("notes", "d.txt");
    std::filesystem::remove(Path("in", "d.txt"));
    Sql("UPDATE Attachments SET VirusScanStateID=1 WHERE AttachmentID=63");
    EXPECT_EQ(Run("ID=63&TYPE=note").substr(0, 5), "1030:");
    EXPECT_EQ(Count("SELECT VirusScanStateID FROM Attachments WHERE AttachmentID=63"), 6);
    bool scannedThere = false;
    for (const auto& log : w->engine->logs)
        scannedThere |= log.second.find(Path("notes", "d.txt")) != std::string::npos;
    EXPECT_TRUE(scannedThere);
}

// (Which stored types reach the browser as they are is the response writer's: ResponseWriter.)
TEST_P(Download, AttachmentWithoutATypeIsSentAsOpaque) {
    PageEntry_t entry;
    // No stored type: plain bytes, never the registry row's title (a page title, no type).
    Sql("UPDATE Attachments SET MediaType='' WHERE AttachmentID=60");
    ASSERT_EQ(Run("ID=60", &entry), "");
    EXPECT_EQ(entry.title, "application/octet-stream");
}

TEST_P(Download, PluginPagesReportOrSendTheirInstaller) {
    // The test web root holds no installers: every page reports "Exists" 0, even when asked to
    // send.
    for (const char* query : {"", "Download=1"}) {
        w->Begin("/download_svg.orv", query);
        w->request.m_urlSubDir = "/";
        PageEntry_t entry;
        entry.type = kOutputXSL;
        CDownloadSvg page(&w->request);
        page.Run(entry);
        EXPECT_EQ(entry.type, kOutputXSL);
        EXPECT_NE(w->Xml().find("<SVG Exists=\"0\""), std::string::npos) << w->Xml();
    }
    // With an installer present: reported, and sent on request.
    std::filesystem::create_directories(m_root + "/plug-ins");
    std::ofstream(m_root + "/plug-ins/AcroRead.exe") << "MZ";
    w->Begin("/download_acrobat.orv", "");
    w->http->webRoot = m_root;
    w->request.m_urlSubDir = "/";
    {
        PageEntry_t entry;
        CDownloadAcrobat page(&w->request);
        page.Run(entry);
        EXPECT_NE(w->Xml().find("<AcrobatReader Exists=\"1\""), std::string::npos) << w->Xml();
    }
    w->Begin("/download_acrobat.orv", "Download=");
    w->http->webRoot = m_root;
    w->request.m_urlSubDir = "/";
    PageEntry_t entry;
    CDownloadAcrobat page(&w->request);
    page.Run(entry);
    EXPECT_EQ(entry.type, kOutputFile);
    EXPECT_EQ(entry.path, m_root + "/plug-ins/AcroRead.exe");
    EXPECT_EQ(entry.fileName, "AcroRead.exe");
    EXPECT_EQ(entry.title, "application/octet-stream");
}

TEST_P(Download, ArchivedAttachmentIsExtractedToATemporaryAnswer) {
    using namespace archive_test;
    const std::string archive = m_root + "/maint.arc";
    {
        ArchiveBuilder b(archive);
        b.Add(ARC_TABLE_ATTACHMENTS, 90, [](CArchiveFile& f) {
            AttachmentFixture pdf;
            pdf.fileSize = 6;  // an embedded file may not hold more than its row says
            WriteAttachment(f, pdf);
            f.WriteBlob("PDF-90", 6);
        });
        AttachmentFixture empty;
        empty.location = "gone.bin";
        empty.contentID = "cid-91";
        b.Add(ARC_TABLE_ATTACHMENTS, 91, [&](CArchiveFile& f) {
            WriteAttachment(f, empty);
            f.WriteBlob("", 0);
        });
        b.Finish();
    }
    Sql("INSERT INTO Archives (ArchiveID,Purged,ArcFilePath) VALUES (3,0,'" + archive + "')");
    Sql("INSERT INTO Archives (ArchiveID,Purged,ArcFilePath) VALUES (4,0,'" + archive + "')");
    Sql("UPDATE InboundMessages SET ArchiveID=3 WHERE InboundMessageID=5");
    Sql("UPDATE InboundMessages SET ArchiveID=4 WHERE InboundMessageID=7");

    PageEntry_t entry;
    ASSERT_EQ(Run("ARCHIVEID=3&ID=90", &entry), "");
    EXPECT_EQ(entry.type, kOutputTempFile);
    EXPECT_EQ(entry.fileName, "report.pdf");
    std::ifstream in(entry.path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PDF-90");
    EXPECT_EQ(entry.path.rfind(m_root + "/in/", 0), 0u) << entry.path;

    // An archive that holds no file answers "not found", never an empty file.
    EXPECT_EQ(Run("ARCHIVEID=3&ID=91").substr(0, 5), "1034:");
    EXPECT_EQ(Run("ARCHIVEID=3").substr(0, 5), "1536:");
    // The archive of a ticket Dana may not read, and one no message names.
    EXPECT_EQ(Run("ARCHIVEID=4&ID=90").substr(0, 5), "1283:");
    EXPECT_EQ(Run("ARCHIVEID=8&ID=90").substr(0, 5), "1283:");
}

MESSAGE_TEST_DATABASES(Download);

}  // namespace
