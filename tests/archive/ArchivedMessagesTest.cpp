// Archived messages and attachments: loading a message with its ticket and attachments,
// extracting and restoring attachment files, and where extracted files may and may not go.
#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "ArchiveFixture.h"
#include "ArchiveRowWriters.h"
#include "archive/ArchivedMessages.h"
#include "db/rows/Rows.h"
#include "domain/ArchivedMessage.h"
#include "tests/support/TestDb.h"
#include "tests/support/ZlibBomb.h"

using namespace archive_test;

namespace {

std::string FileText(const std::string& path) {
    auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Adds an attachment whose declared size always matches the file given, because extraction refuses
// a file larger than its row declares. An empty file is still written, as a blob of length 0, and
// that is what later counts as having no embedded file.
void AddAttachment(ArchiveBuilder& b, int id, const AttachmentFixture& fixture,
                   const std::string& file) {
    b.Add(ARC_TABLE_ATTACHMENTS, id, [&](CArchiveFile& f) {
        AttachmentFixture row = fixture;
        row.fileSize = int(file.size());
        WriteAttachment(f, row);
        f.WriteBlob(file.data(), uint32_t(file.size()));
    });
}

// A link record holds the message id first and the attachment id second. Both are plain numbers,
// so swapping them would not fail here but would link the wrong records.
void AddLink(ArchiveBuilder& b, int table, int linkID, int messageID, int attachmentID) {
    b.Add(table, linkID, [&](CArchiveFile& f) {
        f.WriteLong(messageID);
        f.WriteLong(attachmentID);
    });
}

// Inbound message 11 (attachments 40 and 41) and outbound message 8 (attachments 43 and 42)
// of ticket 500; message 12 links 42. Attachment 43 was archived without its file.
void BuildMessageArchive(const std::string& path, bool withTicket = true) {
    ArchiveBuilder b(path);
    b.Add(ARC_TABLE_INBOUNDMESSAGES, 11, [](CArchiveFile& f) { WriteInbound(f, {}); });
    b.Add(ARC_TABLE_OUTBOUNDMESSAGES, 8, [](CArchiveFile& f) { WriteOutbound(f, {}); });
    if (withTicket) b.Add(ARC_TABLE_TICKETS, 500, [](CArchiveFile& f) { WriteTicket(f, {}); });
    AddAttachment(b, 40, {}, "PDF-40");
    AttachmentFixture note;
    note.location = "2013\\5\\9\\a.txt";
    // The angle brackets matter when a new name has to be made from this one: they are dropped,
    // which gives "ab.txt(1)".
    note.fileName = "a<b>.txt";
    note.contentID = "cid-41";
    note.disposition = "noteattach";
    AddAttachment(b, 41, note, "note-41");
    AttachmentFixture outbound;
    outbound.location = "x.bin";
    outbound.fileName = "x.bin";
    outbound.contentID = "cid-42";
    outbound.isInbound = 0;
    AddAttachment(b, 42, outbound, "x");
    AttachmentFixture empty = outbound;
    empty.location = "gone.bin";
    empty.contentID = "cid-43";
    AddAttachment(b, 43, empty, "");
    // The link of message 12 sits between the two of message 11, so a loader must compare the
    // message id of each link and go on after a foreign one. The outbound links name 43 before 42,
    // which tells link order from attachment id order.
    AddLink(b, ARC_TABLE_INBOUNDMESSAGEATTACHMENTS, 1, 11, 40);
    AddLink(b, ARC_TABLE_INBOUNDMESSAGEATTACHMENTS, 2, 12, 42);
    AddLink(b, ARC_TABLE_INBOUNDMESSAGEATTACHMENTS, 3, 11, 41);
    AddLink(b, ARC_TABLE_OUTBOUNDMESSAGEATTACHMENTS, 4, 8, 43);
    AddLink(b, ARC_TABLE_OUTBOUNDMESSAGEATTACHMENTS, 5, 8, 42);
    b.Finish();
}

// Creates the tables the archive functions use, from the generated DDL of the database.
void CreateTables(CTestDb& db) {
    const char* file = db.GetKind() == CTestDb::Kind::SQLite ? "sqlite.sql" : "postgresql.sql";
    const std::string ddl = FileText(std::string(ORV_SOURCE_DIR) + "/schema/generated/" + file);
    for (const char* table : {"Archives (", "Attachments ("}) {
        // The opening bracket belongs to the searched text, so a table whose name merely starts
        // the same way does not match. The statement then runs up to and including the next ");".
        size_t start = ddl.find(std::string("CREATE TABLE IF NOT EXISTS ") + table);
        // A failed assertion here leaves this helper but not the caller, which goes on without the
        // table.
        ASSERT_NE(start, std::string::npos) << table;
        db.ExecRaw(ddl.substr(start, ddl.find(");", start) + 2 - start));
    }
}

int AddArchiveRow(CTestDb& db, const std::string& path) {
    ArchivesRow row;
    // Just the path is set, and the insert returns the id by which the tests name this archive.
    row.ArcFilePath = path;
    return ArchivesRow::Insert(db.Conn(), row);
}

// Gives each test its own folder, database and attachment folders, and a fresh archive registered
// under m_archiveID. The temporary folder is declared first and so is destroyed last, after the
// members that were set up with it.
class ArchivedMessages : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_unique<CTestDb>();
        CreateTables(*m_db);
        m_folders = std::make_unique<AttachFolders>(m_dir, false);
        m_path = m_dir / "maint.arc";
        BuildMessageArchive(m_path);
        m_archiveID = AddArchiveRow(*m_db, m_path);
    }
    TempDir m_dir;
    std::unique_ptr<CTestDb> m_db;
    std::unique_ptr<AttachFolders> m_folders;
    std::string m_path;
    int m_archiveID = 0;
};

}  // namespace

