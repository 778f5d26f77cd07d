// The database maintenance pages: options saved and refused, the backup and archive lists with
// their paging, registering and deleting, the archive editor, and the starting of engine work
// with the status page.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "extension/EngineScheduler.h"
#include "foundation/ORVMutex.h"
#include "foundation/Registry.h"
#include "pages/admin/DBMaintenance.h"
#include "platform/EngineMaintenance.h"
#include "runtime/PageTasks.h"
#include "runtime/SessionManager.h"
#include "tests/admin/AdminFixture.h"

namespace {

namespace fs = std::filesystem;

// Records the maintenance calls a task thread makes.
class CMaintenanceEngine : public CNoticeEngine {
public:
    // The four overrides turn a call into a line of text, such as "import 7", and leave the rest
    // to Record, so a test can check what was called, with which argument and in what order by
    // comparing strings.
    EngineResult RunDBMaintenance(int* result) override { return Record("run", result); }
    EngineResult RestoreBackup(const std::string& file, int* result) override {
        return Record("restore " + file, result);
    }
    EngineResult BackupDatabase(int* result) override { return Record("backup", result); }
    EngineResult ImportArchive(int id, int* result) override {
        return Record("import " + std::to_string(id), result);
    }
    // Returns a copy made under the lock, because a task thread may be appending to the list while
    // the test thread reads it.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    // While held, a call lasts until Release: an operation that is still running.
    void Hold() {
        // Works on calls that reach the wait in Record after this, so a test has to hold before it
        // starts the operation.
        std::lock_guard<std::mutex> lock(m_lock);
        m_held = true;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_held = false;
        }
        // Notified after the inner scope has given up the mutex, so the woken thread can take it
        // at once.
        m_released.notify_all();
    }

private:
    // The one place where calls are logged and held back; it runs on the calling thread, which is
    // a page task or, in the scheduler test, the test itself.
    EngineResult Record(const std::string& call, int* result) {
        std::unique_lock<std::mutex> lock(m_lock);
        // Logged before the wait, so a held call already shows in Calls() while it is still
        // running.
        m_calls.push_back(call);
        // The wait gives up the mutex while it sleeps, which is what lets Calls() and Release()
        // get in. Without a hold the condition is true at once and the call goes straight through.
        m_released.wait(lock, [this] { return !m_held; });
        *result = 0;
        return kEngineOk;
    }
    std::mutex m_lock;
    std::condition_variable m_released;
    bool m_held = false;
    std::vector<std::string> m_calls;
};

