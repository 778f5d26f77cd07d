// Restores that must change nothing: truncated, bit-flipped and foreign files are refused before
// the database is touched, and a restore that fails half-way rolls back, taking away the files
// it had written.
#include <gtest/gtest.h>

#include <chrono>

#include "archive/ArchiveFile.h"
#include "backup/BackupDriver.h"
#include "tests/backup/BackupWorld.h"
#include "tests/support/CraftedBackup.h"
#include "tests/support/ZlibBomb.h"

namespace backup_test {
namespace {

using crafted_backup::AttachmentFields;
using crafted_backup::Spliced;

class DamagedFile : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        world = std::make_unique<Installation>(GetParam());
        world->Populate(20);
        ASSERT_EQ(WriteBackup(world->db.Conn(), good, nullptr).outcome, kMaintOk);
        bytes = ReadFile(good);
        // What the database holds when the restores start: the backup's state plus a change.
        world->Exec("UPDATE Tickets SET Subject='changed after the backup' WHERE TicketID=1");
        before = DumpDatabase(world->Q());
        files = DumpAttachmentFiles(*world);
    }

    // Restores the bytes as a file; the outcome, with the database checked unchanged.
    MaintOutcome Restore(const std::vector<unsigned char>& content, const std::string& what) {
        const std::string path = scratch / "damaged.BAK";
        WriteFile(path, content);
        const MaintReport_t r = RestoreBackupFile(world->Q(), path, false, nullptr);
        EXPECT_EQ(DescribeDifferences(before, DumpDatabase(world->Q())), "") << what;
        EXPECT_EQ(DumpAttachmentFiles(*world), files) << what;
        return r.outcome;
    }

    Scratch scratch;
    const std::string good = scratch / "good.BAK";
    std::unique_ptr<Installation> world;
    std::vector<unsigned char> bytes;
    Dump before;
    std::map<int, std::string> files;
};

TEST_P(DamagedFile, TruncatedFlippedAndForeignFilesChangeNothing) {
    struct Cut {
        const char* what;
        size_t keep;
    };
    const size_t n = bytes.size();
    for (const Cut& c :
         {Cut{"empty", 0}, Cut{"header only", 12}, Cut{"index cut", 100}, Cut{"half", n / 2},
          Cut{"one byte short", n - 1}, Cut{"trailer half gone", n - 8}}) {
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(c.keep));
        EXPECT_EQ(Restore(cut, c.what), kMaintBadFile) << c.what;
    }
    // One bit flipped: in the index, in a record, in the record headers, in the checksum.
    struct Flip {
        const char* what;
        size_t at;
    };
    for (const Flip& f :
         {Flip{"index", 12 + 27 * 16 + 2}, Flip{"first record", 1800}, Flip{"middle", n / 2},
          Flip{"record headers", n - 40}, Flip{"checksum", n - 11}}) {
        std::vector<unsigned char> flipped = bytes;
        flipped[f.at] ^= 0x10;
        EXPECT_EQ(Restore(flipped, f.what), kMaintBadFile) << f.what;
    }
    std::vector<unsigned char> foreign(4096);
    for (size_t i = 0; i < foreign.size(); ++i) foreign[i] = static_cast<unsigned char>(i * 31);
    EXPECT_EQ(Restore(foreign, "foreign"), kMaintBadFile);
    EXPECT_EQ(Restore({'B', 'A', 'K', '\n'}, "text"), kMaintBadFile);
    // The undamaged file still restores.
    ASSERT_EQ(RestoreBackupFile(world->Q(), good, false, nullptr).outcome, kMaintOk);
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Tickets WHERE Subject='changed after the backup'"),
              0);
}

// A file whose checksum is right but whose content cannot be restored: the transaction rolls
// back and the attachment file written before the failure is taken away again.
TEST_P(DamagedFile, FailureHalfWayRollsBackAndRemovesFiles) {
    const std::string path = scratch / "short.BAK";
    {
        CArchiveFile archive(&world->Q());
        ASSERT_EQ(archive.Open(path, false), ARC_OK);
        archive.ClearRecord();
        archive.WriteString("new/file.bin");
        archive.WriteLong(3);
        archive.WriteLong(2);
        for (const char* text : {"", "application", "octet-stream", "attachment", "file.bin", ""})
            archive.WriteString(text);
        archive.WriteByte(1);
        archive.WriteBlob("abc", 3);
        ASSERT_EQ(archive.StoreRecord(ARC_TABLE_ATTACHMENTS, 900), ARC_OK);
        archive.ClearRecord();
        archive.WriteLong(1);  // a note record that ends after its first field
        ASSERT_EQ(archive.StoreRecord(54, 901), ARC_OK);
        ASSERT_EQ(archive.FinishWrite(), ARC_OK);
    }
    const MaintReport_t r = RestoreBackupFile(world->Q(), path, false, nullptr);
    EXPECT_EQ(r.outcome, kMaintRowError);
    EXPECT_NE(r.detail.find("TicketNotes row 901"), std::string::npos) << r.detail;
    EXPECT_EQ(DescribeDifferences(before, DumpDatabase(world->Q())), "");
    EXPECT_FALSE(fs::exists(world->inbound + "/new/file.bin"));
}