// Follows the references inside one archive: message 11 names ticket 500, and its links name
// attachments 40 and 41. No mappings are added on this path, so TicketBoxID keeps its archived
// value 2. The archive path is optional, as the outbound call passes null for it.
TEST_F(ArchivedMessages, MessageComesWithItsTicketAndAttachments) {
    InboundMessagesRow in;
    in.InboundMessageID = 11;
    TicketsRow ticket;
    std::list<AttachmentsRow> attachments;
    std::string archivePath;
    ASSERT_EQ(LoadArchivedInboundMessage(m_db->Query(), m_archiveID, &in, &ticket, &attachments,
                                         &archivePath),
              ARC_OK);
    EXPECT_EQ(archivePath, m_path);
    EXPECT_EQ(in.Subject, "Printer on fire");
    EXPECT_EQ(ticket.TicketID, 500);
    EXPECT_EQ(ticket.TicketBoxID, 2);
    EXPECT_EQ(ticket.Contacts, "Zoë Sender");
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments.front().AttachmentID, 40);
    EXPECT_EQ(attachments.front().FileName, "report.pdf");
    EXPECT_EQ(attachments.back().AttachmentID, 41);
    EXPECT_EQ(attachments.back().ContentDisposition, "noteattach");

    OutboundMessagesRow out;
    out.OutboundMessageID = 8;
    TicketsRow outTicket;
    std::list<AttachmentsRow> outAttachments;
    ASSERT_EQ(LoadArchivedOutboundMessage(m_db->Query(), m_archiveID, &out, &outTicket,
                                          &outAttachments, nullptr),
              ARC_OK);
    EXPECT_EQ(out.Body, "Answer");
    ASSERT_EQ(outAttachments.size(), 2u);
    // Attachment 43 comes first because its link was added first, and it is listed although the
    // archive holds no file for it.
    EXPECT_EQ(outAttachments.front().ContentID, "cid-43");
    EXPECT_EQ(outAttachments.back().ContentID, "cid-42");
}