// Polls until no task is left, at most 200 times with 10 ms between, so about two seconds. It
// gives up without a failure; a task that hangs shows in the checks the caller makes next.
void WaitForTasks() {
    for (int i = 0; i < 200 && PageTasks::Reap() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string Registry(const char* name) {
    std::string value = "<none>";
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, value);
    return value;
}

// Creates or overwrites a file of the given size and dates it back, so that lists sorted by time
// have a known order: 300 seconds ago is older than 100.
void Touch(const std::string& path, int secondsAgo, size_t size = 10) {
    // The stream is a temporary that closes at the end of this statement. It must be closed before
    // the time is set, or the late flush would date the file to now.
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

// Gives each test empty backup and archive folders beneath the database's own folder, and an
// engine whose calls can be read back and held.
class MaintenancePages : public AdminPageTest {
protected:
    void SetUp() override {
        AdminPageTest::SetUp();
        // A skip in the base SetUp returns from that function only. Going on here would use w,
        // which has not been created in that case.
        if (IsSkipped()) return;
        // Takes the place of the provider the base class has just set, so calls and notices now
        // arrive at maintenance and the base class's engine stays silent.
        SetEngineProvider(std::make_shared<CScriptedProvider>(maintenance));
        backups = w->db.Folder() + "/backups";
        archives = w->db.Folder() + "/archives";
        fs::create_directories(backups);
        fs::create_directories(archives);
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "BackupPath", backups.c_str());
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ArchivePath", archives.c_str());
        // Two rows a page let a handful of files fill more than one page.
        w->agent.MaxRowsPerPage = 2;
    }
    // The framework calls this before the fixture's members are destroyed, so tasks are told to
    // stop while the engine and the database world they may use still exist.
    void TearDown() override { PageTasks::StopAll(5000); }

    // A complete options form without its action. The archive folder is the caller's choice, so
    // that a bad one can be posted; the backup folder is always the good one. Further elements,
    // such as an action, go in through extra.
    std::string Options(const std::string& archivePath, const std::string& extra = "") {
        return "<Enabled>1</Enabled><Time>2:30</Time><AMPM>AM</AMPM><DoArchive>1</DoArchive>"
               "<ArchivePath>" +
               archivePath +
               "</ArchivePath><ArchiveCutoff>90</ArchiveCutoff>"
               "<archiveRemove>1</archiveRemove><PurgeTickets>1</PurgeTickets>"
               "<PurgeTrash>0</PurgeTrash><PurgeStdRspUsage>1</PurgeStdRspUsage>"
               "<PurgeAlerts>0</PurgeAlerts><PurgeContacts>1</PurgeContacts>"
               "<PurgeCutoff>365</PurgeCutoff><DoBackup>1</DoBackup><BackupPath>" +
               backups + "</BackupPath><DeleteBackups>30</DeleteBackups>" + extra;
    }

    std::shared_ptr<CMaintenanceEngine> maintenance = std::make_shared<CMaintenanceEngine>();
    std::string backups, archives;
};

// Follows one set of options through saving, showing, a refused save and switching off, and ends
// with an agent who may not open the page. The steps build on each other's stored values, so their
// order matters.
TEST_P(MaintenancePages, OptionsAreSavedShownAndRefusedWhole) {
    ASSERT_EQ(Run<CDBMaintenance>("/dbmaintenance.orv", "POSTXML=1",
                                  "<Action>update</Action>" + Options(archives)),
              "");
    EXPECT_EQ(Param(SP_DAILY_MAINTENANCE), "1");
    // The five purge switches are stored as one number. Tickets, standard response usage and
    // contacts are on, the first, third and fifth in the form: 1 + 4 + 16 = 21.
    EXPECT_EQ(Param(SP_PURGE_OPTIONS), "21");
    // The form sends the time and AM/PM as two fields; they are stored joined by a space.
    EXPECT_EQ(Param(SP_MAINTENANCE_TIME), "2:30 AM");
    EXPECT_EQ(Param(SP_ARCHIVE_FOLDER), archives);
    EXPECT_EQ(Param(SP_BACKUP_FOLDER), backups);
    EXPECT_EQ(Param(SP_DELETE_BACKUPS), "30");
    // Empty because SetUp replaced the provider; the one notice of the save is expected at the
    // maintenance engine below.
    EXPECT_EQ(engine->notices, std::vector<int>{});
    EXPECT_EQ(maintenance->notices, std::vector<int>{4});
    // Starts at a value other than zero, so the zero expected below has to come from the registry.
    DWORD next = 7;
    RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "NextMaintenanceLow", next);
    EXPECT_EQ(next, 0u);

    ASSERT_EQ(Run<CDBMaintenance>("/dbmaintenance.orv", ""), "");
    ExpectGolden(w->Xml(), "admin/dbmaintenance", {"Path"});

    // An archive folder that cannot be written refuses the save before anything is stored.
    const std::string missing = w->db.Folder() + "/no/such/folder";
    std::string refusedForm = Options(missing);
    // The ten characters replaced are "<Enabled>1". The refused form also switches maintenance
    // off, so a save that stored its fields before checking the folder would show as "0" in the
    // daily maintenance parameter.
    refusedForm.replace(refusedForm.find("<Enabled>1"), 10, "<Enabled>0");
    const std::string refused = Run<CDBMaintenance>("/dbmaintenance.orv", "POSTXML=1",
                                                    "<Action>update</Action>" + refusedForm);
    EXPECT_NE(refused.find(missing + " is not a valid directory or the permissions are incorrect."),
              std::string::npos)
        << refused;
    EXPECT_EQ(Param(SP_DAILY_MAINTENANCE), "1");
    EXPECT_EQ(Registry("ArchivePath"), archives);
    // Switched off, the time of day stays as it was.
    std::string off = Options(archives);
    off.replace(off.find("<Enabled>1"), 10, "<Enabled>0");
    ASSERT_EQ(
        Run<CDBMaintenance>("/dbmaintenance.orv", "POSTXML=1", "<Action>update</Action>" + off),
        "");
    EXPECT_EQ(Param(SP_DAILY_MAINTENANCE), "0");
    EXPECT_EQ(Param(SP_MAINTENANCE_TIME), "2:30 AM");
    w->As(2, false);
    EXPECT_NE(Run<CDBMaintenance>("/dbmaintenance.orv", "").find("ORV 1283"), std::string::npos);
}

