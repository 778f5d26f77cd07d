// The per-table routines one record at a time: the table list, the record layout the writers
// produce, and the restore rules (built-in rows, natural keys, keep flag, ID maps) with the
// tables that depart from them, on each database.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "archive/ArchiveFile.h"
#include "archive/BackupTables.h"
#include "backup/BackupDriver.h"
#include "db/rows/Rows.h"
#include "foundation/Registry.h"
#include "setup/DemoData.h"
#include "tests/backup/BackupWorld.h"

namespace backup_test {
namespace {

TEST(BackupTableList, EveryTableOnceInTheProcessingOrder) {
    std::set<int> numbers(std::begin(g_BackupOrder), std::end(g_BackupOrder));
    EXPECT_EQ(numbers.size(), size_t(kBackupTableCount));
    EXPECT_EQ(*numbers.begin(), 0);
    EXPECT_EQ(*numbers.rbegin(), kBackupTableCount - 1);
    auto position = [](int table) {
        return int(std::find(std::begin(g_BackupOrder), std::end(g_BackupOrder), table) -
                   std::begin(g_BackupOrder));
    };
    EXPECT_EQ(position(57), 17);  // ticket actions right after the lookup tables
    EXPECT_EQ(position(59), 34);  // attachments before the tables that link them
    EXPECT_EQ(position(58), 59);  // history after every table its IDs point into
    std::set<std::string> names;
    for (int n = 0; n < kBackupTableCount; ++n) {
        const BackupTableDef& def = g_BackupTables[n];
        names.insert(def.tableName);
        ASSERT_TRUE(def.backup && def.restore) << n;
        if (n == kBackupRegistryTable) {
            EXPECT_STREQ(def.tableName, "Registry");
            EXPECT_STREQ(def.idColumn, "NA");
            EXPECT_EQ(def.builtInMax, 0);
            EXPECT_EQ(def.layout, nullptr);
        } else {
            EXPECT_EQ(def.layout->number, n);
            EXPECT_STREQ(def.layout->record->table().name, def.tableName);
        }
    }
    EXPECT_EQ(names.size(), size_t(kBackupTableCount));
    EXPECT_EQ(kRecordTableCount + 1, size_t(kBackupTableCount));
    EXPECT_EQ(g_BackupTables[7].builtInMax, 45);
}

// A container built record by record, then read back by a reader that keeps its ID maps from
// one restore to the next, as a restore run does.
class Routines : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        world = std::make_unique<Installation>(GetParam());
    }

    struct Record {
        int table;
        int id;
        std::function<void(CArchiveFile&)> write;
    };

    // Writes the records into a fresh container and restores them in the given order, as one
    // restore run (prepare may seed the reader's ID maps); the routines' results.
    std::vector<int> Restore(const std::vector<Record>& records, bool keepExisting,
                             const std::function<void(CArchiveFile&)>& prepare = nullptr) {
        const std::string path = scratch / ("c" + std::to_string(++containers) + ".ARC");
        {
            CArchiveFile out(&world->Q());
            EXPECT_EQ(out.Open(path, false), ARC_OK);
            for (const Record& r : records) {
                out.ClearRecord();
                r.write(out);
                EXPECT_EQ(out.StoreRecord(r.table, r.id), ARC_OK);
            }
            EXPECT_EQ(out.FinishWrite(), ARC_OK);
        }
        reader = std::make_unique<CArchiveFile>(&world->Q());
        EXPECT_EQ(reader->Open(path, true), ARC_OK);
        reader->SetKeepExisting(keepExisting);
        if (prepare) prepare(*reader);
        std::vector<int> results;
        std::map<int, uint32_t> next;  // per table, the next record to read
        for (const Record& r : records) {
            const ArcIndexEntry_t& e = reader->IndexEntry(r.table);
            ArcRecordHeader_t header;
            EXPECT_EQ(reader->ReadRecordHeader(e, next[r.table]++, &header), ARC_OK);
            EXPECT_EQ(reader->ReadRecord(header), ARC_OK);
            reader->SetCursor(0);
            results.push_back(g_BackupTables[r.table].restore(*reader, r.id));
        }
        return results;
    }

    std::string Value(const std::string& sql) {
        char text[300] = {};
        SQLLEN ind = 0;
        CODBCQuery& q = world->Q();
        q.Initialize(1, 0);
        q.BindCol(text, sizeof text, &ind);
        q.Execute(sql.c_str());
        if (q.Fetch() != 0) return "<none>";
        return ind == SQL_NULL_DATA ? "<null>" : text;
    }

