// The engine stand-in's maintenance calls: a run with purge, archive and backup, the import that
// brings archived messages back, one operation at a time, and cancelling.
#include <gtest/gtest.h>

#include "archive/ArchiveFile.h"
#include "backup/BackupDriver.h"
#include "db/MaintenanceTaskLock.h"
#include "foundation/Cipher.h"
#include "foundation/Registry.h"
#include "platform/EngineMaintenance.h"
#include "tests/backup/BackupWorld.h"
#include "tests/framework/FrameworkFixture.h"

namespace backup_test {
namespace {

// Keeps the maintenance's log lines in order.
class RecordingLog : public CScriptedEngine {
public:
    // Each entry is the code and text of one Log call. The list is not cleared between operations,
    // so it covers the whole test.
    std::vector<std::pair<int, std::string>> lines;
    // Answers success, so logging does not disturb the operation under test.
    EngineResult Log(int code, const std::string& text) override {
        lines.emplace_back(code, text);
        return kEngineOk;
    }
    // Joins the texts, one to a line, and leaves out the codes. The tests print it when an
    // operation fails and search it for what must or must not be logged.
    std::string All() const {
        std::string out;
        for (const auto& [code, text] : lines) out += text + "\n";
        return out;
    }
};

// Reads the progress mark that the operations leave in the registry. It holds either a step of a
// running operation or a final value such as kMaintProgDone or kMaintErrRestore.
DWORD Progress() {
    DWORD value = 0;
    RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "MaintenanceProg", value);
    return value;
}

// The engine calls take a log and a result but no database, so the installation has to be set up
// before them. A test then checks what they did through world's own connection.
class MaintenanceEngine : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        world = std::make_unique<Installation>(GetParam());
        world->Populate(40);
    }
    // Writes the maintenance settings into ServerParameters as text, the switches as '1' or '0'.
    // Options(0, true, false, 1) puts '0' in row 4, '1' in row 3, '1' in row 39 and '0' in row 2,
    // with rows 6 and 8 fixed at '30'. These are plain UPDATEs, so the rows must already exist.
    void Options(int purge, bool archive, bool backup, int remove) {
        world->Exec("UPDATE ServerParameters SET DataValue='" + std::to_string(purge) +
                    "' WHERE ServerParameterID=4");
        world->Exec("UPDATE ServerParameters SET DataValue='30' WHERE ServerParameterID=6");
        world->Exec(std::string("UPDATE ServerParameters SET DataValue='") + (archive ? "1" : "0") +
                    "' WHERE ServerParameterID=3");
        world->Exec("UPDATE ServerParameters SET DataValue='30' WHERE ServerParameterID=8");
        world->Exec("UPDATE ServerParameters SET DataValue='" + std::to_string(remove) +
                    "' WHERE ServerParameterID=39");
        world->Exec(std::string("UPDATE ServerParameters SET DataValue='") + (backup ? "1" : "0") +
                    "' WHERE ServerParameterID=2");
    }
    // The messages, attachments and links of the database, to compare before and after.
    Dump Messages() {
        // Dumps everything and keeps six tables, because archiving and importing also change
        // others, such as Archives and TicketHistory. A table name missing from the dump would
        // give an empty set on both sides and compare equal, so the names must match the dump's.
        Dump all = DumpDatabase(world->Q());
        Dump some;
        for (const char* table : {"Tickets", "InboundMessages", "OutboundMessages", "Attachments",
                                  "InboundMessageAttachments", "OutboundMessageAttachments"})
            some[table] = all[table];
        return some;
    }

    std::unique_ptr<Installation> world;
    RecordingLog log;
};

