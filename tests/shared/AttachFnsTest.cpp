// Attachment files and folders: configured folders, joins that stay inside them, free file
// names for new attachments, reference counts, and linking inline images to a new message from
// its source, from what its author may see, and from an archive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SharedDb.h"
#include "archive/ArchiveFile.h"
#include "db/rows/Rows.h"
#include "domain/AttachmentLinks.h"
#include "foundation/AttachFns.h"
#include "foundation/Exceptions.h"
#include "foundation/Registry.h"
#include "tests/foundation/TempConfig.h"

using namespace shared_test;
namespace fs = std::filesystem;

namespace {

// Creates the missing parent folders first, since opening the stream would not. The temporary
// stream closes at the end of its statement, so the file is complete when the function returns.
void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
}

// The dated folder as the generated paths spell it: local date, no leading zeros, a slash at the
// end, for example "2014/3/7/". tm_year counts from 1900 and tm_mon from 0, hence the additions.
std::string Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900) + "/" + std::to_string(local.tm_mon + 1) + "/" +
           std::to_string(local.tm_mday) + "/";
}

// The folder functions read the registry on each call, so a test can change a folder halfway and
// see the effect at once.
void SetFolder(const char* subKey, const char* value, const std::string& folder) {
    RegWriteString(HKEY_LOCAL_MACHINE, subKey, value, folder.c_str());
}

const char* const kMsg = ORV_PRODUCT_KEY "\\MsgComponent";

