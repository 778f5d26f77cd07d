// The backup tests' installations and dumps.
#include "tests/backup/BackupWorld.h"

#include <sql.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <set>

#include "db/records/Records.h"
#include "db/records/Schema.h"
#include "db/rows/Rows.h"
#include "foundation/AttachFns.h"
#include "foundation/Registry.h"
#include "setup/DemoData.h"

namespace backup_test {

// Builds installations for the backup tests, fills them with data and turns the result into values
// that can be compared. An Installation sets up folders, registry values and schema; Populate then
// adds demo data, generated rows for each catalogue table and a few linked records with real
// files. DumpDatabase and DumpAttachmentFiles flatten rows and files into text, and
// DescribeDifferences reports where two database dumps part. The registry values are shared, so
// the folders configured last are the ones in force.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Scratch::Scratch() {
    std::string pattern = (fs::temp_directory_path() / "orv-backup-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable copy that
    // ends in a null byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    m_path = ::mkdtemp(buffer.data());
}

Scratch::~Scratch() {
    // With an error code remove_all does not throw for a file it cannot delete, which matters
    // inside a destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

// These paths have to agree with the members set in the Installation constructor: the program
// finds its folders through the registry, while AttachmentPath uses the members.
void ConfigureFolders(const std::string& root) {
    const std::string inbound = root + "/attach/in", outbound = root + "/attach/out",
                      note = root + "/attach/notes", backups = root + "/backup",
                      archives = root + "/archive";
    for (const std::string* folder : {&inbound, &outbound, &note, &backups, &archives})
        fs::create_directories(*folder);
    const std::string sub = std::string(ORV_PRODUCT_KEY) + "\\MsgComponent";
    RegWriteString(HKEY_LOCAL_MACHINE, sub.c_str(), "InboundAttachFolder", inbound.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, sub.c_str(), "OutboundAttachFolder", outbound.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "NoteAttachFolder", note.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "BackupPath", backups.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ArchivePath", archives.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", root.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ResourceDLL",
                   ORV_SOURCE_DIR "/platform/texts.txt");
}

// The database comes first, as the other members are built from its folder.
Installation::Installation(CTestDb::Kind kind)
    : db(kind),
      inbound(db.Folder() + "/attach/in"),
      outbound(db.Folder() + "/attach/out"),
      note(db.Folder() + "/attach/notes"),
      backups(db.Folder() + "/backup"),
      archives(db.Folder() + "/archive") {
    ConfigureFolders(db.Folder());
    CreateSchema(Q());
}

// Returns the first column of the first row, or -1 when there is no row, which keeps that case
// apart from a count of 0.
int Installation::Count(const std::string& sql) {
    int32_t n = 0;
    SQLLEN ind = 0;
    Q().Initialize(1, 0);
    Q().BindCol(n, &ind);
    Q().Execute(sql.c_str());
    return Q().Fetch() == 0 ? n : -1;
}

namespace {

// A text of exactly the given number of characters: the seed, then characters of two, three and
// four bytes (a char(N) column holds N characters of any script).
std::string Text(const std::string& seed, size_t characters) {
    static const char* const kWide[] = {"Ж", "€", "中", "🎧", "“", "”"};
    std::string text;
    // The seed fills at most the first half, so even a long seed leaves room for wide characters.
    // Text("abc", 4) takes a and b, then kWide[2] and kWide[3]. The seed is copied byte by byte
    // and must therefore be ASCII.
    for (size_t n = 0; n < characters; ++n)
        text += n < seed.size() && n < characters / 2 ? std::string(1, seed[n]) : kWide[n % 6];
    return text;
}

}  // namespace

// One PostgreSQL side is enough to skip the pair; SQLite to SQLite runs without a server.
void AcrossDatabases::SetUp() {
    if ((GetParam().from == CTestDb::Kind::PostgreSQL ||
         GetParam().to == CTestDb::Kind::PostgreSQL) &&
        !CTestDb::PgAvailable())
        GTEST_SKIP() << "ORV_TEST_PG is not set";
}

::testing::internal::ParamGenerator<DatabasePair> AllDatabasePairs() {
    using Kind = CTestDb::Kind;
    return ::testing::Values(
        DatabasePair{Kind::SQLite, Kind::SQLite}, DatabasePair{Kind::PostgreSQL, Kind::PostgreSQL},
        DatabasePair{Kind::SQLite, Kind::PostgreSQL}, DatabasePair{Kind::PostgreSQL, Kind::SQLite});
}

// GoogleTest needs a distinct name for each parameter, without spaces or punctuation, so the two
// kinds are simply joined.
std::string DatabasePairName(const ::testing::TestParamInfo<DatabasePair>& info) {
    return std::string(CTestDb::KindName(info.param.from)) + "To" +
           CTestDb::KindName(info.param.to);
}

// Puts two rows into each table of the catalogue: the first with texts at full width and all dates
// set, the second with short texts, NULL dates and empty long texts.
void Installation::FillEveryTable() {
    CODBCQuery& q = Q();
    for (size_t i = 0; i < kRecordTableCount; ++i) {
        const RecTable_t& t = g_RecordCatalogue[i].table();
        for (int row = 0; row < 2; ++row) {
            std::string names, marks;
            // Parameters are bound by address and read at Execute. A deque keeps references to its
            // elements valid while it grows at the end, where a vector could move them.
            std::deque<int32_t> ints;
            std::deque<unsigned char> bytes;
            std::deque<std::string> texts;
            std::deque<TIMESTAMP_STRUCT> stamps;
            std::deque<SQLLEN> indicators;
            q.Initialize(1, 0);
            // Column 0 is the key and is left to the database. Names, marks and bound values are
            // added in the same pass, which keeps the nth mark matched to the nth value.
            for (int c = 1; c < t.columnCount; ++c) {
                const RecColumn_t& col = t.columns[c];
                names += (names.empty() ? "" : ",") + std::string(col.name);
                marks += marks.empty() ? "?" : ",?";
                const std::string seed =
                    std::string(t.name) + "." + col.name + "#" + std::to_string(row);
                switch (col.kind) {
                    case RK_INT:
                        // The step of 2 per column leaves room for the row number, so neighbouring
                        // columns and both rows differ and a mixed-up column shows. Table 3,
                        // column 2, row 1 gets 7000 + 300 + 4 + 1 = 7305.
                        q.BindParam(ints.emplace_back(int32_t(7000 + 100 * int(i) + 2 * c + row)));
                        break;
                    case RK_BIT:
                        q.BindParamBit(bytes.emplace_back(1));
                        break;
                    case RK_TINYINT:
                        q.BindParamTinyInt(bytes.emplace_back(2));
                        break;
                    case RK_CHAR:
                        q.BindParam(texts.emplace_back(Text(seed, row == 0 ? col.width : 12)));
                        break;
                    case RK_TIMESTAMP: {
                        // A leap day, with an hour that follows the column number so that two date
                        // columns next to each other differ. The fraction stays 0.
                        TIMESTAMP_STRUCT& ts = stamps.emplace_back();
                        ts.year = 2020;
                        ts.month = 2;
                        ts.day = 29;
                        ts.hour = SQLUSMALLINT(c % 24);
                        ts.minute = 14;
                        ts.second = 15;
                        // 16 is the size in bytes of a TIMESTAMP_STRUCT; SQL_NULL_DATA makes the
                        // second row's value NULL.
                        q.BindParam(ts, &indicators.emplace_back(row == 0 ? 16 : SQL_NULL_DATA));
                        break;
                    }
                    case RK_TEXT:
                        q.BindParamLongText(
                            texts.emplace_back(row == 0 ? Text(seed, 3000) : std::string())
                                .c_str());
                        break;
                }
            }
            const std::string sql =
                std::string("INSERT INTO ") + t.name + " (" + names + ") VALUES (" + marks + ")";
            q.Execute(sql.c_str());
        }
    }
}

// isNote wins over the direction: a note's file lies in the note folder whether or not it counts
// as inbound.
std::string Installation::AttachmentPath(const std::string& location, bool in, bool isNote) const {
    return (isNote ? note : in ? inbound : outbound) + "/" + location;
}

// Writes the file, its Attachments row and the row that links it to its owner, and returns the new
// attachment ID. ownerID is a note, an inbound or an outbound message, chosen in the same order as
// the folder.
int Installation::AddAttachment(const std::string& location, const std::vector<unsigned char>& data,
                                bool in, bool isNote, int ownerID) {
    WriteFile(AttachmentPath(location, in, isNote), data);
    AttachmentsRow row;
    row.AttachmentLocation = location;
    row.FileName = fs::path(location).filename();
    // DumpAttachmentFiles recognises a note's file by this very word, so the two must change
    // together.
    row.ContentDisposition = isNote ? "noteattach" : "attachment";
    row.MediaType = "application";
    row.MediaSubType = "octet-stream";
    row.FileSize = int32_t(data.size());
    row.VirusScanStateID = 2;
    row.IsInbound = in;
    const int id = AttachmentsRow::Insert(db.Conn(), row);
    const std::string link =
        isNote ? "INSERT INTO NoteAttachments (NoteID,AttachmentID,NoteTypeID) VALUES (" +
                     std::to_string(ownerID) + "," + std::to_string(id) + ",1)"
        : in ? "INSERT INTO InboundMessageAttachments (InboundMessageID,AttachmentID) VALUES (" +
                   std::to_string(ownerID) + "," + std::to_string(id) + ")"
             : "INSERT INTO OutboundMessageAttachments (OutboundMessageID,AttachmentID) VALUES (" +
                   std::to_string(ownerID) + "," + std::to_string(id) + ")";
    Exec(link);
    return id;
}

// The generated rows come before the linked records, so the highest note ID read below is the note
// added here.
void Installation::Populate(int demoTickets) {
    AddDemoData(Q(), demoTickets);
    FillEveryTable();
    // Agents in a group, with rights on a ticket box.
    for (int n = 1; n <= 3; ++n) {
        AgentsRow agent;
        agent.LoginName = "agent" + std::to_string(n);
        agent.Name = "Agent Nummer " + std::to_string(n);
        agent.Password = "$argon2id$hash" + std::to_string(n);
        agent.ObjectID = 1;
        const int id = AgentsRow::Insert(db.Conn(), agent);
        Exec("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (" + std::to_string(id) + ",2)");
        Exec("INSERT INTO AccessControl (AccessLevel,AgentID,GroupID,ObjectID) VALUES (3," +
             std::to_string(id) + ",0,2)");
    }
    // Notes on a demo ticket, one with a file.
    Exec(
        "INSERT INTO TicketNotes (TicketID,AgentID,Note,DateCreated,IsVoipNote,ElapsedTime) "
        "VALUES (1,1,'Called the customer back',getdate(),0,'')");
    Exec(
        "INSERT INTO ContactNotes (ContactID,AgentID,Note,DateCreated,IsVoipNote,ElapsedTime) "
        "VALUES (1,1,'Prefers e-mail',getdate(),0,'')");
    const int noteID = Count("SELECT MAX(TicketNoteID) FROM TicketNotes");
    std::vector<unsigned char> binary;
    // Adding i / 256 shifts each block of 256 bytes against the one before: byte 0 is 0 and byte
    // 256 is 1792 + 1, which is 1 in a byte. Swapped or repeated blocks therefore show, and 70000
    // bytes go past the 65536 of a 16-bit length.
    for (int i = 0; i < 70000; ++i) binary.push_back(static_cast<unsigned char>(i * 7 + i / 256));
    AddAttachment("2024/05/report.pdf", binary, true, false, 1);
    // The null byte, the line feed and 0xFF show whether the content is handled as binary and not
    // as text.
    AddAttachment("2024/06/answer.txt", {'h', 'i', 0, '\n', 0xFF}, false, false,
                  Count("SELECT MIN(OutboundMessageID) FROM OutboundMessages"));
    AddAttachment("2024/06/photo.png", std::vector<unsigned char>(4096, 0x89), true, true, noteID);
    // Settings: a built-in row renamed, parameters changed (24 is never restored).
    Exec("UPDATE Priorities SET Name='Rather low' WHERE PriorityID=2");
    Exec("UPDATE ServerParameters SET DataValue='changed' WHERE ServerParameterID=10");
    Exec("UPDATE ServerParameters SET DataValue='not restored' WHERE ServerParameterID=24");
}

namespace {

// Reads a field straight from the record's memory at the column's offset. The kind decides the
// cast, so it has to match the type of the member there.
std::string FieldText(const void* row, const RecColumn_t& c) {
    const char* at = static_cast<const char*>(row) + c.offset;
    char text[64];
    switch (c.kind) {
        case RK_INT:
            return std::to_string(*reinterpret_cast<const int32_t*>(at));
        case RK_BIT:
            return std::to_string(int(*reinterpret_cast<const bool*>(at)));
        case RK_TINYINT:
            return std::to_string(*reinterpret_cast<const unsigned char*>(at));
        case RK_CHAR:
        case RK_TEXT:
            return *reinterpret_cast<const std::string*>(at);
        case RK_TIMESTAMP: {
            const auto& value = *reinterpret_cast<const std::optional<TIMESTAMP_STRUCT>*>(at);
            if (!value) return "NULL";
            const TIMESTAMP_STRUCT& t = *value;
            // The fraction is in billionths of a second, so dividing by 1000000 leaves
            // milliseconds: 250000000 prints as 250. Finer differences are not seen.
            std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u.%03u", t.year, t.month,
                          t.day, t.hour, t.minute, t.second, t.fraction / 1000000);
            return text;
        }
    }
    return "";
}

}  // namespace

// Writes each row as name=value pairs and collects them per table, independent of the order in
// which the database returns them.
Dump DumpDatabase(CODBCQuery& q) {
    Dump dump;
    for (int n = 0; n < kBackupTableCount; ++n) {
        const BackupTableDef& def = g_BackupTables[n];
        if (!def.layout) continue;
        const RecTable_t& t = def.layout->record->table();
        // The IDs are gathered first because RecQuery uses the same query object and would disturb
        // a result still being read.
        std::vector<int> ids;
        int32_t id = 0;
        q.Initialize(1, 0);
        q.BindCol(id);
        q.Execute((std::string("SELECT ") + def.idColumn + " FROM " + def.tableName).c_str());
        while (q.Fetch() == 0) ids.push_back(id);
        // This creates the entry even for an empty table, so it still appears in the dump.
        auto& rows = dump[def.tableName];
        // Tables with this flag may get new keys on a restore, so the key is left out of the text
        // and only the other columns are compared.
        const bool newKeys = def.layout->flags & BKF_NEW_ID;
        for (int rowID : ids) {
            // Populate changes server parameter 24, which a restore leaves alone, so it would
            // always differ. The 7 is a position in g_BackupTables and has to follow if that table
            // is reordered.
            if (n == 7 && rowID == 24) continue;
            // The record's type is known only to its table, so the table's own destroy function
            // frees it. RecQuery then loads the row by the key written into column 0.
            std::unique_ptr<void, void (*)(void*)> row(t.create(), t.destroy);
            *reinterpret_cast<int32_t*>(static_cast<char*>(row.get()) + t.columns[0].offset) =
                rowID;
            if (RecQuery(q, row.get(), t) != 0) continue;
            std::string text;
            for (int c = newKeys ? 1 : 0; c < t.columnCount; ++c)
                text +=
                    std::string(t.columns[c].name) + "=" + FieldText(row.get(), t.columns[c]) + "|";
            // Equal rows are kept as often as they occur, so a lost or doubled copy is noticed.
            rows.insert(text);
        }
    }
    return dump;
}

// Maps each attachment ID to the content of its file. A row without a file, such as those from
// FillEveryTable, gets a marker and does not drop out.
std::map<int, std::string> DumpAttachmentFiles(Installation& installation) {
    std::map<int, std::string> files;
    CODBCQuery& q = installation.Q();
    std::vector<int> ids;
    int32_t id = 0;
    q.Initialize(1, 0);
    q.BindCol(id);
    q.Execute("SELECT AttachmentID FROM Attachments");
    while (q.Fetch() == 0) ids.push_back(id);
    for (int attachmentID : ids) {
        const std::optional<AttachmentsRow> row =
            AttachmentsRow::ById(installation.db.Conn(), attachmentID);
        if (!row) continue;
        const bool isNote = row->ContentDisposition == "noteattach";
        const std::string path =
            installation.AttachmentPath(row->AttachmentLocation, row->IsInbound, isNote);
        // A location as long as its column allows is too long a name for a file.
        std::error_code tooLong;
        // With an error code, exists returns false for a name the file system refuses and does not
        // throw.
        if (!fs::exists(path, tooLong)) {
            files[attachmentID] = "<none>";
            continue;
        }
        const auto bytes = ReadFile(path);
        files[attachmentID] = std::string(bytes.begin(), bytes.end());
    }
    return files;
}

// An empty result means that the tables in expected match. Each differing table gets its two row
// counts and at most two missing and two extra rows, cut to 400 bytes.
std::string DescribeDifferences(const Dump& expected, const Dump& actual) {
    std::string out;
    for (const auto& [table, rows] : expected) {
        auto found = actual.find(table);
        const std::multiset<std::string> none;
        const auto& other = found == actual.end() ? none : found->second;
        if (rows == other) continue;
        out += table + ": " + std::to_string(rows.size()) + " rows expected, " +
               std::to_string(other.size()) + " found\n";
        int shown = 0;
        // Comparing counts, not mere presence, also finds a row that expected holds twice and
        // actual once.
        for (const std::string& r : rows)
            if (other.count(r) < rows.count(r) && shown++ < 2)
                out += "  missing: " + r.substr(0, 400) + "\n";
        shown = 0;
        for (const std::string& r : other)
            if (rows.count(r) < other.count(r) && shown++ < 2)
                out += "  extra:   " + r.substr(0, 400) + "\n";
    }
    return out;
}

}  // namespace backup_test