    std::unique_ptr<Installation> world;
    Scratch scratch;
    std::unique_ptr<CArchiveFile> reader;
    int containers = 0;
};

auto Priority(const char* name, int sortIndex) {
    return [=](CArchiveFile& a) {
        a.WriteString(name);
        a.WriteLong(sortIndex);
    };
}

TEST_P(Routines, BuiltInRowsAndNaturalKeysFollowTheKeepFlag) {
    // An archived row 9 named like the built-in row 2 is that row: kept, or overwritten.
    EXPECT_EQ(Restore({{11, 9, Priority("High", 42)}}, true), std::vector<int>{0});
    EXPECT_EQ(Value("SELECT SortIndex FROM Priorities WHERE PriorityID=2"), "2");
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Priorities WHERE PriorityID=9"), 0);
    EXPECT_EQ(Restore({{11, 9, Priority("High", 42)}}, false), std::vector<int>{0});
    EXPECT_EQ(Value("SELECT SortIndex FROM Priorities WHERE PriorityID=2"), "42");
    // A built-in row the database lacks: nothing to overwrite (6), or nothing written.
    world->Exec("DELETE FROM Priorities WHERE PriorityID=5");
    EXPECT_EQ(Restore({{11, 5, Priority("Lowest", 5)}}, false), std::vector<int>{6});
    EXPECT_EQ(Restore({{11, 5, Priority("Lowest", 5)}}, true), std::vector<int>{0});
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Priorities WHERE PriorityID=5"), 0);
    // A new row keeps its archived ID.
    EXPECT_EQ(Restore({{11, 12, Priority("Someday", 12)}}, true), std::vector<int>{0});
    EXPECT_EQ(Value("SELECT Name FROM Priorities WHERE PriorityID=12"), "Someday");
    // Parameter 24 is never restored.
    EXPECT_EQ(Restore({{7, 24,
                        [](CArchiveFile& a) {
                            a.WriteString("Parameter");
                            a.WriteString("from the archive");
                        }}},
                      false),
              std::vector<int>{0});
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM ServerParameters WHERE ServerParameterID=24"), 0);
}

TEST_P(Routines, MapsCarryFoundRowsIntoLaterTables) {
    TIMESTAMP_STRUCT created{};
    created.year = 2023;
    created.month = 4;
    created.day = 5;
    ContactsRow existing;
    existing.Name = "Ann Lee";
    existing.DateCreated = created;
    const int contact = ContactsRow::Insert(world->db.Conn(), existing);
    auto contactRecord = [created](CArchiveFile& a) {
        a.WriteString("Ann Lee");
        for (int i = 0; i < 9; ++i) a.WriteString("");
        a.WriteTimeStamp(created);
        a.WriteByte(0);
        a.WriteTimeStamp(std::nullopt);
        a.WriteLong(0);
        a.WriteLong(0);
        a.WriteLong(0);
    };
    auto personalData = [](CArchiveFile& a) {
        a.WriteLong(50);  // the archived contact
        a.WriteLong(0);
        a.WriteLong(1);
        a.WriteString("ann@example.org");
        a.WriteString("");
    };
    auto history = [](int id1, int id2) {
        return [=](CArchiveFile& a) {
            TIMESTAMP_STRUCT when{};
            when.year = 2023;
            when.month = 1;
            when.day = 1;
            a.WriteLong(1);
            a.WriteTimeStamp(when);
            a.WriteLong(1);
            a.WriteLong(2);  // changed
            a.WriteLong(id1);
            a.WriteLong(id2);
            for (int i = 0; i < 5; ++i) a.WriteLong(0);
        };
    };
    // The contact found by name and date under another ID: the address follows it.
    const std::vector<int> results =
        Restore({{21, 50, contactRecord}, {22, 60, personalData}}, true);
    EXPECT_EQ(results, (std::vector<int>{0, 0}));
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Contacts"), 1);
    EXPECT_EQ(world->Count("SELECT ContactID FROM PersonalData WHERE DataValue='ann@example.org'"),
              contact);
    // History: a ticket-box change is mapped (the reader knows box 7 as box 1 now), a state
    // change is not.
    EXPECT_EQ(Restore({{58, 70, history(1, 7)}, {58, 71, history(3, 7)}}, true,
                      [](CArchiveFile& a) { a.AddIDMapping(26, 7, 1); }),
              (std::vector<int>{0, 0}));
    EXPECT_EQ(world->Count("SELECT ID2 FROM TicketHistory WHERE TicketHistoryID=70"), 1);
    EXPECT_EQ(world->Count("SELECT ID2 FROM TicketHistory WHERE TicketHistoryID=71"), 7);
}