// Each block fails at a different stage: the message lookup, the archive row, the ticket lookup
// and the opening of the file.
TEST_F(ArchivedMessages, MissingPartsAreReportedWithTheirCodes) {
    auto loadInbound = [&](int archiveID, int messageID, InboundMessagesRow& m, TicketsRow& t,
                           std::list<AttachmentsRow>& a) {
        m.InboundMessageID = messageID;
        return LoadArchivedInboundMessage(m_db->Query(), archiveID, &m, &t, &a, nullptr);
    };
    {
        InboundMessagesRow m;
        TicketsRow t;
        std::list<AttachmentsRow> a;
        EXPECT_EQ(loadInbound(m_archiveID, 99, m, t, a), ARC_NOT_FOUND);
        EXPECT_TRUE(a.empty());
        // The table holds a single archive row at this point, so an id 100 higher matches none,
        // and the archive file is never reached.
        EXPECT_EQ(loadInbound(m_archiveID + 100, 11, m, t, a), ARC_NO_ARCHIVE_ROW);
    }
    {
        // The ticket is not in the archive: 6, but the message and its attachments are there.
        const std::string noTicket = m_dir / "noticket.arc";
        BuildMessageArchive(noTicket, false);
        InboundMessagesRow m;
        TicketsRow t;
        std::list<AttachmentsRow> a;
        // This is the same code as for a missing message, so the code alone does not say which
        // part was absent. Here the message and the attachment list are filled in all the same,
        // while for message 99 the list stayed empty.
        EXPECT_EQ(loadInbound(AddArchiveRow(*m_db, noTicket), 11, m, t, a), ARC_NOT_FOUND);
        EXPECT_EQ(m.Subject, "Printer on fire");
        ASSERT_EQ(a.size(), 2u);
        EXPECT_EQ(a.front().FileName, "report.pdf");
    }
    {
        // While maintenance writes the archive, readers are turned away.
        CArchiveFile writer(nullptr);
        const std::string busy = m_dir / "busy.arc";
        // The writer stays open to the end of the block, so the load below meets a file still in
        // use. The archive row is there, which leaves the opening as the step that fails.
        ASSERT_EQ(writer.Open(busy, false), ARC_OK);
        OutboundMessagesRow m;
        m.OutboundMessageID = 8;
        TicketsRow t;
        std::list<AttachmentsRow> a;
        EXPECT_EQ(LoadArchivedOutboundMessage(m_db->Query(), AddArchiveRow(*m_db, busy), &m, &t, &a,
                                              nullptr),
                  ARC_CANNOT_OPEN);
    }
}

TEST_F(ArchivedMessages, ExtractWritesTheFileIntoTheFolderOfItsKind) {
    // Mode 0 looks an attachment up by id, mode 1 by content id and mode 2 by file name; mode 3
    // finds nothing even with a valid id. An empty shownName or contentType means that value is
    // not compared.
    struct Case {
        int mode;
        int id;
        std::string contentID, fileName;
        int code;
        std::string path, content, shownName, contentType;
    } cases[] = {
        {0, 40, "", "", ARC_OK, m_folders->inbound + "/2013/5/9/report.pdf", "PDF-40", "report.pdf",
         "application/pdf"},
        {1, 0, "cid-42", "", ARC_OK, m_folders->outbound + "/x.bin", "x", "x.bin", ""},
        // A note attachment goes to the note folder although it is marked inbound.
        {2, 0, "", "a<b>.txt", ARC_OK, m_folders->note + "/2013/5/9/a.txt", "note-41", "a<b>.txt",
         ""},
        // A second extraction of the same file finds its place taken.
        {0, 40, "", "", ARC_OK, m_folders->inbound + "/report.pdf(1)", "PDF-40", "report.pdf", ""},
        {2, 0, "", "a<b>.txt", ARC_OK, m_folders->note + "/ab.txt(1)", "note-41", "", ""},
        {0, 43, "", "", ARC_NO_EMBEDDED_FILE, "", "", "", ""},
        {0, 77, "", "", ARC_NOT_FOUND, "", "", "", ""},
        {1, 0, "cid-none", "", ARC_NOT_FOUND, "", "", "", ""},
        {3, 40, "", "", ARC_NOT_FOUND, "", "", "", ""},
    };
    // The order of the cases matters, since they share one set of folders. The second extraction
    // of attachment 40 finds its dated path taken, so the file goes to the top of the inbound
    // folder under the row's file name with a counter: "report.pdf(1)".
    for (const auto& c : cases) {
        // fileName works both ways: it carries the search key into mode 2 and brings back the name
        // to show.
        std::string path, fileName = c.fileName, contentType, archivePath;
        int rc =
            ExtractArchivedAttachment(m_db->Query(), m_archiveID, c.mode, c.id, 0, &c.contentID,
                                      &path, &fileName, &contentType, &archivePath);
        const std::string what = "mode " + std::to_string(c.mode) + " id " + std::to_string(c.id);
        ASSERT_EQ(rc, c.code) << what;
        if (rc != ARC_OK) continue;
        EXPECT_EQ(path, c.path) << what;
        EXPECT_EQ(FileText(path), c.content) << what;
        if (!c.shownName.empty()) {
            EXPECT_EQ(fileName, c.shownName) << what;
        }
        if (!c.contentType.empty()) {
            EXPECT_EQ(contentType, c.contentType) << what;
        }
    }
    // The refused attachment 43 must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(m_folders->outbound + "/gone.bin"));
}