// The four getters share one contract, so a single table drives them all: each reads its own key
// and value and has its own error text, while the code, the log flag and the source file name are
// the same.
TEST(AttachFolders, GettersAddTheSeparatorAndThrow1033WhenUnset) {
    TempConfig config;
    using Getter = void (*)(std::string*);
    struct Case {
        Getter get;
        const char* subKey;
        const char* value;
        const char* error;
    };
    const Case cases[] = {
        {GetInboundAttachFolder, kMsg, "InboundAttachFolder",
         "Error reading Inbound Attachment folder from registry"},
        {GetOutboundAttachFolder, kMsg, "OutboundAttachFolder",
         "Error reading Outbound Attachment folder from registry"},
        {GetNoteAttachFolder, ORV_PRODUCT_KEY, "NoteAttachFolder",
         "Error reading Note Attachment folder from registry"},
        {GetQuarantineFolder, ORV_PRODUCT_KEY "\\VirusScanner", "QuarantineFolder",
         "Error reading Quarantine folder from registry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string out = "untouched";
        try {
            c.get(&out);
            ADD_FAILURE() << "no exception";
        } catch (const CORVException& e) {
            EXPECT_EQ(e.m_code, 1033);
            EXPECT_STREQ(e.GetMessageText(), c.error);
            EXPECT_EQ(e.m_log, 1);
            EXPECT_STREQ(e.m_file, "AttachFns.cpp");
        }
        SetFolder(c.subKey, c.value, "");  // empty would mean the file-system root
        EXPECT_THROW(c.get(&out), CORVException);
        // This replaces the string of the same name by a number. The getter must refuse it rather
        // than use the number as a folder.
        RegWriteDWORD(HKEY_LOCAL_MACHINE, c.subKey, c.value, 5);  // wrong type
        EXPECT_THROW(c.get(&out), CORVException);
        // Three spellings of one folder. A missing separator is added, an existing one is not
        // doubled, and backslashes become slashes, so callers can append a relative path directly.
        for (const char* configured : {"/srv/att", "/srv/att/", "\\srv\\att\\"}) {
            SetFolder(c.subKey, c.value, configured);
            c.get(&out);
            EXPECT_EQ(out, "/srv/att/") << configured;
        }
    }
}

// Each path function joins a stored location to its own folder and returns false when the result
// could lie outside it. The folders need not exist, as only the text of the path is worked out.
TEST(AttachFolders, StoredLocationsStayInsideTheirFolder) {
    TempConfig config;
    SetFolder(kMsg, "InboundAttachFolder", "/srv/in");
    SetFolder(kMsg, "OutboundAttachFolder", "/srv/out");
    SetFolder(ORV_PRODUCT_KEY, "NoteAttachFolder", "/srv/note");
    SetFolder(ORV_PRODUCT_KEY "\\VirusScanner", "QuarantineFolder", "/srv/q");
    std::string out;
    // Stored locations may use backslashes; they come out as slashes.
    ASSERT_TRUE(GetInboundAttachFilePath("2014\\3\\7\\a.txt", &out));
    EXPECT_EQ(out, "/srv/in/2014/3/7/a.txt");
    // Two dots inside a file name are harmless. Only a path part that is exactly ".." climbs, so a
    // plain search for ".." would refuse good names.
    ASSERT_TRUE(GetOutboundAttachFilePath("b..c.txt", &out));
    EXPECT_EQ(out, "/srv/out/b..c.txt");
    ASSERT_TRUE(GetNoteAttachFilePath("n.txt", &out));
    EXPECT_EQ(out, "/srv/note/n.txt");
    ASSERT_TRUE(GetQuarantineFilePath("v.bin", &out));
    EXPECT_EQ(out, "/srv/q/v.bin");
    // Climbing out directly, climbing out after first going down ("a/../../x" ends one level above
    // the folder), absolute paths, and both separator styles.
    for (const char* bad :
         {"../x", "a/../../x", "..\\..\\etc\\passwd", "/etc/passwd", "\\x", ".."}) {
        // The old value shows that a refusal clears the output, so a caller that misses the return
        // value is not left with an earlier path.
        out = "old";
        EXPECT_FALSE(GetInboundAttachFilePath(bad, &out)) << bad;
        EXPECT_EQ(out, "") << bad;
    }
}

TEST(AttachFiles, FileExistsOnlyForReadableFiles) {
    TempConfig config;
    const std::string file = config.Dir() + "/f.txt";
    Touch(file);
    EXPECT_TRUE(FileExists(file.c_str()));
    EXPECT_FALSE(FileExists((config.Dir() + "/missing").c_str()));
    EXPECT_FALSE(FileExists(config.Dir().c_str()));
    EXPECT_FALSE(FileExists(""));
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. The check must therefore not use a blocking open.
    const std::string fifo = config.Dir() + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(FileExists(fifo.c_str()));  // and does not hang
    // Root can read a file whatever its mode bits say, so the unreadable case proves something
    // only for an ordinary user.
    if (::geteuid() != 0) {
        const std::string locked = config.Dir() + "/locked";
        Touch(locked);
        ::chmod(locked.c_str(), 0);
        EXPECT_FALSE(FileExists(locked.c_str()));
    }
}

// Generating a path only looks for a free name; it neither creates nor reserves the file. That is
// why the test touches each file before asking again, and why report(3).pdf, which is never
// created, is offered twice.
TEST(AttachFiles, NewPathsGetAFreeNameInTodaysFolder) {
    TempConfig config;
    const std::string root = config.Dir() + "/out";
    SetFolder(kMsg, "OutboundAttachFolder", root);
    CMessageIO io;
    // The functions take the wanted file name and replace it in place by the full path. They
    // return 1 on success and 0 on refusal.
    auto gen = [&](const std::string& name, bool dated = true) {
        std::string loc = name;
        EXPECT_EQ(io.GenOutboundAttachPath(loc, dated), 1) << name;
        return loc;
    };
    const std::string today = root + "/" + Today();
    EXPECT_EQ(gen("report.pdf"), today + "report.pdf");
    Touch(today + "report.pdf");
    EXPECT_EQ(gen("report.pdf"), today + "report(2).pdf");
    Touch(today + "report(2).pdf");
    EXPECT_EQ(gen("report.pdf"), today + "report(3).pdf");
    Touch(today + "README");
    // Without an extension the number goes at the end of the name; with one it goes before the
    // dot.
    EXPECT_EQ(gen("README"), today + "README(2)");
    // Only the last part of a name given with folders counts, in either separator style.
    EXPECT_EQ(gen("C:\\temp\\a.txt"), today + "a.txt");
    EXPECT_EQ(gen("../../etc/a.txt"), today + "a.txt");
    EXPECT_EQ(gen("C:a.txt"), today + "a.txt");
    // Without the dated flag the file goes into the fixed Signatures folder instead of today's.
    EXPECT_EQ(gen("sig.png", false), root + "/Signatures/sig.png");
    // A name longer than the file system allows keeps its extension and fits.
    const std::string longName = gen(std::string(300, 'n') + ".pdf");
    const std::string file = longName.substr(longName.rfind('/') + 1);
    EXPECT_LE(file.size(), 255u);
    // Shortening has to take characters from the stem, so that the type of the file can still be
    // told from its name.
    EXPECT_EQ(file.substr(file.size() - 4), ".pdf");

    // The folder with and without its trailing separator gives the same paths.
    SetFolder(kMsg, "OutboundAttachFolder", root + "/");
    EXPECT_EQ(gen("report.pdf"), today + "report(3).pdf");

    // Names with nothing usable in their last part, or with control characters in it. "a/.." is
    // refused because its last part is "..", although "../../etc/a.txt" is accepted for its
    // "a.txt". The argument stays as it was.
    for (const char* bad : {"", ".", "..", "a/..", "tab\there.txt", "nl\n.txt"}) {
        std::string loc = bad;
        EXPECT_EQ(io.GenOutboundAttachPath(loc, true), 0) << bad;
        EXPECT_EQ(loc, bad);
    }
    std::string loc = "a.txt";
    // The folder getter throws when the folder is unset, but this function has to turn that into
    // 0; an exception leaving it would fail the test.
    EXPECT_EQ(io.GenInboundAttachPath(loc, true), 0);  // no inbound folder configured
    EXPECT_EQ(loc, "a.txt");
}

// Builds attachments, messages and their links with as few columns as the linking code needs. The
// link helpers do not require the message to exist, so a test may use any message number when only
// the link rows matter.
class AttachDbTest : public SharedDbTest {
protected:
    // The content id goes into the SQL text as it stands, so it must not contain a single quote.
    int NewAttachment(const std::string& contentID) {
        return Insert("INSERT INTO Attachments (FileName, ContentID) VALUES ('f', '" + contentID +
                      "')");
    }
    void LinkInbound(int message, int attachment) {
        Exec("INSERT INTO InboundMessageAttachments (InboundMessageID, AttachmentID) VALUES (" +
             std::to_string(message) + "," + std::to_string(attachment) + ")");
    }
    void LinkOutbound(int message, int attachment) {
        Exec("INSERT INTO OutboundMessageAttachments (OutboundMessageID, AttachmentID) VALUES (" +
             std::to_string(message) + "," + std::to_string(attachment) + ")");
    }
    // Sorting by the key of the link row gives the order in which links were made, so the tests
    // can check order as well as content.
    std::vector<int> Linked(int outboundMessage) {
        std::vector<int> ids;
        int32_t id = 0;
        Q().Initialize(1, 0);
        // Each Fetch writes its row into this variable, so it must be bound before the loop and
        // outlive it; Fetch returns 0 as long as there is a row.
        Q().BindCol(id);
        Q().Execute(("SELECT AttachmentID FROM OutboundMessageAttachments WHERE "
                     "OutboundMessageID=" +
                     std::to_string(outboundMessage) + " ORDER BY OutboundMessageAttachmentID")
                        .c_str());
        while (Q().Fetch() == 0) ids.push_back(id);
        return ids;
    }
    int Inbound(int ticket) {
        return Insert("INSERT INTO InboundMessages (TicketID) VALUES (" + std::to_string(ticket) +
                      ")");
    }
    // replyTo names the message being answered, and replyToInbound says whether that number
    // belongs to an inbound or an outbound message. The defaults make a message that answers
    // nothing.
    int Outbound(int ticket, int replyTo = 0, int replyToInbound = 0) {
        return Insert(
            "INSERT INTO OutboundMessages (TicketID, ReplyToMsgID, ReplyToIDIsInbound) "
            "VALUES (" +
            std::to_string(ticket) + "," + std::to_string(replyTo) + "," +
            std::to_string(replyToInbound) + ")");
    }
};

// The count is of link rows across the note, outbound, standard response and inbound tables. One
// note and two outbound messages give 3, and a standard response and an inbound message bring it
// to 5. The link of the other attachment to message 11 must not count.
TEST_P(AttachDbTest, ReferenceCountAddsUpEveryLinkTable) {
    const int a = NewAttachment("x"), other = NewAttachment("y");
    EXPECT_EQ(domain::GetAttachmentRefCount(Conn(), a), 0);
    Exec("INSERT INTO NoteAttachments (NoteID, NoteTypeID, AttachmentID) VALUES (3, 1, " +
         std::to_string(a) + ")");
    LinkOutbound(10, a);
    LinkOutbound(11, a);
    LinkOutbound(11, other);
    EXPECT_EQ(domain::GetAttachmentRefCount(Conn(), a), 3);
    Exec("INSERT INTO StdResponseAttachments (StandardResponseID, AttachmentID) VALUES (2, " +
         std::to_string(a) + ")");
    LinkInbound(5, a);
    EXPECT_EQ(domain::GetAttachmentRefCount(Conn(), a), 5);
}

// Content ids in the body are looked up only among the attachments of the message being forwarded,
// so a body cannot pull in an image of another message by naming its id.
TEST_P(AttachDbTest, ForwardingLinksTheSourcesImagesOnce) {
    const int source = Inbound(1), elsewhere = Inbound(2);
    const int img1 = NewAttachment("img1"), img2 = NewAttachment("img2"),
              img3 = NewAttachment("img3"), foreign = NewAttachment("img4");
    LinkInbound(source, img1);
    LinkInbound(source, img2);
    LinkInbound(source, img3);
    LinkInbound(elsewhere, foreign);
    const int reply = Outbound(1);
    // Capitals and quotes; unquoted ended by a blank or the tag's end; the same image twice;
    // blanks around "=" are no reference; img4 is not the source's.
    const char* body =
        "<p><IMG SRC=\"CID:img1\"><img src=cid:img2 alt=x><img src=cid:img2>"
        "<img src = \"cid:img3\"><img src=\"cid:img4\"></p>";
    // The flag after the source number says that it is an inbound message; the last argument, 0,
    // means no archive is involved.
    domain::LinkCidAttachments(Conn(), body, source, true, reply, 0);
    EXPECT_EQ(Linked(reply), (std::vector<int>{img1, img2}));

    // An outbound source is read through its own links.
    const int sent = Outbound(1);
    LinkOutbound(sent, img3);
    const int forward = Outbound(1);
    // img1 belongs to the inbound source and not to the sent message, so only img3 may be linked.
    domain::LinkCidAttachments(Conn(), "<img src=\"cid:img3\"><img src=\"cid:img1\">", sent, false,
                               forward, 0);
    EXPECT_EQ(Linked(forward), std::vector<int>{img3});
}

// Here no source is handed over; the function works out from the draft which attachments are
// within reach. These are the ones in the draft's own ticket, those on the message it answers, and
// those nothing refers to yet.
TEST_P(AttachDbTest, ImagesByContentIDComeOnlyFromWhatTheAuthorMaySee) {
    const int ticket = 1, otherTicket = 2, sourceTicket = 3;
    const int own = NewAttachment("own");
    LinkInbound(Inbound(ticket), own);
    const int secret = NewAttachment("secret");
    LinkInbound(Inbound(otherTicket), secret);
    const int ownSent = NewAttachment("sent");
    LinkOutbound(Outbound(ticket), ownSent);
    const int signature = NewAttachment("sig");  // an upload no message owns yet
    // An attachment of a standard response has an owner, so it does not pass as a free upload and
    // is missing from the expected list.
    const int response = NewAttachment("resp");
    Exec("INSERT INTO StdResponseAttachments (StandardResponseID, AttachmentID) VALUES (4, " +
         std::to_string(response) + ")");
    // "dup" exists on another ticket first and on this ticket later: this ticket's is taken.
    const int dupElsewhere = NewAttachment("dup");
    LinkInbound(Inbound(otherTicket), dupElsewhere);
    const int dupHere = NewAttachment("dup");
    LinkInbound(Inbound(ticket), dupHere);
    // The message answered lies in another ticket.
    const int sourceMessage = Outbound(sourceTicket);
    const int quoted = NewAttachment("quoted");
    LinkOutbound(sourceMessage, quoted);

    // The answered message makes its attachments reachable even though it belongs to ticket 3 and
    // the draft to ticket 1.
    const int draft = Outbound(ticket, sourceMessage, 0);
    const char* body =
        "<img src=\"cid:own\"><img src=\"cid:secret\"><img src=\"cid:sent\"><img src=\"cid:sig\">"
        "<img src=\"cid:resp\"><img src=\"cid:dup\"><img src=\"cid:quoted\"><img src=\"cid:none\">";
    domain::LinkCidAttachmentsByContentID(Conn(), body, draft);
    // The links follow the order of the references in the body. "secret", "resp" and "none" are
    // left out without an error.
    const std::vector<int> expected = {own, ownSent, signature, dupHere, quoted};
    EXPECT_EQ(Linked(draft), expected);
    // A second run, as when a draft is saved again, must not link anything twice.
    domain::LinkCidAttachmentsByContentID(Conn(), body, draft);
    EXPECT_EQ(Linked(draft), expected);

    // A message that does not exist gets nothing.
    domain::LinkCidAttachmentsByContentID(Conn(), body, 9999);
    EXPECT_TRUE(Linked(9999).empty());
}

// When the source has been archived, its images are read from the archive file, written back to
// disk, entered as new attachments and linked to the new message.
TEST_P(AttachDbTest, ArchivedImagesAreRestoredOnceAndLinked) {
    const std::string folder = m_db->Folder();
    SetFolder(kMsg, "InboundAttachFolder", folder + "/in");
    SetFolder(kMsg, "OutboundAttachFolder", folder + "/out");
    SetFolder(ORV_PRODUCT_KEY, "NoteAttachFolder", folder + "/note");
    const std::string path = folder + "/old.arc";
    {
        // The inner block ends the writer's life before the archive is opened again for reading.
        CArchiveFile archive(nullptr);
        ASSERT_EQ(archive.Open(path, false), ARC_OK);
        archive.ClearRecord();
        // The values carry no names, so their order and types are the layout of the record. Moving
        // a line would put the content id or the file's bytes into another field.
        archive.WriteString("2013\\5\\9\\logo.png");
        archive.WriteLong(4);
        archive.WriteLong(2);
        archive.WriteString("");
        archive.WriteString("image");
        archive.WriteString("png");
        archive.WriteString("inline");
        archive.WriteString("logo.png");
        archive.WriteString("logo-cid");
        archive.WriteByte(1);
        archive.WriteBlob("PNG!", 4);
        ASSERT_EQ(archive.StoreRecord(ARC_TABLE_ATTACHMENTS, 40), ARC_OK);
        ASSERT_EQ(archive.FinishWrite(), ARC_OK);
    }
    // The archive is found by its row number, which leads to the file path, so the row must exist
    // before linking.
    ArchivesRow row;
    row.ArcFilePath = path;
    const int archiveID = ArchivesRow::Insert(*Q().GetConnection(), row);

    const int forward = Outbound(1);
    const int before = Int("SELECT COUNT(*) FROM Attachments");
    // This test creates no inbound message 11, so the image can come only from the archive.
    domain::LinkCidAttachments(
        Conn(), "<img src=\"cid:logo-cid\"><img src=\"cid:missing\"><img src=cid:logo-cid>", 11,
        true, forward, archiveID);
    // "logo-cid" is named twice but restored once, and "missing" adds no row.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Attachments"), before + 1);
    const std::vector<int> linked = Linked(forward);
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(
        Text("SELECT ContentID FROM Attachments WHERE AttachmentID=" + std::to_string(linked[0])),
        "logo-cid");
    // The stored location with its backslashes becomes real folders below the inbound folder,
    // created on the way.
    std::ifstream file(folder + "/in/2013/5/9/logo.png");
    // The extra brackets around the first iterator keep the line from being read as a function
    // declaration.
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "PNG!");

    // An archive that cannot be read links nothing and raises nothing.
    const int again = Outbound(1);
    domain::LinkCidAttachments(Conn(), "<img src=\"cid:logo-cid\">", 11, true, again, 999);
    EXPECT_TRUE(Linked(again).empty());
}

SHARED_DB_SUITE(AttachDbTest);

}  // namespace