// An agent record: login, name, enabled flag, the rest zero.
auto Agent(const char* login, const char* name, int enabled) {
    return [=](CArchiveFile& a) {
        const auto& layout = *g_BackupTables[18].layout;
        for (int i = 0; i < layout.listedCount; ++i) {
            const RecColumn_t& c = layout.record->table().columns[layout.fields[i].column];
            const std::string column = c.name;
            if (column == "LoginName")
                a.WriteString(login);
            else if (column == "Name")
                a.WriteString(name);
            else if (column == "IsEnabled")
                a.WriteByte(char(enabled));
            else if (layout.fields[i].encoding == BE_TEXT)
                a.WriteString("");
            else if (layout.fields[i].encoding == BE_BYTE)
                a.WriteByte(0);
            else
                a.WriteLong(0);
        }
    };
}

TEST_P(Routines, AgentsAreFoundByLoginAndNameAndAlwaysOverwritten) {
    // Same login and name under another ID: the existing agent, even with rows kept.
    EXPECT_EQ(Restore({{18, 77, Agent("admin", "Administrator", 0)}}, true), std::vector<int>{0});
    EXPECT_EQ(Value("SELECT IsEnabled FROM Agents WHERE AgentID=1"), "0");
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Agents"), 1);
    // The built-in administrator under another name is still agent 1, not a second agent 1.
    EXPECT_EQ(Restore({{18, 1, Agent("boss", "The Boss", 1)}}, true), std::vector<int>{0});
    EXPECT_EQ(Value("SELECT LoginName FROM Agents WHERE AgentID=1"), "boss");
    EXPECT_EQ(Restore({{18, 8, Agent("new", "New Agent", 1)}}, true), std::vector<int>{0});
    EXPECT_EQ(Value("SELECT LoginName FROM Agents WHERE AgentID=8"), "new");
}

// The Servers rows are the running installation's front ends: a whole restore keeps each as it
// is and adds only the archived rows that name none of them, by ID or by description.
TEST_P(Routines, ARestoreKeepsTheRunningInstallationsServers) {
    const std::string file = scratch / "servers.BAK";
    {
        Installation other(GetParam());
        other.Exec("UPDATE Servers SET Status=9,ReloadConfig=0 WHERE ServerID=1");
        for (const char* name : {"Engine two", "Web", "Engine four", "Engine five"})
            other.Exec(std::string("INSERT INTO Servers (Description,Status) VALUES ('") + name +
                       "',9)");
        ASSERT_EQ(WriteBackup(other.db.Conn(), file, nullptr).outcome, kMaintOk);
    }
    world->Exec("UPDATE Servers SET ReloadConfig=7,WebStatus=1 WHERE ServerID=1");
    for (const char* name : {"Front end two", "Front end three", "Web"})
        world->Exec(std::string("INSERT INTO Servers (Description,WebStatus) VALUES ('") + name +
                    "',1)");
    const MaintReport_t r = RestoreBackupFile(world->Q(), file, false, nullptr);
    ASSERT_EQ(r.outcome, kMaintOk) << r.detail;
    std::string rows;
    for (int id = 1; id <= 5; ++id)
        rows += Value("SELECT Description FROM Servers WHERE ServerID=" + std::to_string(id)) + ";";
    EXPECT_EQ(rows, "Main Server;Front end two;Front end three;Web;Engine five;");
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Servers"), 5);
    EXPECT_EQ(Value("SELECT ReloadConfig FROM Servers WHERE ServerID=1"), "7");
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Servers WHERE WebStatus=1"), 4);
}

// A ticket note: ticket 1, agent 1, the given start and stop times (16 zero bytes: none).
auto Note(const char* text, bool start, bool stop) {
    return [=](CArchiveFile& a) {
        TIMESTAMP_STRUCT when{};
        when.year = 2024;
        when.month = 2;
        when.day = 3;
        a.WriteLong(1);
        a.WriteLong(1);
        a.WriteString(text);
        a.WriteTimeStamp(when);
        a.WriteByte(1);
        a.WriteTimeStamp(start ? std::optional(when) : std::nullopt);
        a.WriteTimeStamp(stop ? std::optional(when) : std::nullopt);
        a.WriteString("00:05");
        a.WriteLong(0);
    };
}