// The archive with the j-th record of a table replaced by the zlib stream, appended at its end.
void Replace(const std::string& path, int table, uint32_t j,
             const std::vector<unsigned char>& record) {
    // A table's entry holds the 64-bit offset of its record headers as two 32-bit halves, the high
    // one first at byte 4, the low one at byte 8. Header j follows at j times the entry size and
    // has the same offset layout, with the stored length at byte 12. The old record's bytes stay
    // in the file, but nothing points to them any more.
    std::vector<unsigned char> bytes = ReadBytes(path);
    const size_t entry = kArcHeaderBytes + size_t(table) * kArcEntryBytes;
    const size_t header = (size_t(GetU32(bytes, entry + 4)) << 32 | GetU32(bytes, entry + 8)) +
                          size_t(j) * kArcEntryBytes;
    PutU32(bytes, header + 4, 0);
    // The file size is taken before the insert, so it is the offset at which the new record will
    // start. The high half can be 0 as long as the file stays below 4 GB.
    PutU32(bytes, header + 8, uint32_t(bytes.size()));
    PutU32(bytes, header + 12, uint32_t(record.size()));
    bytes.insert(bytes.end(), record.begin(), record.end());
    WriteBytes(path, bytes);
}

// A crafted archive whose message record and attachment record each inflate to 1.5 GB from a
// few megabytes (the attachment's declaring a file that large): the message is refused, the
// attachment's fields still list, its file is refused without a byte written, and the process
// never holds the bomb.
TEST_F(ArchivedMessages, RecordsOfGigabytesAreRefusedInBoundedMemory) {
    // 1536 shifted left by 20 is 1,610,612,736 bytes, which still fits a signed 32-bit length, so
    // the size written below stays positive.
    constexpr size_t kInflated = size_t(1536) << 20;
    // This object is never opened; it serves as a buffer in which the fields of a record are put
    // together.
    CArchiveFile fields(nullptr);
    fields.ClearRecord();
    WriteAttachment(fields, {});
    // Stands where WriteBlob would put the file's length. The row before it keeps the fixture's
    // size of 4, so the length announced here is far beyond what the row declares.
    fields.WriteLong(int(uint32_t(kInflated)));
    // Index 0 is the first record added to each table: message 11 and attachment 40.
    Replace(m_path, ARC_TABLE_INBOUNDMESSAGES, 0, zlib_bomb::Deflated({}, kInflated));
    Replace(m_path, ARC_TABLE_ATTACHMENTS, 0,
            zlib_bomb::Deflated({fields.RecordData(), fields.RecordData() + fields.RecordLength()},
                                kInflated));
    // Measured after the two streams have been built, so the memory for building them is not
    // counted as growth.
    const long peak = zlib_bomb::PeakKilobytes();

    InboundMessagesRow in;
    in.InboundMessageID = 11;
    TicketsRow ticket;
    std::list<AttachmentsRow> attachments;
    EXPECT_EQ(
        LoadArchivedInboundMessage(m_db->Query(), m_archiveID, &in, &ticket, &attachments, nullptr),
        ARC_TOO_LARGE);

    // Message 8 links attachments 43 and 42, and its load must succeed with the oversized record
    // standing in the same table.
    OutboundMessagesRow out;
    out.OutboundMessageID = 8;
    attachments.clear();
    ASSERT_EQ(LoadArchivedOutboundMessage(m_db->Query(), m_archiveID, &out, &ticket, &attachments,
                                          nullptr),
              ARC_OK);
    std::string path, fileName, contentType;
    const std::string none;
    EXPECT_EQ(ExtractArchivedAttachment(m_db->Query(), m_archiveID, 0, 40, 0, &none, &path,
                                        &fileName, &contentType, nullptr),
              ARC_TOO_LARGE);
    EXPECT_FALSE(fs::exists(m_folders->inbound + "/2013/5/9/report.pdf"));
    // The figures are in kilobytes, so the limit is 100 MB of growth against 1536 MB of inflated
    // data.
    EXPECT_LT(zlib_bomb::PeakKilobytes() - peak, 100 * 1024);
}

