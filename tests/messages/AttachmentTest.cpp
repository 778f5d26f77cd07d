// Attachments: the listed element (sizes, missing and infected files, order), the folder each
// operation looks in, and its failures.
#include "domain/Attachment.h"
#include "foundation/XMLDocument.h"
#include "pages/messages/MessageXML.h"
#include "tests/messages/MessageWorld.h"

namespace {

class Attachments : public MessageTest {
protected:
    // Attachments 80-83 of inbound message 5: sizes and states chosen for the size texts and
    // the "Ok" / "File not found on server" rule; only b.txt is on disk.
    void SeedList() {
        AddAttachment(80, "b.txt", 1023, 2, 1);
        AddAttachment(81, "a.txt", 1024, 2, 1);
        AddAttachment(82, "c.bin", 1048576, 6, 0);
        AddAttachment(83, "d.bin", 5, 2, 0);
        WriteFile("in", "b.txt");
        for (int id : {80, 81, 82})
            Sql("INSERT INTO InboundMessageAttachments (AttachmentID,InboundMessageID) VALUES (" +
                std::to_string(id) + ",5)");
    }
};

TEST_P(Attachments, ListedByNameWithSizeAndState) {
    SeedList();
    w->Begin("/page.orv", "");
    CTicketTestPage page(&w->request);
    const std::vector<domain::CAttachment> list = domain::CAttachment::OfInbound(w->db.Conn(), 5);
    ASSERT_EQ(list.size(), 3u);
    AddAttachmentElements(page.PageDoc(), list);
    AddAttachmentElements(page.PageDoc(), list);  // appends again
    ExpectGolden(w->Xml(), "messages/attachment-list");
}

TEST_P(Attachments, QueryLooksInItsMessageFolderAndFailsClearly) {
    SeedList();
    Sql("UPDATE Attachments SET VirusScanStateID=4 WHERE AttachmentID=80");
    WriteFile("quarantine", "b.txt");
    CODBCConn& db = w->db.Conn();
    const domain::CAttachment a = domain::CAttachment::Read(db, 80);
    // A quarantined file is still looked for in the inbound folder.
    EXPECT_TRUE(a.FileExists());
    EXPECT_EQ(a.FilePath(), Path("in", "b.txt"));

    EXPECT_EQ(Failure([&] { domain::CAttachment::Read(db, 0); }),
              "771: An AttachmentID must be specified");
    EXPECT_EQ(Failure([&] { domain::CAttachment::Read(db, 99); }),
              "771: Unable to query attachment (99)");
    // No row: nothing to remove.
    EXPECT_EQ(Failure([&] { domain::CAttachment::Remove(db, 99, false); }), "");
}

TEST_P(Attachments, DeleteRemovesRowAndFileFromTheRightFolder) {
    struct Case {
        const char* name;
        int state, inbound;
        bool note;
        const char* folder;
    };
    const Case cases[] = {
        {"in.txt", 2, 1, false, "in"},        {"out.txt", 2, 0, false, "out"},
        {"q.txt", 4, 1, false, "quarantine"}, {"n.txt", 2, 1, true, "notes"},
        {"qn.txt", 4, 0, true, "quarantine"},
    };
    int id = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddAttachment(id, c.name, 1, c.state, c.inbound);
        for (const char* folder : {"in", "out", "notes", "quarantine"}) WriteFile(folder, c.name);
        domain::CAttachment::Remove(w->db.Conn(), id, c.note);
        EXPECT_EQ(
            Count("SELECT COUNT(*) FROM Attachments WHERE AttachmentID=" + std::to_string(id)), 0);
        for (const char* folder : {"in", "out", "notes", "quarantine"})
            EXPECT_EQ(Exists(folder, c.name), std::string(folder) != c.folder) << folder;
        ++id;
    }
}

TEST_P(Attachments, StoredLocationNeverLeavesItsFolder) {
    WriteFile("out", "keep.txt");
    AddAttachment(95, "../out/keep.txt", 1, 2, 1);
    EXPECT_FALSE(domain::CAttachment::Read(w->db.Conn(), 95).FileExists());
    domain::CAttachment::Remove(w->db.Conn(), 95, false);
    EXPECT_TRUE(Exists("out", "keep.txt"));
}

MESSAGE_TEST_DATABASES(Attachments);

}  // namespace