TEST_P(Routines, NotesRowsOfOneContainerStayApartAndCallTimesTravelAsAPair) {
    // Two notes with the same natural key are two rows, not one found twice.
    EXPECT_EQ(
        Restore({{54, 31, Note("first", true, true)}, {54, 32, Note("second", true, false)}}, true),
        (std::vector<int>{0, 0}));
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM TicketNotes"), 2);
    EXPECT_EQ(Value("SELECT Note FROM TicketNotes WHERE TicketNoteID=32"), "second");
    EXPECT_NE(Value("SELECT StopTime FROM TicketNotes WHERE TicketNoteID=31"), "<null>");
    EXPECT_EQ(Value("SELECT StartTime FROM TicketNotes WHERE TicketNoteID=32"), "<null>");
    // A record that ends early writes nothing.
    EXPECT_EQ(Restore({{54, 33, [](CArchiveFile& a) { a.WriteLong(1); }}}, true),
              std::vector<int>{ARC_PAST_RECORD});
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM TicketNotes"), 2);
}

TEST_P(Routines, RegistryValuesOnlyWhenAsked) {
    const std::string key = ORV_PRODUCT_KEY;
    RegWriteString(HKEY_LOCAL_MACHINE, key.c_str(), "URLSubDir", "/keep/");
    // The seventh value (BackupPath) names a folder that exists here; the others name nothing.
    const std::string folder = world->backups;
    auto values = [folder](int count) {
        return [=](CArchiveFile& a) {
            for (int i = 0; i < count; ++i)
                a.WriteString(i == 6 ? folder.c_str() : ("value " + std::to_string(i)).c_str());
        };
    };
    std::string login, logs;
    RegReadString(HKEY_LOCAL_MACHINE, key.c_str(), "DBLogin", login);
    RegReadString(HKEY_LOCAL_MACHINE, key.c_str(), "LogPath", logs);
    EXPECT_EQ(Restore({{9, 0, values(3)}}, true), std::vector<int>{0});
    std::string value;
    RegReadString(HKEY_LOCAL_MACHINE, key.c_str(), "URLSubDir", value);
    EXPECT_EQ(value, "/keep/");
    // Asked for, a record of seven values writes those this installation can use and ends with
    // 10: never the database login, never a folder that is not there.
    RegWriteString(HKEY_LOCAL_MACHINE, key.c_str(), "BackupPath", "/elsewhere");
    EXPECT_EQ(
        Restore({{9, 0, values(7)}}, true, [](CArchiveFile& a) { a.SetRestoreRegistry(true); }),
        std::vector<int>{ARC_PAST_RECORD});
    RegReadString(HKEY_LOCAL_MACHINE, key.c_str(), "BackupPath", value);
    EXPECT_EQ(value, folder);
    RegReadString(HKEY_LOCAL_MACHINE, key.c_str(), "DBLogin", value);
    EXPECT_EQ(value, login);
    RegReadString(HKEY_LOCAL_MACHINE, key.c_str(), "LogPath", value);
    EXPECT_EQ(value, logs);
    RegReadString(HKEY_LOCAL_MACHINE, key.c_str(), "URLSubDir", value);
    EXPECT_EQ(value, "/keep/");
}

// An attachment record: the ten row fields and the file.
auto Attachment(const char* location, const char* disposition, int inbound,
                const std::string& content) {
    return [=](CArchiveFile& a) {
        a.WriteString(location);
        a.WriteLong(int(content.size()));
        a.WriteLong(2);
        a.WriteString("");
        a.WriteString("text");
        a.WriteString("plain");
        a.WriteString(disposition);
        a.WriteString("file.txt");
        a.WriteString("");
        a.WriteByte(char(inbound));
        a.WriteBlob(content.data(), uint32_t(content.size()));
    };
}