TEST_P(MaintenanceEngine, ArchivedMessagesComeBackWithTheirFilesOnImport) {
    // The demo's first ticket is closed and old: its message gets a file.
    world->Exec(
        "UPDATE Tickets SET TicketStateID=1,DateCreated='2001-01-01 00:00:00' WHERE "
        "TicketID=1");
    const int file = world->AddAttachment("old/contract.pdf", {1, 2, 3, 4, 5}, true, false, 1);
    // Taken after the attachment is added, so its row and its link are part of what the import
    // must bring back.
    const Dump before = Messages();
    const int messages = world->Count("SELECT COUNT(*) FROM InboundMessages");
    // Populate puts rows in every table, Archives included, so the later checks count from here
    // and not from zero.
    const int archives = world->Count("SELECT COUNT(*) FROM Archives");
    // With purge and backup off, the archive alone accounts for the rows that go.
    Options(0, true, false, 1);

    // There are two answers: the return value says that the call was carried out, result how the
    // operation ended. Starting at -1 keeps a result that was never set from passing as 0.
    int result = -1;
    ASSERT_EQ(RunMaintenanceNow(log, &result), kEngineOk);
    ASSERT_EQ(result, 0) << log.All();
    EXPECT_EQ(Progress(), DWORD(kMaintProgDone));
    const int archiveID = world->Count("SELECT MAX(ArchiveID) FROM Archives");
    ASSERT_GT(archiveID, 0);
    // The archive's own count of inbound messages, checked below against the rows that left the
    // table. It must be above zero, or that check would hold for an archive that did nothing.
    const int archived = world->Count("SELECT InMsgRecords FROM Archives WHERE ArchiveID=" +
                                      std::to_string(archiveID));
    ASSERT_GT(archived, 0);
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM InboundMessages"), messages - archived);
    // Each archived message leaves a history row with action 8, whose AgentID column holds the
    // archive's ID. An archive of 2 inbound and 1 outbound messages would need 3 such rows.
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketActionID=8 AND "
                           "AgentID=" +
                           std::to_string(archiveID)),
              archived + world->Count("SELECT OutMsgRecords FROM Archives WHERE ArchiveID=" +
                                      std::to_string(archiveID)));
    EXPECT_EQ(
        world->Count("SELECT COUNT(*) FROM Attachments WHERE AttachmentID=" + std::to_string(file)),
        0);
    // The file has to be gone here, or the check of its bytes after the import would pass without
    // the import having written it.
    EXPECT_FALSE(fs::exists(world->inbound + "/old/contract.pdf"));
    // A second run finds nothing more to archive.
    ASSERT_EQ(RunMaintenanceNow(log, &result), kEngineOk);
    // One more than at the start, not two: a run with nothing to archive must not leave an empty
    // Archives row.
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Archives"), archives + 1);

    ASSERT_EQ(ImportArchiveNow(log, archiveID, &result), kEngineOk);
    ASSERT_EQ(result, 0) << log.All();
    EXPECT_EQ(DescribeDifferences(before, Messages()), "");
    EXPECT_EQ(ReadFile(world->inbound + "/old/contract.pdf"),
              (std::vector<unsigned char>{1, 2, 3, 4, 5}));
    // Counts over all archives, so the import must have removed the rows that the archive added
    // and the test data must hold none of its own.
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketActionID=8"), 0);
    // Imported twice: nothing doubles.
    ASSERT_EQ(ImportArchiveNow(log, archiveID, &result), kEngineOk);
    EXPECT_EQ(DescribeDifferences(before, Messages()), "");
}

TEST_P(MaintenanceEngine, RunPurgesAndBacksUpThenRestoresFromTheBackupList) {
    // A ticket deleted long ago is what the purge is to remove.
    world->Exec(
        "UPDATE Tickets SET IsDeleted=1,DeletedTime='2002-02-02 00:00:00' WHERE "
        "TicketID=2");
    Options(2, false, true, 0);
    int result = -1;
    ASSERT_EQ(RunMaintenanceNow(log, &result), kEngineOk);
    ASSERT_EQ(result, 0) << log.All();
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=2"), 0);
    std::string name;
    // The run has written one backup into this installation's own folder, so the loop ends with
    // its name. Only the file name is kept, as RestoreBackupNow looks in the backup folder itself.
    for (const auto& e : fs::directory_iterator(world->backups)) name = e.path().filename();
    ASSERT_EQ(name.substr(name.size() - 4), ".BAK");
    // Dumped after the run, so ticket 2 is not in it. If the backup were taken before the purge,
    // the restore would bring the ticket back and the comparison below would fail.
    const Dump backedUp = DumpDatabase(world->Q());

    // Gives the restore something to repair; without it, a restore that did nothing would pass.
    world->Exec("DELETE FROM Contacts");
    ASSERT_EQ(RestoreBackupNow(log, name, &result), kEngineOk);
    ASSERT_EQ(result, 0) << log.All();
    // The restore told every front end on the database to reload: each mark moved on by one.
    world->Exec("UPDATE Servers SET ReloadConfig=ReloadConfig-1");
    Dump restored = DumpDatabase(world->Q());
    // The run stamped its time after the backup was taken.
    restored.erase("ServerParameters");
    Dump expected = backedUp;
    // Taken out of both dumps, or the table would show up as a difference.
    expected.erase("ServerParameters");
    EXPECT_EQ(DescribeDifferences(expected, restored), "");

    // A name that leaves the backup folder is refused; so is a damaged file.
    ASSERT_EQ(RestoreBackupNow(log, "../" + name, &result), kEngineOk);
    // A refusal is reported in result; the call itself still answers kEngineOk.
    EXPECT_EQ(result, kMaintErrRestore);
    WriteFile(world->backups + "/broken.BAK", {'n', 'o'});
    ASSERT_EQ(RestoreBackupNow(log, "broken.BAK", &result), kEngineOk);
    EXPECT_EQ(result, kMaintErrRestore);
    // The progress mark ends on the error value too, so whoever watches it learns of the failure.
    EXPECT_EQ(Progress(), DWORD(kMaintErrRestore));
    EXPECT_NE(log.All().find("broken.BAK is not a backup or archive file"), std::string::npos)
        << log.All();
}