// On every database: the restored row names the extracted file; an attachment whose file the
// archive does not hold gets no row.
TEST(ArchivedAttachmentRestore, InsertsARowForTheExtractedFile) {
    // Repeats the whole case with a new folder, database and archive for each kind available, and
    // the trace names the kind in a failure message.
    for (CTestDb::Kind kind : CTestDb::AvailableKinds()) {
        SCOPED_TRACE(CTestDb::KindName(kind));
        TempDir dir;
        CTestDb db(kind);
        CreateTables(db);
        AttachFolders folders(dir, false);
        BuildMessageArchive(dir / "a.arc");
        const int archiveID = AddArchiveRow(db, dir / "a.arc");

        // The id goes in as the archive's 40 and comes back as that of the inserted row, which is
        // why it can be used for the lookup below. With mode 1 it starts at 0 and the content id
        // does the finding.
        int attachmentID = 40;
        ASSERT_EQ(
            domain::RestoreArchivedAttachment(db.Conn(), archiveID, 0, &attachmentID, nullptr),
            ARC_OK);
        int secondID = 0;
        const std::string cid = "cid-42";
        ASSERT_EQ(domain::RestoreArchivedAttachment(db.Conn(), archiveID, 1, &secondID, &cid),
                  ARC_OK);
        EXPECT_NE(secondID, attachmentID);

        const std::optional<AttachmentsRow> row = AttachmentsRow::ById(db.Conn(), attachmentID);
        ASSERT_TRUE(row);
        // The row keeps the archived spelling with backslashes, while the file on disk lies in
        // real subfolders.
        EXPECT_EQ(row->AttachmentLocation, "2013\\5\\9\\report.pdf");
        EXPECT_EQ(row->FileName, "report.pdf");
        EXPECT_TRUE(row->IsInbound);
        EXPECT_EQ(FileText(folders.inbound + "/2013/5/9/report.pdf"), "PDF-40");

        int emptyID = 0;
        const std::string gone = "cid-43";
        EXPECT_EQ(domain::RestoreArchivedAttachment(db.Conn(), archiveID, 1, &emptyID, &gone),
                  ARC_NO_EMBEDDED_FILE);
        // A failed restore leaves the caller's id untouched.
        EXPECT_EQ(emptyID, 0);
        int32_t rows = 0;
        db.Query().Initialize(1, 0);
        db.Query().BindCol(rows);
        db.Query().Execute("SELECT COUNT(*) FROM Attachments");
        ASSERT_EQ(db.Query().Fetch(), 0);
        // Attachments 40 and 42 were inserted and 43 was not, so two rows remain.
        EXPECT_EQ(rows, 2);
    }
}