TEST_P(Routines, AttachmentFilesGoToTheirFolderAndNeverOutside) {
    const std::vector<int> results =
        Restore({{59, 1, Attachment("a/note.txt", "noteattach", 1, "note")},
                 {59, 2, Attachment("a/in.txt", "NoteAttach", 1, "inbound")},
                 {59, 3, Attachment("../escape.txt", "attachment", 1, "bad")},
                 {59, 4, Attachment("a/empty.txt", "attachment", 0, "")}},
                true);
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(ReadFile(world->note + "/a/note.txt"),
              (std::vector<unsigned char>{'n', 'o', 't', 'e'}));
    EXPECT_TRUE(fs::exists(world->inbound + "/a/in.txt"));
    EXPECT_FALSE(fs::exists(world->inbound + "/../escape.txt"));
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Attachments WHERE AttachmentID=3"), 0);
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM Attachments WHERE AttachmentID=4"), 1);
    EXPECT_FALSE(fs::exists(world->outbound + "/a/empty.txt"));
    // Found by location and size and overwritten: the file is written once more beside the old.
    EXPECT_EQ(Restore({{59, 9, Attachment("a/in.txt", "attachment", 1, "changed")}}, false),
              std::vector<int>{0});
    const std::string moved =
        Value("SELECT AttachmentLocation FROM Attachments WHERE AttachmentID=2");
    EXPECT_NE(moved, "a/in.txt");
    EXPECT_EQ(ReadFile(world->inbound + "/" + moved).size(), 7u);
}

TEST_P(Routines, WritersLayOutTheRecordBody) {
    world->Exec("UPDATE Priorities SET Name='Hé' WHERE PriorityID=2");
    world->Exec(
        "INSERT INTO Objects (ActualID,ObjectTypeID,BuiltIn,UseDefaultRights,DateCreated) "
        "VALUES (5,2,1,0,NULL)");
    CArchiveFile archive(&world->Q());
    archive.ClearRecord();
    ASSERT_EQ(g_BackupTables[11].backup(archive, 2), 0);
    const std::vector<unsigned char> priority(archive.RecordData(),
                                              archive.RecordData() + archive.RecordLength());
    EXPECT_EQ(priority, (std::vector<unsigned char>{4, 0, 0, 0, 'H', 0, 0xE9, 0, 2, 0, 0, 0}));
    archive.ClearRecord();
    const int object = world->Count("SELECT MAX(ObjectID) FROM Objects");
    ASSERT_EQ(g_BackupTables[17].backup(archive, object), 0);
    ASSERT_EQ(archive.RecordLength(), 4 + 4 + 1 + 1 + 16);
    EXPECT_TRUE(std::all_of(archive.RecordData() + 10, archive.RecordData() + 26,
                            [](unsigned char b) { return b == 0; }));
    // A row that is not there appends nothing.
    const int before = archive.RecordLength();
    EXPECT_EQ(g_BackupTables[11].backup(archive, 999), ARC_NOT_FOUND);
    EXPECT_EQ(archive.RecordLength(), before);
}

// A backup reads the database as it stood when it began, while others go on writing.
TEST_P(Routines, BackupReadsOneSnapshot) {
    AddDemoData(world->Q(), 2500);
    const int tickets = world->Count("SELECT COUNT(*) FROM Tickets");
    struct Writer : IMaintenanceProgress {
        CTestDb* db = nullptr;
        std::unique_ptr<CODBCConn> other;
        int reports = 0;
        void Report(int, const std::string&) override {
            if (reports++ != 0) return;
            other = db->NewConnection();
            CODBCQuery q(other.get());
            q.Initialize(1, 0);
            q.Execute("UPDATE Tickets SET Subject='later' WHERE TicketID=1");
            q.Initialize(1, 0);
            q.Execute("DELETE FROM TicketContacts");
        }
        bool Cancelled() override { return false; }
    } writer;
    writer.db = &world->db;
    const std::string file = scratch / "snapshot.BAK";
    ASSERT_EQ(WriteBackup(world->db.Conn(), file, &writer).outcome, kMaintOk);
    ASSERT_GT(writer.reports, 1);
    EXPECT_EQ(world->Count("SELECT COUNT(*) FROM TicketContacts"), 0);
    CArchiveFile archive(&world->Q());
    ASSERT_EQ(archive.Open(file, true), ARC_OK);
    EXPECT_EQ(int(archive.IndexEntry(27).recordCount), tickets);
    EXPECT_EQ(int(archive.IndexEntry(53).recordCount), tickets);
}

INSTANTIATE_TEST_SUITE_P(Databases, Routines,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {
                             return std::string(CTestDb::KindName(info.param));
                         });

}  // namespace
}  // namespace backup_test