// Covers an empty folder, the order and paging of a filled one, and a deletion whose list mixes
// good names with ones that must be passed over.
TEST_P(MaintenancePages, BackupListPagesNewestFirstAndDeletesInsideItsFolder) {
    ASSERT_EQ(Run<CDBMaintenance>("/dbbackups.orv", ""), "");
    EXPECT_EQ(w->Xml().find("<Backup "), std::string::npos);
    // An empty list still counts as one page, not as none.
    EXPECT_NE(w->Xml().find("<Page Current=\"1\" Count=\"1\"/>"), std::string::npos) << w->Xml();

    Touch(backups + "/old.BAK", 300);
    // The extension is in lower case here and must count as a backup all the same, both in the
    // list and when deleting.
    Touch(backups + "/new.bak", 100, 2048);
    Touch(backups + "/same-a.BAK", 200);
    Touch(backups + "/same-b.BAK", 200);  // the same second: both are listed
    Touch(backups + "/notes.txt", 50);
    // Four backups at two a page: new.bak and one of the same-second pair come first, so page 2
    // holds the other one and old.BAK. The text file takes no place in the list.
    ASSERT_EQ(Run<CDBMaintenance>("/dbbackups.orv", "CurrentPage=2"), "");
    ExpectGolden(w->Xml(), "admin/dbbackups-page2", {"Path", "Date"});
    // A page past the end answers normally with no rows.
    ASSERT_EQ(Run<CDBMaintenance>("/dbbackups.orv", "CurrentPage=3"), "");
    EXPECT_EQ(w->Xml().find("<Backup "), std::string::npos);

    const std::string outside = w->db.Folder() + "/outside.BAK";
    Touch(outside, 10);
    // The reply is empty although three of the five names are not deleted. new.bak stands after
    // the missing file and the path leading outside, so it proves that such names do not stop the
    // rest.
    ASSERT_EQ(Run<CDBMaintenance>("/dbbackups.orv", "POSTXML=1",
                                  "<Action>delete</Action><SELECTID>old.BAK,../outside.BAK,"
                                  "missing.BAK,new.bak,notes.txt</SELECTID>"),
              "");
    EXPECT_FALSE(fs::exists(backups + "/old.BAK"));
    EXPECT_FALSE(fs::exists(backups + "/new.bak"));
    EXPECT_TRUE(fs::exists(outside));
    // Only backup files go: another file in the folder is not the list's to delete.
    EXPECT_TRUE(fs::exists(backups + "/notes.txt"));
}

TEST_P(MaintenancePages, ArchiveListRegistersFilesAndDeletesWithHistory) {
    // A file in the archive folder that no row knows yet; opening the list is what registers it.
    const std::string found = archives + "/dropped.ARC";
    Touch(found, 3600, 100);
    w->Exec(
        {"INSERT INTO Archives (DateCreated,Purged,ArcFilePath,InMsgRecords,InAttRecords,"
         "OutMsgRecords,OutAttRecords) VALUES ('2020-01-02 03:04:05',0,'/elsewhere/gone.ARC',"
         "4,3,2,1)",
         "INSERT INTO TicketHistory (TicketID,AgentID,TicketActionID,ID1,ID2) VALUES "
         "(1,1,8,1,5)"});
    ASSERT_EQ(Run<CDBMaintenance>("/dbarchives.orv", ""), "");
    ExpectGolden(w->Xml(), "admin/dbarchives-first", {"Path", "Date"});
    // The row inserted above has 4 in this column, so zero picks out the one made for the dropped
    // file. Its number must be above 1, the number of the inserted row.
    const int registered = w->Count("SELECT ArchiveID FROM Archives WHERE InMsgRecords=0");
    ASSERT_GT(registered, 1);
    // Listed again, the file is a row like the others and is not registered twice.
    ASSERT_EQ(Run<CDBMaintenance>("/dbarchives.orv", ""), "");
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Archives"), 2);

    // Deleting the registered archive and one that does not exist: the first goes with its file
    // and its history, then the refusal.
    const std::string reply = Run<CDBMaintenance>(
        "/dbarchives.orv", "POSTXML=1",
        "<Action>delete</Action><SELECTID>" + std::to_string(registered) + ",999</SELECTID>");
    EXPECT_NE(reply.find("ORV 771"), std::string::npos) << reply;
    EXPECT_FALSE(fs::exists(found));
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Archives"), 1);
    // The row whose file lies outside the archive folder: the row goes, nothing outside is touched.
    const std::string outside = w->db.Folder() + "/keep.ARC";
    // The row's first path named no existing file. A real one is needed to show that deleting the
    // row leaves the file alone.
    Touch(outside, 10);
    w->Exec({("UPDATE Archives SET ArcFilePath='" + outside + "' WHERE ArchiveID=1").c_str()});
    ASSERT_EQ(Run<CDBMaintenance>("/dbarchives.orv", "POSTXML=1",
                                  "<Action>delete</Action><SELECTID>1</SELECTID>"),
              "");
    EXPECT_TRUE(fs::exists(outside));
    // The history row inserted at the start has ID1 = 1, the number of the archive just deleted,
    // and must have gone with it.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketActionID=8"), 0);
}