namespace {
// One attachment record whose embedded file follows; the cursor is left at the file.
class ExtractFixture : public ::testing::Test {
protected:
    // Builds an archive with one record, reopens it and puts the cursor at the embedded file. The
    // record has no row fields; tests make the row with Row() instead. Each extraction uses the
    // record up, so a test loads again before the next one.
    void Load(const std::string& file) {
        // The counter gives each archive a new name, because the previous one is still held open
        // by m_file while this one is built.
        const std::string path = m_dir / ("x" + std::to_string(m_count++) + ".arc");
        {
            ArchiveBuilder b(path);
            b.Add(ARC_TABLE_ATTACHMENTS, 1, [&](CArchiveFile& f) {
                f.WriteBlob(file.data(), uint32_t(file.size()));
                f.WriteLong(12345);  // whatever follows the file
            });
            b.Finish();
        }
        m_file = std::make_unique<CArchiveFile>(nullptr);
        ASSERT_EQ(m_file->Open(path, true), ARC_OK);
        ASSERT_EQ(LoadRecord(*m_file, ARC_TABLE_ATTACHMENTS), ARC_OK);
        m_size = int32_t(file.size());
    }
    // The row the file belongs to, declaring the file's own size unless told otherwise.
    AttachmentsRow Row(const std::string& location, const std::string& name, bool inbound,
                       int32_t declared = -1) const {
        AttachmentsRow row;
        row.AttachmentLocation = location;
        row.FileName = name;
        row.IsInbound = inbound;
        // A negative size stands for the real one, so that 0 remains a size that can be declared.
        row.FileSize = declared >= 0 ? declared : m_size;
        return row;
    }
    // The location works both ways: the call may store the file under another name, and the row's
    // location afterwards tells which one was used.
    int Extract(std::string& location, const std::string& name, bool inbound = true) {
        AttachmentsRow row = Row(location, name, inbound);
        const int rc = m_file->ExtractFile(row);
        location = row.AttachmentLocation;
        return rc;
    }
    // Same exchange of the location as in Extract, but by way of PlaceEmbeddedFile, which keeps an
    // identical file already in place instead of writing a second one.
    int Place(std::string& location, const std::string& name) {
        AttachmentsRow row = Row(location, name, true);
        const int rc = m_file->PlaceEmbeddedFile(row);
        location = row.AttachmentLocation;
        return rc;
    }
    // Reads the number Load put behind the file. Were part of the file left unread, its bytes
    // would turn up here instead. The number is consumed, so this works once per load.
    void ExpectCursorAfterFile() {
        int next = 0;
        ASSERT_EQ(m_file->ReadLong(&next), ARC_OK);
        EXPECT_EQ(next, 12345);
    }
    TempDir m_dir;
    // Initialised from m_dir, so it has to stay declared after it.
    AttachFolders m_folders{m_dir};
    std::unique_ptr<CArchiveFile> m_file;
    int m_count = 0;
    int32_t m_size = 0;
};
}  // namespace

TEST_F(ExtractFixture, LocationsThatLeaveTheFolderAreRefused) {
    const std::string outside = m_dir / "evil.txt";
    // The list covers both kinds of separator and paths that first go down: in
    // "2013/../../evil.txt" the first ".." cancels 2013 and the second leaves the folder.
    const char* hostile[] = {"..\\evil.txt", "../evil.txt", "2013/../../evil.txt",
                             "a\\..\\..\\evil.txt"};
    for (const char* location : hostile) {
        Load("payload");
        std::string buffer = location;
        EXPECT_EQ(Extract(buffer, "evil.txt"), ARC_CANNOT_CREATE) << location;
        // A refused file must still be skipped, or whatever follows it in the record would be read
        // from the wrong place.
        ExpectCursorAfterFile();
        EXPECT_FALSE(fs::exists(outside)) << location;
    }
    Load("payload");
    // A full path holds no ".." at all, so it needs a refusal of its own.
    std::string absolute = outside;
    EXPECT_EQ(Extract(absolute, "evil.txt"), ARC_CANNOT_CREATE);
    EXPECT_FALSE(fs::exists(outside));
}

