// A whole installation backed up and restored into a freshly set-up one, on each database and
// across them in both directions: every table's rows and every attachment file come back, every
// char(N) column holds N characters of two-, three- and four-byte text (BackupWorld), and
// SQLite's log does not keep the size of the restore.
#include <gtest/gtest.h>

#include "backup/BackupDriver.h"
#include "tests/backup/BackupWorld.h"

namespace backup_test {
namespace {

class RoundTrip : public AcrossDatabases {};

TEST_P(RoundTrip, EveryRowAndFileComesBack) {
    Scratch scratch;
    const std::string file = scratch / "full.BAK";
    Dump before;
    std::map<int, std::string> filesBefore;
    // The same installation on a new machine: its key file comes along, so its secrets stay.
    const std::string key = scratch / "full.key";
    {
        Installation source(GetParam().from);
        source.Populate(60);
        const MaintReport_t r = WriteBackup(source.db.Conn(), file, nullptr);
        ASSERT_EQ(r.outcome, kMaintOk) << r.detail;
        EXPECT_GT(r.rows, 600);
        before = DumpDatabase(source.Q());
        filesBefore = DumpAttachmentFiles(source);
        fs::copy_file(source.db.Folder() + "/cipher.key", key);
    }
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file + ".part"));
    ASSERT_EQ(filesBefore.size(), 5u);  // three with files, two rows of the filler without

    Installation target(GetParam().to);
    fs::copy_file(key, target.db.Folder() + "/cipher.key", fs::copy_options::overwrite_existing);
    const MaintReport_t r = RestoreBackupFile(target.Q(), file, false, nullptr);
    ASSERT_EQ(r.outcome, kMaintOk) << r.detail;
    if (GetParam().to == CTestDb::Kind::SQLite) {
        // Everything went through SQLite's log: once the restore is done the log is empty again
        // rather than as large as the database.
        std::error_code missing;
        const auto log = fs::file_size(target.db.Folder() + "/helpdesk.sqlite-wal", missing);
        EXPECT_EQ(missing ? 0 : log, 0u);
    }
    const Dump after = DumpDatabase(target.Q());
    EXPECT_EQ(DescribeDifferences(before, after), "");
    EXPECT_EQ(DumpAttachmentFiles(target), filesBefore);
    // The ticket counts are no part of the file: the restore's writes keep them.
    EXPECT_EQ(TicketCountsMismatch(target.Q()), "");
    // New rows get IDs past the restored ones: the identities were moved along.
    for (const char* insert : {"INSERT INTO Tickets (Subject) VALUES ('after the restore')",
                               "INSERT INTO Contacts (Name) VALUES ('after the restore')",
                               "INSERT INTO Attachments (FileName) VALUES ('after the restore')",
                               "INSERT INTO TicketHistory (TicketID) VALUES (1)"})
        EXPECT_NO_THROW(target.Exec(insert)) << insert;

    // Restoring the same file again over the restored installation changes nothing either:
    // its files are already in place and are not written twice.
    const auto filesInFolder = [&target] {
        size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(target.db.Folder() + "/attach"))
            n += e.is_regular_file();
        return n;
    };
    const size_t files = filesInFolder();
    ASSERT_EQ(RestoreBackupFile(target.Q(), file, false, nullptr).outcome, kMaintOk);
    EXPECT_EQ(DescribeDifferences(before, DumpDatabase(target.Q())), "");
    EXPECT_EQ(TicketCountsMismatch(target.Q()), "");
    EXPECT_EQ(filesInFolder(), files);
}

INSTANTIATE_TEST_SUITE_P(Databases, RoundTrip, AllDatabasePairs(), DatabasePairName);

}  // namespace
}  // namespace backup_test
