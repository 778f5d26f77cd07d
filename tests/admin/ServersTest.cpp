// The servers pages: the list and the form, insert and update with their folder checks, the
// placement of engine tasks, the master server and deletion.
#include <filesystem>

#include "foundation/Registry.h"
#include "pages/admin/Servers.h"
#include "tests/admin/AdminFixture.h"

namespace {

// Sends requests to the servers page over a small seeded database, then checks the answer text,
// the page document and the rows and parameters left behind. SetUp gives server 1 three tasks,
// adds server 2 without any and creates a real folder. Form fills in a complete post, Save sends
// it as an update, and TaskServer reads back where a task ended up. An empty answer means success
// and a refusal carries an ORV number. Steps within a test build on what earlier steps stored, so
// their order matters.
class ServersPage : public AdminPageTest {
protected:
    void SetUp() override {
        AdminPageTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so without this check the
        // seeding below would still run for a skipped test.
        if (IsSkipped()) return;
        folder = w->db.Folder() + "/shared";
        std::filesystem::create_directories(folder);
        // Server 2 besides the seeded server 1, which runs message routing and collection.
        w->Exec({"DELETE FROM ServerTasks",
                 "INSERT INTO Servers (ServerID,Description,Status,ReloadConfig,WebStatus) VALUES "
                 "(2,'Backup Server',0,0,0)",
                 "INSERT INTO ServerTasks (ServerTaskTypeID,ServerID) VALUES (5,1)",
                 "INSERT INTO ServerTasks (ServerTaskTypeID,ServerID) VALUES (4,1)",
                 "INSERT INTO ServerTasks (ServerTaskTypeID,ServerID) VALUES (1,1)"});
        // Server 2 was inserted with an explicit ServerID, so the identity has to be brought in
        // step before the page inserts servers of its own.
        SyncIdentity(w->db.Query(), "Servers", "ServerID");
    }

    // A default field is left out when extra already holds its opening tag, so
    // "<chkMsgRtr>1</chkMsgRtr>" takes the place of the default 0 instead of being posted beside
    // it. ServerType is not covered by that test: one given in extra follows the default 1. Values
    // go in unescaped, so they must already be valid XML text.
    std::string Form(int id, const std::string& action, const std::string& extra = "",
                     const std::string& description = "Backup Server") {
        std::string f = "<Action>" + action + "</Action><ID>" + std::to_string(id) +
                        "</ID><Description>" + description +
                        "</Description><ServerType>1</ServerType>";
        for (const char* name : {"InboundAttach", "OutboundAttach", "NoteAttach", "BackupFolder",
                                 "ArchiveFolder", "SpoolFolder", "TempFolder"})
            if (extra.find(std::string("<") + name + ">") == std::string::npos)
                f += std::string("<") + name + ">" + folder + "</" + name + ">";
        for (const char* name :
             {"chkDBMaint", "chkMsgCol", "chkMsgRtr", "chkMsgSnd", "chkReporter", "chkTktMon"})
            if (extra.find(std::string("<") + name + ">") == std::string::npos)
                f += std::string("<") + name + ">0</" + name + ">";
        return f + extra;
    }

    // Without extra, all six task boxes are posted as 0, so a plain Save also asks the page to
    // take those tasks away from the server.
    std::string Save(int id, const std::string& extra = "",
                     const char* description = "Backup Server") {
        return Run<CServers>("/server.orv", "POSTXML=1", Form(id, "update", extra, description));
    }

    // MAX names the holder only while one server has the task. With rows for servers 1 and 2 it
    // answers 2, which is why tasks that may run on both are counted instead.
    int TaskServer(int type) {
        return w->Count("SELECT MAX(ServerID) FROM ServerTasks WHERE ServerTaskTypeID=" +
                        std::to_string(type));
    }

