// Restores that must change nothing: truncated, bit-flipped and foreign files are refused before
// the database is touched, and a restore that fails half-way rolls back, taking away the files
// it had written.
#include <gtest/gtest.h>

#include "archive/ArchiveFile.h"
#include "backup/BackupDriver.h"
#include "tests/backup/BackupWorld.h"

namespace backup_test {
namespace {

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

INSTANTIATE_TEST_SUITE_P(Databases, DamagedFile,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {
                             return std::string(CTestDb::KindName(info.param));
                         });

}  // namespace
}  // namespace backup_test