// Tests the editor on two rows, numbers 1 and 2: a path taken by the other row, its own path, a
// new path, and a number that is not one.
TEST_P(MaintenancePages, ArchivePathsStayUnique) {
    w->Exec({"INSERT INTO Archives (ArcFilePath) VALUES ('/a/one.ARC')",
             "INSERT INTO Archives (ArcFilePath) VALUES ('/a/two.ARC')"});
    ASSERT_EQ(Run<CDBMaintenance>("/editdbarchive.orv", "SELECTID=1"), "");
    EXPECT_NE(w->Xml().find("<![CDATA[/a/one.ARC]]>"), std::string::npos) << w->Xml();
    EXPECT_NE(RunForm<CDBMaintenance>("/editdbarchive.orv", "SELECTID=1", "ArchivePath=/a/two.ARC")
                  .find("Archive paths must be unique"),
              std::string::npos);
    // Saving a row's own path unchanged must not count as a duplicate of itself. A successful save
    // answers with a redirect.
    ASSERT_EQ(RunForm<CDBMaintenance>("/editdbarchive.orv", "SELECTID=1", "ArchivePath=/a/one.ARC"),
              "");
    EXPECT_EQ(entry.type, kOutputRedirect);
    ASSERT_EQ(RunForm<CDBMaintenance>("/editdbarchive.orv", "SELECTID=1", "ArchivePath=/b/x.ARC"),
              "");
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Archives WHERE ArcFilePath='/b/x.ARC'"), 1);
    EXPECT_NE(Run<CDBMaintenance>("/editdbarchive.orv", "SELECTID=x")
                  .find("An archiveID must be specified"),
              std::string::npos);

    // The page tells the size of a file in the archive folder only, not of any path given.
    const std::string secret = w->db.Folder() + "/secret.txt";
    // Both files exist with the same size, so the folder is the only thing that can make the page
    // answer differently.
    Touch(secret, 10, 4096);
    Touch(archives + "/kept.ARC", 10, 4096);
    for (const auto& [path, shown] : {std::pair{secret, false}, {archives + "/kept.ARC", true}}) {
        ASSERT_EQ(
            RunForm<CDBMaintenance>("/editdbarchive.orv", "SELECTID=1", "ArchivePath=" + path), "");
        ASSERT_EQ(Run<CDBMaintenance>("/editdbarchive.orv", "SELECTID=1"), "");
        // The left side is true when the page does not say "file not found", which must match
        // whether the size may be shown.
        EXPECT_EQ(w->Xml().find("Size=\"file not found\"") == std::string::npos, shown)
            << path << "\n"
            << w->Xml();
    }
}