TEST_F(ExtractFixture, FoldersAndNamesOnTheWay) {
    // A file where the dated folder should be.
    fs::create_directories(m_folders.inbound);
    // With a plain file named 2014 in the way, the folder 2014/3/7 cannot be made.
    WriteBytes(m_folders.inbound + "/2014", {'x'});
    Load("abc");
    std::string location = "2014\\3\\7\\a.txt";
    EXPECT_EQ(Extract(location, "a.txt"), ARC_CANNOT_CREATE);
    ExpectCursorAfterFile();

    // Nothing to write: nothing is created.
    Load("");
    std::string empty = "2015\\1\\1\\none.txt";
    EXPECT_EQ(Extract(empty, "none.txt"), ARC_OK);
    EXPECT_FALSE(fs::exists(m_folders.inbound + "/2015"));

    // Taken names: the clean name with a counter, each one new even for very long names.
    const std::string longName = std::string(300, 'n') + ".txt";
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        Load("v" + std::to_string(i));
        // Each round asks for the same location. The first gets it; the later ones fall back to a
        // name made from longName.
        std::string taken = "same.txt";
        ASSERT_EQ(Extract(taken, longName, false), ARC_OK);
        seen.push_back(taken);
        EXPECT_LE(taken.size(), 255u);
        EXPECT_EQ(FileText(m_folders.outbound + "/" + taken), "v" + std::to_string(i));
    }
    EXPECT_EQ(seen[0], "same.txt");
    // 252 characters and the three of "(1)" make 255, the usual limit for a file name. The cut
    // happens before the counter is added, so the counter survives and the names stay distinct,
    // while ".txt" is lost.
    EXPECT_EQ(seen[1], std::string(252, 'n') + "(1)");
    EXPECT_EQ(seen[2], std::string(252, 'n') + "(2)");
}

// A file larger than a record holds in memory at once passes to disk piece by piece; one already
// in place (a restore over its own installation) is left alone; one that differs near its end
// gets a file of its own, with the equal part taken over from the existing one.
TEST_F(ExtractFixture, LargeFilesPassInPiecesAndAreComparedInPlace) {
    std::string big(size_t(3) << 20, '\0');
    // A fixed start value gives the same 3,145,728 bytes on each run, and the data does not simply
    // repeat, so a piece lost or written in the wrong place would show in the comparison.
    uint32_t state = 1;
    for (char& c : big) c = char((state = state * 1103515245u + 12345u) >> 24);
    Load(big);
    std::string location = "big.bin";
    ASSERT_EQ(Extract(location, "big.bin"), ARC_OK);
    ExpectCursorAfterFile();
    EXPECT_TRUE(FileText(m_folders.inbound + "/big.bin") == big);

    // The same content is loaded again: the name must stay without a counter, and the cursor must
    // pass the file even though nothing new is stored.
    Load(big);
    std::string same = "big.bin";
    ASSERT_EQ(Place(same, "big.bin"), ARC_OK);
    ExpectCursorAfterFile();
    EXPECT_EQ(same, "big.bin");

    std::string changed = big;
    // Flips one bit in the tenth byte from the end, so the first 3,145,718 bytes are equal and the
    // difference appears just before the comparison would finish.
    changed[changed.size() - 10] ^= 1;
    Load(changed);
    std::string other = "big.bin";
    ASSERT_EQ(Place(other, "big.bin"), ARC_OK);
    ExpectCursorAfterFile();
    EXPECT_EQ(other, "big.bin(1)");
    EXPECT_TRUE(FileText(m_folders.inbound + "/big.bin(1)") == changed);
    EXPECT_TRUE(FileText(m_folders.inbound + "/big.bin") == big);
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(m_folders.inbound)) files += e.is_regular_file();
    // The original and the changed copy, with no temporary file left beside them.
    EXPECT_EQ(files, 2u);
}