    std::string folder;
};

TEST_P(ServersPage, ListAndForms) {
    ASSERT_EQ(Run<CServers>("/servers.orv", ""), "");
    EXPECT_EQ(entry.title, "Servers");
    ExpectGolden(w->Xml(), "admin/servers-list");

    w->Exec({"UPDATE ServerParameters SET DataValue='/srv/in' WHERE ServerParameterID=79"});
    ASSERT_EQ(Run<CServers>("/server.orv", ""), "");
    EXPECT_EQ(entry.title, "New Server");
    ExpectGolden(w->Xml(), "admin/server-new");

    // The flags come from the ServerTasks rows of SetUp: the three seeded types read 1 and the
    // others 0.
    ASSERT_EQ(Run<CServers>("/server.orv", "ID=1"), "");
    EXPECT_EQ(entry.title, "Edit Server");
    EXPECT_NE(w->Xml().find("IsNew=\"0\" AlertSender=\"1\" DBMaint=\"0\" DBMon=\"0\" MsgCol=\"1\" "
                            "MsgRtr=\"1\" MsgSnd=\"0\""),
              std::string::npos)
        << w->Xml();
    EXPECT_NE(Run<CServers>("/server.orv", "ID=99").find("ORV 771"), std::string::npos);
    // The change of user holds for the requests after it, so the refusal is tested last.
    w->As(2, false);
    EXPECT_NE(Run<CServers>("/servers.orv", "").find("ORV 1283"), std::string::npos);
}

TEST_P(ServersPage, InsertChecksDescriptionAndFolders) {
    ASSERT_EQ(Run<CServers>("/server.orv", "POSTXML=1", Form(0, "insert", "", "Third")), "");
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Servers WHERE Description='Third' AND CheckIn IS "
                       "NULL AND WebStatus=0"),
              1);
    // All boxes were posted as 0, so the new server gets no task rows and only the seeded ones of
    // server 1 remain.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ServerTasks WHERE ServerID NOT IN (1)"), 0);
    // Comparing the whole vector also proves that the insert sent one notice and no more.
    EXPECT_EQ(engine->notices, std::vector<int>{4});

    // A description of its column's 50 characters of any script is kept whole, and compared
    // without case in every script.
    const std::string cyrillic = "Сервер " + MixedText(43);
    // "Сервер " is 7 characters, and 43 more make exactly 50. In UTF-8 the text is longer than 50
    // bytes, so a limit counted in bytes would fail here.
    ASSERT_EQ(Run<CServers>("/server.orv", "POSTXML=1", Form(0, "insert", "", cyrillic)), "");
    EXPECT_EQ(w->db.Text("SELECT Description FROM Servers WHERE ServerID=(SELECT MAX(ServerID) "
                         "FROM Servers)"),
              cyrillic);

    const struct {
        std::string extra;
        std::string description;
        std::string expected;
    } refused[] = {
        {"", "third", "ORV 1540"},  // the database compares descriptions without case
        {"", "СЕРВЕР " + MixedText(43), "ORV 1540"},
        {"", MixedText(51),
         "ORV 1539: \"Description\" may hold at most 50 characters; 51 were entered."},
        {"", "", "ORV 1541: Please specify a description for the server"},
        {"<SpoolFolder>" + folder + "/missing</SpoolFolder>", "Fourth",
         "ORV 769: " + folder +
             "/missing is not a valid directory or the permissions are incorrect."},
        // An empty field falls back to its parameter, which is empty here.
        {"<ArchiveFolder></ArchiveFolder>", "Fourth", "ORV 769: Please provide a valid directory."},
    };
    // Each case breaks one rule and keeps the other fields valid, so the expected message can only
    // come from that rule.
    for (const auto& c : refused) {
        const std::string answer =
            Run<CServers>("/server.orv", "POSTXML=1", Form(0, "insert", c.extra, c.description));
        // Searching backwards from position 0 matches only at the start, so the answer must begin
        // with the expected text.
        EXPECT_EQ(answer.rfind(c.expected, 0), 0u) << answer;
    }
    // Servers 1 and 2 plus the two accepted inserts make 4; none of the refused posts left a row.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Servers"), 4);
}

