// The quarantine page: paging of the list, and delete, repair and restore with real files in
// temporary folders.
#include <ctime>

#include "pages/routing/QuarantinePage.h"
#include "tests/virus/VirusFixture.h"

namespace {

// Sends whole requests to the quarantine page and checks both sides of each action: the attachment
// row's state and location, and which file exists where. A test seeds rows and files with
// AddAttachment, posts an action through Post, then reads back with State, Location and Exists.
// The tests treat states 4, 7 and 8 as in quarantine, and expect 3 after a delete, 5 after a
// repair and 9 after a restore. A row and its file have to change together, so refused or failed
// actions are checked to leave both alone.
class Quarantine : public VirusPageTest {
protected:
    // An id of 0 leaves selectId out of the form, which is how RefusedRequests posts a delete with
    // nothing selected.
    std::string Post(const std::string& action, int id = 0) {
        std::string form = "<Action>" + action + "</Action>";
        if (id != 0) form += "<selectId>" + std::to_string(id) + "</selectId>";
        return Run<CQuarantinePage>("/quarantine.orv", "POSTXML=1", form);
    }

    // Today's dated sub-folder as the attachment paths name it.
    static std::string Today() {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_year counts from 1900 and tm_mon from 0. Nothing is padded, so a tm_mon of 2 gives
        // "3", not "03", and a padded path would not match the stored location.
        return std::to_string(local.tm_year + 1900) + "/" + std::to_string(local.tm_mon + 1) + "/" +
               std::to_string(local.tm_mday) + "/";
    }
};

TEST_P(Quarantine, ListShowsTheQuarantinedStatesWithFileAndFolder) {
    AddAttachment(1, "b.exe", "b.exe", 4, true, true);
    AddAttachment(2, "a.doc", "sub/a.doc", 8, false, false);
    AddAttachment(3, "c.zip", "c.zip", 7, true, true);
    AddAttachment(4, "clean.txt", "clean.txt", 2, true, true);
    AddAttachment(5, "gone.txt", "gone.txt", 3, true, false);
    // The location climbs out of the quarantine folder and a file really stands where it points,
    // so the golden list also fixes how such a row is shown.
    AddAttachment(6, "evil.txt", "../in/evil.txt", 4, true, false);
    WriteFile("in/evil.txt");
    ASSERT_EQ(Run<CQuarantinePage>("/quarantine.orv", ""), "");
    ExpectGolden(PortableXml(), "virus/quarantine-list");
}

TEST_P(Quarantine, PagesFollowTheAgentsRowsPerPage) {
    w->agent.MaxRowsPerPage = 25;
    for (int i = 1; i <= 60; ++i) {
        char name[16];
        // Padding to two digits makes name order agree with id order; unpadded, f10.bin would sort
        // before f2.bin and the first names below would not hold.
        std::snprintf(name, sizeof name, "f%02d.bin", i);
        AddAttachment(i, name, name, 4, true, false);
    }
    // 60 rows at 25 a page make pages of 25, 25 and 10, so page 3 starts at row 51. Page 5 is past
    // the end: it lists nothing, yet is still reported as current with a count of 3.
    struct Case {
        int page;
        int files;
        const char* firstName;
    } cases[] = {{1, 25, "f01.bin"}, {3, 10, "f51.bin"}, {5, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_EQ(Run<CQuarantinePage>("/quarantine.orv", "CurrentPage=" + std::to_string(c.page)),
                  "");
        const std::string xml = w->Xml();
        size_t files = 0;
        // Moving one character past each hit keeps the search from finding the same tag again. The
        // blank after "<File" leaves out longer tag names.
        for (size_t at = 0; (at = xml.find("<File ", at)) != std::string::npos; ++at) ++files;
        EXPECT_EQ(files, static_cast<size_t>(c.files));
        if (c.firstName)
            EXPECT_NE(xml.find(std::string("<Name><![CDATA[") + c.firstName), std::string::npos);
        EXPECT_NE(xml.find("Current=\"" + std::to_string(c.page) + "\" Count=\"3\""),
                  std::string::npos)
            << xml;
    }
}

TEST_P(Quarantine, EmptyQuarantineHasOnePage) {
    ASSERT_EQ(Run<CQuarantinePage>("/quarantine.orv", ""), "");
    // No rows still make one page, not zero.
    EXPECT_NE(w->Xml().find("Count=\"1\""), std::string::npos) << w->Xml();
    EXPECT_EQ(w->Xml().find("<File"), std::string::npos);
}

TEST_P(Quarantine, RefusedRequests) {
    AddAttachment(1, "s.exe", "s.exe", 8, true, true);
    AddAttachment(2, "ok.txt", "ok.txt", 2, true, true);
    // Id 99 has no row. Row 1 is in state 8, which repair refuses, and row 2 is in state 2, which
    // delete and restore refuse although its file lies in the folder.
    struct Case {
        const char* action;
        int id;
        const char* expected;
    } cases[] = {
        {"delete", 99, "ORV 771: Error - Invalid AttachmentID 99\n"},
        {"repair", 99, "ORV 771: Error - Invalid AttachmentID 99\n"},
        {"restore", 99, "ORV 771: Error - Invalid AttachmentID 99\n"},
        {"repair", 1, "ORV 771: Error - File no longer in quarantine\n"},
        {"delete", 2, "ORV 771: Error - File no longer in quarantine\n"},
        {"restore", 2, "ORV 771: Error - File no longer in quarantine\n"},
        {"delete", 0, "ORV 1537"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.id));
        // Searching backwards from position 0 can match only at the start, so whole messages and
        // bare codes fit one table. The second Post runs only when the check fails, to print the
        // answer.
        EXPECT_EQ(Post(c.action, c.id).rfind(c.expected, 0), 0u) << Post(c.action, c.id);
    }
    EXPECT_EQ(State(1), 8);
    EXPECT_EQ(State(2), 2);
    EXPECT_TRUE(Exists("quarantine/s.exe"));

    w->As(2, false, "dana");
    EXPECT_EQ(Run<CQuarantinePage>("/quarantine.orv", "").rfind("ORV 1283", 0), 0u);
}

TEST_P(Quarantine, DeleteRemovesFilesAndKeepsRows) {
    AddAttachment(1, "a.exe", "a.exe", 4, true, true);
    AddAttachment(2, "b.exe", "b.exe", 7, false, true);
    AddAttachment(3, "c.exe", "c.exe", 8, true, false);
    AddAttachment(4, "ok.txt", "ok.txt", 2, true, true);
    ASSERT_EQ(Post("delete", 1), "");
    EXPECT_FALSE(Exists("quarantine/a.exe"));
    EXPECT_EQ(State(1), 3);
    EXPECT_TRUE(Exists("quarantine/b.exe"));

    // Rows are picked by state, not by what lies in the folder: row 3 has no file and still goes
    // to state 3, while row 4 in state 2 keeps its file.
    ASSERT_EQ(Post("deleteall"), "");
    EXPECT_FALSE(Exists("quarantine/b.exe"));
    EXPECT_EQ(State(2), 3);
    EXPECT_EQ(State(3), 3);
    EXPECT_EQ(State(4), 2);
    EXPECT_TRUE(Exists("quarantine/ok.txt"));
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Attachments"), 4);
}

TEST_P(Quarantine, RestoreMovesIntoTodaysFolderUnderAFreeName) {
    AddAttachment(1, "report.pdf", "report.pdf", 8, true, true);
    // The name is already taken in today's folder, so the restored file gets a number before its
    // extension: report.pdf becomes report(2).pdf.
    WriteFile("in/" + Today() + "report.pdf", "older");
    AddAttachment(2, "out.doc", "x/out.doc", 7, false, true);
    AddAttachment(3, "lost.doc", "lost.doc", 4, true, false);

    ASSERT_EQ(Post("restore", 1), "");
    EXPECT_EQ(Location(1), Today() + "report(2).pdf");
    EXPECT_EQ(State(1), 9);
    EXPECT_TRUE(Exists("in/" + Today() + "report(2).pdf"));
    EXPECT_FALSE(Exists("quarantine/report.pdf"));

    // An outbound row goes below the outbound folder, and its old sub-folder "x" is dropped from
    // the location.
    ASSERT_EQ(Post("restore", 2), "");
    EXPECT_EQ(Location(2), Today() + "out.doc");
    EXPECT_TRUE(Exists("out/" + Today() + "out.doc"));

    // With its file missing, the restore reports no error, but the row moves to state 3 and keeps
    // its old location.
    ASSERT_EQ(Post("restore", 3), "");
    EXPECT_EQ(State(3), 3);
    EXPECT_EQ(Location(3), "lost.doc");
}

TEST_P(Quarantine, RestoreThatCannotMoveLeavesFileAndRow) {
    AddAttachment(1, "a.pdf", "a.pdf", 4, true, true);
    // The dated folder cannot be made below a plain file.
    WriteFile("blocked");
    SetFolder("MsgComponent", "InboundAttachFolder", root + "/blocked");
    EXPECT_EQ(Post("restore", 1).rfind("ORV 771: Error - File could not be restored", 0), 0u);
    EXPECT_EQ(State(1), 4);
    EXPECT_EQ(Location(1), "a.pdf");
    EXPECT_TRUE(Exists("quarantine/a.pdf"));
}

TEST_P(Quarantine, RepairFollowsTheEngineAnswer) {
    struct Case {
        int accepted;   // the engine took the call
        int result;     // its scan result
        int state;      // the row afterwards
        bool answered;  // "File could not be repaired" written
    } cases[] = {{1, 0, 5, false}, {1, 1, 5, false}, {1, 2, 4, true}, {0, 0, 4, true}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++id);
        AddAttachment(id, "v.exe", "v" + std::to_string(id) + ".exe", 4, true, true);
        virusEngine->scanAnswer = c.accepted;
        virusEngine->scanResult = c.result;
        // The cases share one engine, so without this scans[0] would be the first case's call.
        virusEngine->scans.clear();
        ASSERT_EQ(Post("repair", id), "");
        ASSERT_FALSE(virusEngine->scans.empty());
        EXPECT_EQ(virusEngine->scans[0].second, 1);
        EXPECT_EQ(State(id), c.state);
        EXPECT_EQ(w->Xml().find("<error>File could not be repaired</error>") != std::string::npos,
                  c.answered)
            << w->Xml();
        // A repaired file leaves quarantine for today's folder, as a restored one does.
        if (c.state == 5) EXPECT_EQ(Location(id).rfind(Today(), 0), 0u);
    }
}

TEST_P(Quarantine, RepairAllCountsTheRepairedFiles) {
    ASSERT_EQ(Post("repairall"), "");
    ExpectGolden(w->Xml(), "virus/quarantine-repairall-none");

    AddAttachment(1, "a.exe", "a.exe", 4, true, true);
    AddAttachment(2, "b.exe", "b.exe", 4, false, true);
    AddAttachment(3, "c.exe", "c.exe", 4, true, false);  // missing: skipped
    AddAttachment(4, "d.exe", "d.exe", 8, true, true);   // not repairable
    virusEngine->scanResult = 1;
    ASSERT_EQ(Post("repairall"), "");
    EXPECT_NE(w->Xml().find("Total files repaired: 2"), std::string::npos) << w->Xml();
    // Only rows 1 and 2 reach the scanner; the missing file and the row in state 8 are passed over
    // before any scan.
    EXPECT_EQ(virusEngine->scans.size(), 2u);
    EXPECT_EQ(State(1), 5);
    EXPECT_EQ(State(2), 5);
    EXPECT_EQ(State(3), 4);
    EXPECT_EQ(State(4), 8);
}

INSTANTIATE_TEST_SUITE_P(Db, Quarantine, ADMIN_DB_KINDS);

}  // namespace