// A message changed by another connection while the archive is being written (a restore on
// another front end commits) is not removed by the id read before: the change is refused while
// the archive runs (SQLite), or the archive fails and leaves nothing behind (PostgreSQL).
TEST_P(MaintenanceEngine, ArchiveRemovesOnlyWhatItArchived) {
    world->Exec(
        "UPDATE Tickets SET TicketStateID=1,DateCreated='2001-01-01 00:00:00' WHERE "
        "TicketID=1");
    const int message = world->Count(
        "SELECT MIN(InboundMessageID) FROM InboundMessages WHERE "
        "TicketID=1");
    ASSERT_GT(message, 0);
    const int archives = world->Count("SELECT COUNT(*) FROM Archives");
    // Plays the other front end from inside the archive: the first report of step 2 opens a second
    // connection and tries to change the message. The flags tell the test whether the attempt was
    // made and whether it got through.
    struct ChangingMeanwhile : IMaintenanceProgress {
        int message = 0;
        bool tried = false, changed = false;
        void Report(int step, const std::string&) override {
            if (step != 2 || tried) return;
            tried = true;
            CODBCConn other;
            other.Connect();
            // The archive cannot go on until Report returns, so waiting for its lock without a
            // limit would never end.
            other.LimitLockWait(200);
            CODBCQuery q(&other);
            try {
                q.Initialize(1, 0);
                // Only a return of 0 counts as changed. A refusal may come as another return value
                // or as an ODBCError_t, and both leave the flag false.
                changed = q.Execute(("UPDATE InboundMessages SET Subject='Restored meanwhile' "
                                     "WHERE InboundMessageID=" +
                                     std::to_string(message))
                                        .c_str()) == 0;
            } catch (const ODBCError_t&) {
                changed = false;
            }
        }
        bool Cancelled() override { return false; }
    } meanwhile;
    meanwhile.message = message;
    // Called directly, not through RunMaintenanceNow, because this call accepts a progress object.
    // The settings are passed as arguments, so Options is not needed.
    const MaintReport_t r = WriteArchive(world->Q(), world->archives, 30, 1, &meanwhile);
    // Without this, an archive that never reported step 2 would pass through the second branch
    // with nothing tested.
    ASSERT_TRUE(meanwhile.tried);
    const std::string kept =
        "SELECT COUNT(*) FROM InboundMessages WHERE Subject='Restored "
        "meanwhile' AND InboundMessageID=" +
        std::to_string(message);
    // Which branch applies depends on the database's locking, so the test follows what happened.
    // If the change got in, the message must survive with its new subject, and neither an Archives
    // row nor a file, whole or partial, may remain.
    if (meanwhile.changed) {
        EXPECT_EQ(r.outcome, kMaintDatabaseError) << r.detail;
        EXPECT_EQ(world->Count(kept), 1);
        EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Archives"), archives);
        EXPECT_TRUE(fs::is_empty(world->archives));
    } else {
        EXPECT_EQ(r.outcome, kMaintOk) << r.detail;
        EXPECT_EQ(world->Count("SELECT COUNT(*) FROM InboundMessages WHERE InboundMessageID=" +
                               std::to_string(message)),
                  0);
        EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Archives"), archives + 1);
    }
}

// "Back up now" writes a backup alone, with the daily backup off, and purges nothing; a second
// one within the same second is a file of its own.
TEST_P(MaintenanceEngine, BackupNowWritesOnlyABackup) {
    world->Exec(
        "UPDATE Tickets SET IsDeleted=1,DeletedTime='2002-02-02 00:00:00' WHERE "
        "TicketID=2");
    // The purge setting is the one that removes ticket 2 in a full run, so finding the ticket
    // afterwards shows that BackupNow does not purge.
    Options(2, false, false, 0);
    int result = -1;
    ASSERT_EQ(BackupNow(log, &result), kEngineOk);
    ASSERT_EQ(result, 0) << log.All();
    EXPECT_EQ(Progress(), DWORD(kMaintProgDone));
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=2"), 1);
    ASSERT_EQ(BackupNow(log, &result), kEngineOk);
    ASSERT_EQ(result, 0) << log.All();
    int backups = 0;
    // Adds 1 for each file with the backup extension and 0 for others. A second backup that
    // replaced the first would give 1.
    for (const auto& e : fs::directory_iterator(world->backups))
        backups += e.path().extension() == ".BAK";
    EXPECT_EQ(backups, 2);
}