// Posts one start after another and compares the immediate answer with the call the engine later
// receives.
TEST_P(MaintenancePages, StartingWorkAnswersAtOnceAndTheTaskCallsTheEngine) {
    CSessionManager sessions;
    w->request.m_sessions = &sessions;
    struct Case {
        const char* page;
        const char* query;
        const char* form;
        const char* next;
        const char* call;  // "" when nothing starts
    };
    // The answer is the same whether or not anything starts. A selection of "0" or one with a path
    // in it starts nothing, and of two selected backups the first is restored. For restore and
    // import the next address carries the current page, 1 when none was given.
    const Case cases[] = {
        {"/dbbackups.orv", "", "<Action>restore</Action><SELECTID>0</SELECTID>",
         "dbbackups.orv?CurrentPage=1", ""},
        {"/dbbackups.orv", "", "<Action>restore</Action><SELECTID>../x.BAK</SELECTID>",
         "dbbackups.orv?CurrentPage=1", ""},
        {"/dbbackups.orv", "CurrentPage=2",
         "<Action>restore</Action><SELECTID>b1.BAK,b2.BAK</SELECTID>",
         "dbbackups.orv?CurrentPage=2", "restore b1.BAK"},
        {"/dbbackups.orv", "", "<Action>backup</Action>", "dbbackups.orv", "backup"},
        {"/dbarchives.orv", "CurrentPage=3", "<Action>import</Action><SELECTID>0</SELECTID>",
         "dbarchives.orv?CurrentPage=3", ""},
        {"/dbarchives.orv", "", "<Action>import</Action><SELECTID>7</SELECTID>",
         "dbarchives.orv?CurrentPage=1", "import 7"},
    };
    // The engine's list keeps growing over the cases, so this counts the calls expected so far.
    size_t calls = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(Run<CDBMaintenance>(c.page, std::string("POSTXML=1&") + c.query, c.form), "");
        EXPECT_NE(
            w->Xml().find(std::string("<DBMaintenance Running=\"1\" NextURL=\"") + c.next + "\"/>"),
            std::string::npos)
            << w->Xml();
        // Besides letting the call arrive, this lets the operation end. A start keeps the
        // operations' lock until then, and the next case would otherwise be refused.
        WaitForTasks();
        const auto made = maintenance->Calls();
        if (*c.call) {
            // Has to be an ASSERT: back() on an empty list would be undefined.
            ASSERT_EQ(made.size(), calls + 1) << c.form;
            EXPECT_EQ(made.back(), c.call);
            ++calls;
        }
        EXPECT_EQ(made.size(), calls) << c.form;
    }
}

// While an operation runs (a backup leaves the agents at work, so the pages still answer), a
// start is refused at once and the running operation's progress and status text stay.
TEST_P(MaintenancePages, AStartWhileAnotherRunsIsRefusedAndLeavesItsProgress) {
    CSessionManager sessions;
    w->request.m_sessions = &sessions;
    // Recognisable values for the operation in progress; a refused start that reset either of them
    // would be caught in the loop below.
    RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "MaintenanceProg", 2);
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LastMaintStatus", "Backing up Tickets");
    // Held through a pointer so that the test can let go of the lock halfway and try again.
    auto running = std::make_unique<CMaintenanceTaskLock>();
    ASSERT_TRUE(running->Held());
    const struct {
        const char* page;
        std::string form;
    } starts[] = {{"/dbbackups.orv", "<Action>restore</Action><SELECTID>b1.BAK</SELECTID>"},
                  {"/dbbackups.orv", "<Action>backup</Action>"},
                  {"/dbarchives.orv", "<Action>import</Action><SELECTID>7</SELECTID>"},
                  {"/dbmaintenance.orv", Options(archives, "<Action>doNow</Action>")}};
    for (const auto& start : starts) {
        EXPECT_NE(Run<CDBMaintenance>(start.page, "POSTXML=1", start.form)
                      .find("1540: Another database maintenance operation is running"),
                  std::string::npos)
            << start.page;
        // Nothing left to reap means that the refusal came without leaving a task behind.
        EXPECT_EQ(PageTasks::Reap(), 0u) << start.page;
        DWORD progress = 0;
        RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "MaintenanceProg", progress);
        EXPECT_EQ(progress, 2u) << start.page;
        EXPECT_EQ(Registry("LastMaintStatus"), "Backing up Tickets") << start.page;
    }
    EXPECT_TRUE(maintenance->Calls().empty());

    // With the lock free, the form refused before is accepted. The list then has exactly one call,
    // so none of the refused starts was kept for later.
    running.reset();
    ASSERT_EQ(Run<CDBMaintenance>("/dbbackups.orv", "POSTXML=1", starts[0].form), "");
    WaitForTasks();
    EXPECT_EQ(maintenance->Calls(), std::vector<std::string>{"restore b1.BAK"});
}