TEST_P(ServersPage, UpdateMovesExclusiveTasksAndSavesSettings) {
    ASSERT_EQ(Save(2, "<chkMsgRtr>1</chkMsgRtr><chkMsgCol>1</chkMsgCol><ServerType>0</ServerType>"),
              "");
    // Routing, alerts and the database monitor moved; collection runs on both.
    EXPECT_EQ(TaskServer(CServers::kMsgRtr), 2);
    EXPECT_EQ(TaskServer(CServers::kAlertSender), 2);
    // Server 1 had no database monitor row in the seed, so this one appears with the save,
    // although the form has no box for it.
    EXPECT_EQ(TaskServer(CServers::kDBMon), 2);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ServerTasks WHERE ServerTaskTypeID=4"), 2);
    // One row in total, together with the highest ServerID being 2, shows that the exclusive task
    // left server 1 and was not copied.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ServerTasks WHERE ServerTaskTypeID=5"), 1);
    // The posted ServerType 0 makes the saved server the master, stored as its ID in text form.
    EXPECT_EQ(Param(SP_MASTER_SERVER), "2");
    EXPECT_EQ(Param(SP_ARCHIVE_FOLDER), folder);
    std::string local;
    // The inbound folder is also written to the registry of the machine, so it is checked there as
    // well as in the parameters.
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\MsgComponent", "InboundAttachFolder",
                  local);
    EXPECT_EQ(local, folder);
    EXPECT_EQ(engine->notices, std::vector<int>{4});

    // Server 1 cannot give routing away by unchecking it; any other server type keeps the master.
    w->Exec({"UPDATE Servers SET CheckIn='2014-03-05 10:00:00' WHERE ServerID=1"});
    // The description has to be given, because the default "Backup Server" belongs to server 2 and
    // would be refused as a duplicate.
    ASSERT_EQ(Save(1, "", "Main Server"), "");
    EXPECT_EQ(TaskServer(CServers::kMsgRtr), 2);
    // Alerts follow the server saved last, even with ServerType 1 and no box checked, while
    // routing and the master stay on server 2.
    EXPECT_EQ(TaskServer(CServers::kAlertSender), 1);
    EXPECT_EQ(Param(SP_MASTER_SERVER), "2");
    // Unchecked collection is dropped where no message source needs it; the check-in is cleared.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ServerTasks WHERE ServerTaskTypeID=4 AND ServerID=1"),
              0);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Servers WHERE ServerID=1 AND CheckIn IS NULL"), 1);
}

TEST_P(ServersPage, TasksStillNeededRefuseTheWholeSave) {
    w->Exec(
        {"INSERT INTO MessageSources (RemoteAddress,RemotePort,Description,ServerID) VALUES "
         "('pop.example',110,'Main box',1)"});
    // The name and the folder are valid and differ from what is stored, so a partial save would
    // show in the checks below. Only the unchecked collection box conflicts, with the message
    // source on server 1.
    const std::string answer = Save(1, "<ArchiveFolder>" + folder + "/</ArchiveFolder>", "Renamed");
    EXPECT_NE(answer.find("ORV 1540: There are Messages Sources utilzing this Server, message "
                          "collection can not be disabled!"),
              std::string::npos)
        << answer;
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Servers WHERE Description='Main Server'"), 1);
    EXPECT_EQ(Param(SP_ARCHIVE_FOLDER), "");
    EXPECT_EQ(TaskServer(CServers::kMsgCol), 1);
    // Nor can the server be deleted, and a duplicate name is refused on update as well.
    EXPECT_NE(
        Run<CServers>("/servers.orv", "ID=1&POSTXML=1", "<Action>delete</Action>").find("ORV 1540"),
        std::string::npos);
    EXPECT_NE(Save(2, "", "main server").find("ORV 1540"), std::string::npos);
    // ID 0 names no existing server, so an update has nothing to change and is refused.
    EXPECT_NE(Save(0).find("ORV 771"), std::string::npos);
}

TEST_P(ServersPage, DeleteRemovesTheServerWithItsTasks) {
    w->Exec({"INSERT INTO ServerTasks (ServerTaskTypeID,ServerID) VALUES (7,2)"});
    // Server 1 is in the posted list too, yet it keeps all three of its tasks; only server 2 goes.
    ASSERT_EQ(RunForm<CServers>("/servers.orv", "", "Action=delete&selectId=2,1"), "");
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Servers WHERE ServerID=2"), 0);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ServerTasks WHERE ServerID=2"), 0);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ServerTasks WHERE ServerID=1"), 3);
    // The answer to the deletion is already the new list, without the deleted server.
    EXPECT_EQ(w->Xml().find("Backup Server"), std::string::npos);
    EXPECT_NE(RunForm<CServers>("/servers.orv", "", "Action=delete").find("ORV 771"),
              std::string::npos);
}

// TEST_P only defines a pattern; this line makes the tests above run for the database kinds in
// ADMIN_DB_KINDS.
INSTANTIATE_TEST_SUITE_P(Db, ServersPage, ADMIN_DB_KINDS);

}  // namespace