TEST_F(ExtractFixture, AFailedWriteLeavesNoPartialFile) {
    // Loaded before the limit is set, because the limit holds for the whole process and would also
    // hit the writing of the archive.
    Load(std::string(4096, 'w'));
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error that the code can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowers just the soft limit, to 100 of the 4096 bytes needed. The hard limit stays, so the
    // old value can be set again.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string location = "big.bin";
    int rc = Extract(location, "big.bin");
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The signal is restored after the limit, since it must stay ignored while the limit is in
    // force, and both come before the checks so that test output is not affected.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(rc, ARC_WRITE_FAILED);
    EXPECT_FALSE(fs::exists(m_folders.inbound + "/big.bin"));
    ExpectCursorAfterFile();
}

// A row that declares a few bytes may not bring a file of many: the record is refused before a
// byte of it is written, whichever way the file would go.
TEST_F(ExtractFixture, AFileLargerThanItsRowDeclaresIsRefusedUnwritten) {
    const std::string file(100000, 'z');
    for (const char* how : {"extract", "place", "skip"}) {
        Load(file);
        // The row declares 53 bytes while the record brings 100,000. Skipping is held to the same
        // rule as the two ways that write.
        AttachmentsRow row = Row("bomb.bin", "bomb.bin", true, 53);
        const int rc = std::string(how) == "extract" ? m_file->ExtractFile(row)
                       : std::string(how) == "place" ? m_file->PlaceEmbeddedFile(row)
                                                     : m_file->SkipEmbeddedFile(row);
        EXPECT_EQ(rc, ARC_TOO_LARGE) << how;
        EXPECT_FALSE(fs::exists(m_folders.inbound + "/bomb.bin")) << how;
    }
    Load(file);
    // The boundary case: a file of exactly the declared size is accepted.
    AttachmentsRow exact = Row("exact.bin", "exact.bin", true, int32_t(file.size()));
    EXPECT_EQ(m_file->ExtractFile(exact), ARC_OK);
    EXPECT_EQ(fs::file_size(m_folders.inbound + "/exact.bin"), file.size());
}

// Covers the writing side: the folder follows from the row, and a file that cannot be taken from
// there is no error but is embedded with length 0. A file larger than declared is an error.
TEST_F(ExtractFixture, WriteAttachmentFileEmbedsWhatItCanRead) {
    fs::create_directories(m_folders.note + "/d");
    WriteBytes(m_folders.note + "/d/f.txt", {'h', 'i'});
    WriteBytes(m_dir / "secret.txt", {'s'});
    struct Case {
        const char* location;
        bool inbound, note;
        int32_t declared;
        int rc;
        std::string embedded;
    } cases[] = {
        {"d\\f.txt", true, true, 2, ARC_OK, "hi"},
        {"d/f.txt", false, false, 2, ARC_OK, ""},  // not in the outbound folder
        {"missing.txt", true, false, 2, ARC_OK, ""},
        {"..\\secret.txt", false, true, 2, ARC_OK, ""},
        // More than its row says: no restore would take it back.
        {"d\\f.txt", true, true, 1, ARC_TOO_LARGE, ""},
    };
    for (const auto& c : cases) {
        CArchiveFile f(nullptr);
        AttachmentsRow row;
        row.AttachmentLocation = c.location;
        row.IsInbound = c.inbound;
        row.ContentDisposition = c.note ? "noteattach" : "attachment";
        row.FileSize = c.declared;
        ASSERT_EQ(f.WriteAttachmentFile(row), c.rc) << c.location;
        if (c.rc != ARC_OK) continue;
        // The record is the four-byte length and the content: 6 bytes for "hi", 4 when nothing was
        // embedded.
        ASSERT_EQ(f.RecordLength(), int(4 + c.embedded.size())) << c.location;
        std::string bytes(reinterpret_cast<const char*>(f.RecordData()) + 4, c.embedded.size());
        EXPECT_EQ(bytes, c.embedded) << c.location;
    }
}
