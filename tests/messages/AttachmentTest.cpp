// The attachment object: the listed element (sizes, missing and infected files, order), the
// folder each operation looks in, and its failures.
#include "foundation/XMLDocument.h"
#include "pages/messages/Attachment.h"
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
    CAttachment lister(&w->request);
    std::list<CAttachment> list;
    lister.ListInboundAttachments(5, list);
    lister.ListInboundAttachments(5, list);  // appends again
    ASSERT_EQ(list.size(), 6u);
    for (CAttachment& a : list) a.GenerateXML();
    ExpectGolden(w->Xml(), "messages/attachment-list");
}

TEST_P(Attachments, QueryLooksInItsMessageFolderAndFailsClearly) {
    SeedList();
    Sql("UPDATE Attachments SET VirusScanStateID=4 WHERE AttachmentID=80");
    WriteFile("quarantine", "b.txt");
    w->Begin("/page.orv", "");
    CAttachment a(&w->request);
    a.m_AttachmentID = 80;
    a.Query();
    // A quarantined file is still looked for in the inbound folder.
    EXPECT_TRUE(a.FileExists());
    EXPECT_EQ(a.FilePath(), Path("in", "b.txt"));

    CAttachment none(&w->request);
    EXPECT_EQ(Failure([&] { none.Query(); }), "771: An AttachmentID must be specified");
    none.m_AttachmentID = 99;
    EXPECT_EQ(Failure([&] { none.Query(); }), "771: Unable to query attachment (99)");
    EXPECT_EQ(Failure([&] { none.Delete(); }), "");  // no row: nothing to remove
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
        w->Begin("/page.orv", "");
        CAttachment a(&w->request);
        a.m_AttachmentID = id;
        if (c.note)
            a.DeleteNoteAttachment();
        else
            a.Delete();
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
    w->Begin("/page.orv", "");
    CAttachment a(&w->request);
    a.m_AttachmentID = 95;
    a.Query();
    EXPECT_FALSE(a.FileExists());
    a.Delete();
    EXPECT_TRUE(Exists("out", "keep.txt"));
}

MESSAGE_TEST_DATABASES(Attachments);

}  // namespace