// A start answers "running" only with the operations' lock in hand, kept until its engine call
// ends: "back up now" posted the moment a restore was started (before its task even ran, let
// alone before the maintenance flag follows) is refused, not answered and then dropped.
TEST_P(MaintenancePages, AStartKeepsTheLockUntilItsOperationHasEnded) {
    CSessionManager sessions;
    w->request.m_sessions = &sessions;
    const std::string restore = "<Action>restore</Action><SELECTID>b1.BAK</SELECTID>";
    const std::string backup = "<Action>backup</Action>";
    // Must come before the restore is posted, or the restore could be over before the backup is
    // tried.
    maintenance->Hold();
    // Returns although the engine call cannot finish yet, so the page does not wait for the
    // operation.
    ASSERT_EQ(Run<CDBMaintenance>("/dbbackups.orv", "POSTXML=1", restore), "");
    EXPECT_NE(Run<CDBMaintenance>("/dbbackups.orv", "POSTXML=1", backup)
                  .find("1540: Another database maintenance operation is running"),
              std::string::npos);
    // Needed before waiting, since a held call never ends and the wait would just run out.
    maintenance->Release();
    WaitForTasks();
    ASSERT_EQ(Run<CDBMaintenance>("/dbbackups.orv", "POSTXML=1", backup), "");
    WaitForTasks();
    // Two calls, not three: the refused backup did not run later. The extra parentheses keep the
    // macro from taking the comma in the list as one between its arguments.
    EXPECT_EQ(maintenance->Calls(), (std::vector<std::string>{"restore b1.BAK", "backup"}));
}

// Writes the progress values an engine would leave in the registry and checks how the page words
// them.
TEST_P(MaintenancePages, StatusPageShowsTheEnginesProgress) {
    struct Case {
        DWORD progress;
        const char* code;
        const char* description;
    };
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LastMaintStatus", "Backing up Tickets");
    // The status text is stored throughout but is expected for progress 2 only. 4 reads as
    // success, and both values above it are shown as code 5: the large one as a restore error, 7
    // with the waiting text.
    for (const Case& c : {Case{0, "0", "Please wait..."}, Case{2, "2", "Backing up Tickets"},
                          Case{4, "4", "Operation completed successfully"},
                          Case{0x31060011, "5", "Error during restore, see log for details"},
                          Case{7, "5", "Please wait..."}}) {
        RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "MaintenanceProg", c.progress);
        ASSERT_EQ(Run<CDBMaintenance>("/dbmaintenanceresults.orv", ""), "");
        EXPECT_NE(w->Xml().find(std::string("<Results Code=\"") + c.code + "\" Description=\"" +
                                c.description + "\"/>"),
                  std::string::npos)
            << w->Xml();
    }
    // A restore that cleared secrets made with another installation's key names each of them.
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "RestoreReentry",
                   "Password of the incoming mail server Support & Sales\n");
    RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "MaintenanceProg", 4);
    ASSERT_EQ(Run<CDBMaintenance>("/dbmaintenanceresults.orv", ""), "");
    // The name is stored with a plain ampersand and ended by a line break; in the page's XML the
    // ampersand is escaped and the break is gone.
    EXPECT_NE(w->Xml().find(
                  "<Reenter Name=\"Password of the incoming mail server Support &amp; Sales\"/>"),
              std::string::npos)
        << w->Xml();
    // Cancelling from the page sets a registry value, which is all that is checked here; no engine
    // call is involved.
    ASSERT_EQ(
        Run<CDBMaintenance>("/dbmaintenanceresults.orv", "POSTXML=1", "<Action>cancel</Action>"),
        "");
    DWORD cancel = 0;
    RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "CancelMaintenance", cancel);
    EXPECT_EQ(cancel, 1u);
}

// Page keys keep the URL's letter case; the status page must still be told from the others.
TEST_P(MaintenancePages, WhileTheEngineWorksOnlyTheStatusPageAnswers) {
    std::atomic<bool> running{true};
    // The request only points to the flag, so the pointer is cleared below before the normal page
    // is asked for and before the local flag goes away.
    w->request.m_maintenanceRunning = &running;
    for (const char* page :
         {"/dbmaintenance.orv", "/DBBackups.orv", "/dbarchives.orv", "/editdbarchive.orv"}) {
        ASSERT_EQ(Run<CDBMaintenance>(page, "POSTXML=1", "<Action>delete</Action>"), "") << page;
        // Unlike the answer to a start, this one has no NextURL.
        EXPECT_NE(w->Xml().find("<DBMaintenance Running=\"1\"/>"), std::string::npos)
            << page << w->Xml();
    }
    ASSERT_EQ(Run<CDBMaintenance>("/DBMaintenanceResults.orv", ""), "");
    EXPECT_NE(w->Xml().find("<Results Code="), std::string::npos) << w->Xml();
    EXPECT_EQ(w->Xml().find("Running"), std::string::npos) << w->Xml();
    w->request.m_maintenanceRunning = nullptr;

    // Done, the same keys serve their pages again.
    ASSERT_EQ(Run<CDBMaintenance>("/DBBackups.orv", ""), "");
    EXPECT_NE(w->Xml().find("<BackupOptions "), std::string::npos) << w->Xml();
}