TEST_P(MaintenanceEngine, OneOperationAtATimeAndCancelChangesNothing) {
    {
        // Stands for an operation already running; the lock is held until this block ends.
        auto running = std::make_unique<CMaintenanceTaskLock>();
        ASSERT_TRUE(running->Held());
        // A mark set by hand: had the refused run reported a start or its busy result, the value
        // would no longer be 2.
        RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "MaintenanceProg", 2);
        int result = -1;
        ASSERT_EQ(RunMaintenanceNow(log, &result), kEngineOk);
        EXPECT_EQ(result, kMaintErrBusy);
        EXPECT_EQ(Progress(), 2u);  // the running operation's progress stays
    }
    // Asks to stop from the first time it is consulted.
    struct Cancelling : IMaintenanceProgress {
        void Report(int, const std::string&) override {}
        bool Cancelled() override { return true; }
    } cancel;
    Scratch scratch;
    const std::string file = scratch / "x.BAK";
    EXPECT_EQ(WriteBackup(world->db.Conn(), file, &cancel).outcome, kMaintCancelled);
    EXPECT_FALSE(fs::exists(file));
    // A cancelled backup must not leave its unfinished file under the .part name either.
    EXPECT_FALSE(fs::exists(file + ".part"));
    ASSERT_EQ(WriteBackup(world->db.Conn(), file, nullptr).outcome, kMaintOk);
    // Makes the database differ from the backup, so a restore that went through despite the cancel
    // would show in the dump.
    world->Exec("UPDATE Tickets SET Subject='kept' WHERE TicketID=3");
    const Dump before = DumpDatabase(world->Q());
    EXPECT_EQ(RestoreBackupFile(world->Q(), file, false, &cancel).outcome, kMaintCancelled);
    EXPECT_EQ(DescribeDifferences(before, DumpDatabase(world->Q())), "");
}

// A backup from another installation in the backup list: the key file beside it, when there is
// one, lets the restore keep its secrets; without it the secrets are named for re-entry.
TEST_P(MaintenanceEngine, RestoreFromAnotherInstallationUsesTheKeyBesideTheBackup) {
    const std::string name = "moved.BAK";
    const std::string file = world->backups + "/" + name;
    {
        // ReadCipherKey takes no argument and here gives the key of this second installation. The
        // block ends before the restores, which run on world with its own key.
        Installation other(GetParam());
        other.Exec(
            "INSERT INTO MessageSources (RemoteAddress,AuthUserName,AuthPassword,Description) "
            "VALUES ('127.0.0.1','mrose','" +
            EncipherForColumn("tanstaaf", ReadCipherKey()) + "','Support inbox')");
        ASSERT_EQ(WriteBackup(other.db.Conn(), file, nullptr).outcome, kMaintOk);
        // Copied while the other installation still exists, and under a name that does not belong
        // to moved.BAK, so the first restore runs as if there were no key.
        fs::copy_file(other.db.Folder() + "/cipher.key", world->backups + "/kept.key");
    }
    // Restores the backup and folds the two registry answers into one string, the number of
    // secrets enciphered anew, a colon and the list to re-enter. The number starts at 9, so a
    // value that was not written cannot pass for 0 or 1.
    const auto restore = [&] {
        int result = -1;
        EXPECT_EQ(RestoreBackupNow(log, name, &result), kEngineOk);
        EXPECT_EQ(result, 0) << log.All();
        DWORD reenciphered = 9;
        std::string reentry;
        RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "RestoreReenciphered", reenciphered);
        RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "RestoreReentry", reentry);
        return std::to_string(reenciphered) + ":" + reentry;
    };
    EXPECT_EQ(restore(), "0:Password of the incoming mail server Support inbox\n");
    // A secret that cannot be read is stored empty, not as text enciphered with the other
    // installation's key.
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM MessageSources WHERE AuthPassword<>''"), 0);

    // The restore finds the key by the backup's full name with .key added, here moved.BAK.key.
    fs::rename(world->backups + "/kept.key", file + ".key");
    // Also shows that the re-entry list of the first restore does not linger in the registry.
    EXPECT_EQ(restore(), "1:");
    char stored[256] = {};
    world->Q().Initialize(1, 0);
    world->Q().BindCol(stored, sizeof stored);
    world->Q().Execute("SELECT AuthPassword FROM MessageSources");
    ASSERT_EQ(world->Q().Fetch(), 0);
    world->Q().Initialize(1, 0);
    // Reading it with this installation's key proves that the password was enciphered anew and not
    // copied as it stood in the backup.
    EXPECT_EQ(DecipherFromColumn(stored, ReadCipherKey()), "tanstaaf");
    // No secret reaches the log.
    EXPECT_EQ(log.All().find("tanstaaf"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Databases, MaintenanceEngine,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {
                             return std::string(CTestDb::KindName(info.param));
                         });

}  // namespace
}  // namespace backup_test