// Rows go in several to a statement; a row the database refuses still fails alone and is named.
// A row of a table whose inserts may fail (the inbound queue) is left out and the rest comes
// back; any other refused row fails the restore, which then changes nothing.
TEST_P(DamagedFile, RefusedRowIsLeftOutOrNamedAlone) {
    world->Exec("UPDATE Tickets SET Subject='twin' WHERE TicketID IN (3,7)");
    world->Exec("DELETE FROM InboundMessageQueue");
    for (int message : {1, 2, 2, 3}) {
        world->Exec("INSERT INTO InboundMessageQueue (InboundMessageID) VALUES (" +
                    std::to_string(message) + ")");
    }
    const std::string path = scratch / "twins.BAK";
    ASSERT_EQ(WriteBackup(world->db.Conn(), path, nullptr).outcome, kMaintOk);
    world->Exec("DELETE FROM InboundMessageQueue");
    world->Exec("CREATE UNIQUE INDEX UX_Test_Queue ON InboundMessageQueue (InboundMessageID)");

    MaintReport_t r = RestoreBackupFile(world->Q(), path, false, nullptr);
    ASSERT_EQ(r.outcome, kMaintOk) << r.detail;
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM InboundMessageQueue"), 3);
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Tickets WHERE Subject='twin'"), 2);

    world->Exec("UPDATE Tickets SET Subject='no twin' WHERE TicketID=7");
    world->Exec("CREATE UNIQUE INDEX UX_Test_Twin ON Tickets (Subject) WHERE Subject='twin'");
    const Dump restored = DumpDatabase(world->Q());
    r = RestoreBackupFile(world->Q(), path, false, nullptr);
    EXPECT_EQ(r.outcome, kMaintDatabaseError);
    EXPECT_EQ(r.detail.rfind("Tickets row 7 could not be restored: database error", 0), 0u)
        << r.detail;
    EXPECT_EQ(DescribeDifferences(restored, DumpDatabase(world->Q())), "");
}

// A few hundred kilobytes that inflate to 400 MB as the first ticket's record: refused early,
// in bounded memory, whether the file carries a checksum (the restore meets the record) or not
// (the file check meets it).
TEST_P(DamagedFile, RecordInflatingPastItsTableIsRefusedEarly) {
    const std::vector<unsigned char> bomb = zlib_bomb::Deflated({}, size_t(400) << 20);
    for (const bool withChecksum : {false, true}) {
        const std::vector<unsigned char> crafted =
            Spliced(bytes, ARC_TABLE_TICKETS, bomb, withChecksum);
        const long peak = zlib_bomb::PeakKilobytes();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NE(Restore(crafted, withChecksum ? "bomb with checksum" : "bomb"), kMaintOk);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_LT(zlib_bomb::PeakKilobytes() - peak, 100 * 1024) << withChecksum;
    }
}

// A backup of a few megabytes whose one attachment record inflates to 1.5 GB: one that declares
// no file and goes on, one that declares a file of 1.5 GB. Both are refused at once and
// nothing is written, in bounded memory, with a checksum and without.
TEST_P(DamagedFile, AttachmentRecordOfGigabytesIsRefusedAtOnce) {
    world->AddAttachment("kept.bin", {'k', 'e', 'p', 't'}, true, false, 1);
    const std::string path = scratch / "attachment.BAK";
    ASSERT_EQ(WriteBackup(world->db.Conn(), path, nullptr).outcome, kMaintOk);
    const std::vector<unsigned char> good = ReadFile(path);
    before = DumpDatabase(world->Q());
    files = DumpAttachmentFiles(*world);

    constexpr size_t kInflated = size_t(1536) << 20;
    const struct {
        const char* what;
        std::vector<unsigned char> record;
    } bombs[] = {
        {"no file, then zeros", zlib_bomb::Deflated(AttachmentFields(0, 0), kInflated)},
        {"a file of 1.5 GB",
         zlib_bomb::Deflated(AttachmentFields(uint32_t(kInflated), uint32_t(kInflated)),
                             kInflated)},
    };
    for (const auto& bomb : bombs) {
        for (const bool withChecksum : {false, true}) {
            SCOPED_TRACE(std::string(bomb.what) + (withChecksum ? ", with checksum" : ""));
            const std::vector<unsigned char> crafted =
                Spliced(good, ARC_TABLE_ATTACHMENTS, bomb.record, withChecksum);
            const long peak = zlib_bomb::PeakKilobytes();
            EXPECT_NE(Restore(crafted, bomb.what), kMaintOk);
            EXPECT_LT(zlib_bomb::PeakKilobytes() - peak, 100 * 1024);
            EXPECT_FALSE(fs::exists(world->inbound + "/bomb.bin"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, DamagedFile,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {
                             return std::string(CTestDb::KindName(info.param));
                         });

}  // namespace
}  // namespace backup_test