// Runs each test above once per database kind and, as the suite is expanded at run time, the
// scheduler test further down as well. The PostgreSQL runs are skipped when no such database is
// set up.
INSTANTIATE_TEST_SUITE_P(Databases, MaintenancePages, ADMIN_DB_KINDS);

}  // namespace

namespace {

// Takes the year and month as people write them: 2026 and 3 become 126 and 2, as tm counts years
// from 1900 and months from 0.
time_t LocalTime(int year, int month, int day, int hour, int minute) {
    tm at{};
    at.tm_year = year - 1900;
    at.tm_mon = month - 1;
    at.tm_mday = day;
    at.tm_hour = hour;
    at.tm_min = minute;
    // Lets mktime work out whether daylight saving applies, so the hour is the one on the local
    // clock.
    at.tm_isdst = -1;
    return mktime(&at);
}

}  // namespace

// The time saved on the page is kept by the engine's scheduler: one run at that time however many
// front ends look, and one run for the days missed while the system was down.
TEST_P(MaintenancePages, DailyMaintenanceRunsAtItsTimeOnceAcrossFrontEnds) {
    ASSERT_EQ(Run<CDBMaintenance>("/dbmaintenance.orv", "POSTXML=1",
                                  "<Action>update</Action>" + Options(archives)),
              "");
    time_t now = LocalTime(2026, 3, 10, 2, 0);
    // Captures now by reference, so moving that one variable moves the time for both schedulers.
    auto clock = [&now] { return now; };
    // Two schedulers stand for two front ends. They share the database and the engine but no
    // object state, so a run by one has to be visible to the other through what is stored.
    CEngineScheduler front(clock), other(clock);
    CODBCQuery& q = w->db.Query();
    struct Step {
        int minutesLater;
        bool frontRuns, otherRuns;
    };
    const Step steps[] = {
        {0, false, false},           // 02:00, set for 2:30 AM
        {29, false, false},          // 02:29
        {2, true, false},            // 02:31: one of the two runs it
        {60, false, false},          // 03:31: done for today
        {23 * 60, true, false},      // 02:31 next day
        {3 * 24 * 60, true, false},  // three days down: made up once
        {1, false, false},
    };
    size_t runs = 0;
    for (const Step& s : steps) {
        // Steps add up: 02:00, 02:29, 02:31, 03:31, then 23 hours later 02:31 on the next day.
        now += s.minutesLater * 60;
        SCOPED_TRACE(std::to_string(now));
        // The front scheduler is asked first at each step, so it is the one that gets a due run;
        // the other, asked at the same moment, must find it done.
        EXPECT_EQ(front.RunDue(q, *maintenance).maintenanceRan, s.frontRuns);
        EXPECT_EQ(other.RunDue(q, *maintenance).maintenanceRan, s.otherRuns);
        // The flags add as 0 or 1, so the engine's own count is checked against the expected one
        // after each step, not just the returned flags.
        runs += s.frontRuns + s.otherRuns;
        EXPECT_EQ(maintenance->Calls().size(), runs);
    }
    EXPECT_EQ(maintenance->Calls().front(), "run");

    // Switched off on the page: nothing runs at the time.
    std::string off = Options(archives);
    off.replace(off.find("<Enabled>1"), 10, "<Enabled>0");
    ASSERT_EQ(
        Run<CDBMaintenance>("/dbmaintenance.orv", "POSTXML=1", "<Action>update</Action>" + off),
        "");
    // The last step ended at 02:32, so a day later is again past 2:30 and a run would be due if
    // maintenance were still on.
    now += 24 * 60 * 60;
    EXPECT_FALSE(front.RunDue(q, *maintenance).maintenanceRan);
}
