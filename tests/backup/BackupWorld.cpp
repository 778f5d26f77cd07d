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
#include "foundation/AttachFns.h"
#include "foundation/Registry.h"
#include "setup/DemoData.h"

namespace backup_test {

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
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    m_path = ::mkdtemp(buffer.data());
}

Scratch::~Scratch() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

Installation::Installation(CTestDb::Kind kind)
    : db(kind),
      inbound(db.Folder() + "/attach/in"),
      outbound(db.Folder() + "/attach/out"),
      note(db.Folder() + "/attach/notes"),
      backups(db.Folder() + "/backup"),
      archives(db.Folder() + "/archive") {
    for (const std::string* folder : {&inbound, &outbound, &note, &backups, &archives})
        fs::create_directories(*folder);
    const std::string sub = std::string(ORV_PRODUCT_KEY) + "\\MsgComponent";
    RegWriteString(HKEY_LOCAL_MACHINE, sub.c_str(), "InboundAttachFolder", inbound.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, sub.c_str(), "OutboundAttachFolder", outbound.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "NoteAttachFolder", note.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "BackupPath", backups.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ArchivePath", archives.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", db.Folder().c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ResourceDLL",
                   ORV_SOURCE_DIR "/platform/texts.txt");
    CreateSchema(Q());
}

int Installation::Count(const std::string& sql) {
    int32_t n = 0;
    SQLLEN ind = 0;
    Q().Initialize(1, 0);
    Q().BindCol(n, &ind);
    Q().Execute(sql.c_str());
    return Q().Fetch() == 0 ? n : -1;
}

namespace {

// A text of exactly the given byte length (or shorter, never splitting a character), with
// characters beyond ASCII.
std::string Text(const std::string& seed, size_t bytes) {
    std::string text = seed + " Grüße €";
    while (text.size() < bytes) text += "x";
    size_t cut = std::min(bytes, text.size());
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

}  // namespace

void Installation::FillEveryTable() {
    CODBCQuery& q = Q();
    for (size_t i = 0; i < kRecordTableCount; ++i) {
        const RecTable_t& t = g_RecordCatalogue[i].table();
        for (int row = 0; row < 2; ++row) {
            std::string names, marks;
            std::deque<int32_t> ints;
            std::deque<unsigned char> bytes;
            std::deque<std::string> texts;
            std::deque<TIMESTAMP_STRUCT> stamps;
            std::deque<SQLLEN> indicators;
            q.Initialize(1, 0);
            for (int c = 1; c < t.columnCount; ++c) {
                const RecColumn_t& col = t.columns[c];
                if (col.flags & RCF_COMPUTED) continue;
                names += (names.empty() ? "" : ",") + std::string(col.name);
                marks += marks.empty() ? "?" : ",?";
                const std::string seed =
                    std::string(t.name) + "." + col.name + "#" + std::to_string(row);
                switch (col.kind) {
                    case RK_INT:
                        q.BindParam(ints.emplace_back(int32_t(7000 + 100 * int(i) + 2 * c + row)));
                        break;
                    case RK_BIT:
                        q.BindParamBit(bytes.emplace_back(1));
                        break;
                    case RK_TINYINT:
                        q.BindParamTinyInt(bytes.emplace_back(2));
                        break;
                    case RK_CHAR:
                        q.BindParam(
                            texts.emplace_back(Text(seed, row == 0 ? col.width : 12)).c_str());
                        break;
                    case RK_TIMESTAMP: {
                        TIMESTAMP_STRUCT& ts = stamps.emplace_back();
                        ts.year = 2020;
                        ts.month = 2;
                        ts.day = 29;
                        ts.hour = SQLUSMALLINT(c % 24);
                        ts.minute = 14;
                        ts.second = 15;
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

std::string Installation::AttachmentPath(const std::string& location, bool in, bool isNote) const {
    return (isNote ? note : in ? inbound : outbound) + "/" + location;
}

int Installation::AddAttachment(const std::string& location, const std::vector<unsigned char>& data,
                                bool in, bool isNote, int ownerID) {
    WriteFile(AttachmentPath(location, in, isNote), data);
    TAttachments row;
    std::snprintf(row.m_AttachmentLocation, sizeof row.m_AttachmentLocation, "%s",
                  location.c_str());
    std::snprintf(row.m_FileName, sizeof row.m_FileName, "%s",
                  fs::path(location).filename().c_str());
    std::snprintf(row.m_ContentDisposition, sizeof row.m_ContentDisposition, "%s",
                  isNote ? "noteattach" : "attachment");
    std::snprintf(row.m_MediaType, sizeof row.m_MediaType, "application");
    std::snprintf(row.m_MediaSubType, sizeof row.m_MediaSubType, "octet-stream");
    row.m_FileSize = int32_t(data.size());
    row.m_VirusScanStateID = 2;
    row.m_IsInbound = in ? 1 : 0;
    const int id = row.Insert(Q());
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

void Installation::Populate(int demoTickets) {
    AddDemoData(Q(), demoTickets);
    FillEveryTable();
    // Agents in a group, with rights on a ticket box.
    for (int n = 1; n <= 3; ++n) {
        TAgents agent;
        std::snprintf(agent.m_LoginName, sizeof agent.m_LoginName, "agent%d", n);
        std::snprintf(agent.m_Name, sizeof agent.m_Name, "Agent Nummer %d", n);
        std::snprintf(agent.m_Password, sizeof agent.m_Password, "$argon2id$hash%d", n);
        agent.m_ObjectID = 1;
        const int id = agent.Insert(Q());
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
    for (int i = 0; i < 70000; ++i) binary.push_back(static_cast<unsigned char>(i * 7 + i / 256));
    AddAttachment("2024/05/report.pdf", binary, true, false, 1);
    AddAttachment("2024/06/answer.txt", {'h', 'i', 0, '\n', 0xFF}, false, false,
                  Count("SELECT MIN(OutboundMessageID) FROM OutboundMessages"));
    AddAttachment("2024/06/photo.png", std::vector<unsigned char>(4096, 0x89), true, true, noteID);
    // Settings: a built-in row renamed, parameters changed (24 is never restored).
    Exec("UPDATE Priorities SET Name='Rather low' WHERE PriorityID=2");
    Exec("UPDATE ServerParameters SET DataValue='changed' WHERE ServerParameterID=10");
    Exec("UPDATE ServerParameters SET DataValue='not restored' WHERE ServerParameterID=24");
}

namespace {

std::string FieldText(const void* record, const RecColumn_t& c) {
    const char* base = static_cast<const char*>(record);
    auto indicator = [&] { return *reinterpret_cast<const SQLLEN*>(base + c.indicator); };
    char text[64];
    switch (c.kind) {
        case RK_INT:
            return std::to_string(*reinterpret_cast<const int32_t*>(base + c.offset));
        case RK_BIT:
        case RK_TINYINT:
            return std::to_string(*reinterpret_cast<const unsigned char*>(base + c.offset));
        case RK_CHAR:
            return indicator() == SQL_NULL_DATA ? "" : std::string(base + c.offset);
        case RK_TIMESTAMP: {
            if (indicator() == SQL_NULL_DATA) return "NULL";
            const auto& t = *reinterpret_cast<const TIMESTAMP_STRUCT*>(base + c.offset);
            std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u.%03u", t.year, t.month,
                          t.day, t.hour, t.minute, t.second, t.fraction / 1000000);
            return text;
        }
        case RK_TEXT: {
            const auto& t = *reinterpret_cast<const LongText_t*>(base + c.offset);
            return t.m_nLen == SQL_NULL_DATA || !t.m_pBuf ? "" : std::string(t.m_pBuf);
        }
    }
    return "";
}

}  // namespace

Dump DumpDatabase(CODBCQuery& q) {
    Dump dump;
    for (int n = 0; n < kBackupTableCount; ++n) {
        const BackupTableDef& def = g_BackupTables[n];
        if (!def.layout) continue;
        const RecEntry_t& entry = *def.layout->record;
        const RecTable_t& t = entry.table();
        std::vector<int> ids;
        int32_t id = 0;
        q.Initialize(1, 0);
        q.BindCol(id);
        q.Execute((std::string("SELECT ") + def.idColumn + " FROM " + def.tableName).c_str());
        while (q.Fetch() == 0) ids.push_back(id);
        auto& rows = dump[def.tableName];
        const bool newKeys = def.layout->flags & BKF_NEW_ID;
        for (int rowID : ids) {
            if (n == 7 && rowID == 24) continue;
            std::unique_ptr<void, void (*)(void*)> record(entry.create(), entry.destroy);
            *reinterpret_cast<int32_t*>(static_cast<char*>(record.get()) + t.columns[0].offset) =
                rowID;
            if (entry.query(record.get(), q) != 0) continue;
            std::string text;
            for (int c = newKeys ? 1 : 0; c < t.columnCount; ++c) {
                if (t.columns[c].flags & RCF_COMPUTED) continue;
                text += std::string(t.columns[c].name) + "=" +
                        FieldText(record.get(), t.columns[c]) + "|";
            }
            rows.insert(text);
        }
    }
    return dump;
}

std::map<int, std::string> DumpAttachmentFiles(Installation& installation) {
    std::map<int, std::string> files;
    std::vector<TAttachments> rows;
    TAttachments row;
    CODBCQuery& q = installation.Q();
    std::vector<int> ids;
    int32_t id = 0;
    q.Initialize(1, 0);
    q.BindCol(id);
    q.Execute("SELECT AttachmentID FROM Attachments");
    while (q.Fetch() == 0) ids.push_back(id);
    for (int attachmentID : ids) {
        row.m_AttachmentID = attachmentID;
        if (row.Query(q) != 0) continue;
        const bool isNote = std::strcmp(row.m_ContentDisposition, "noteattach") == 0;
        const std::string path =
            installation.AttachmentPath(row.m_AttachmentLocation, row.m_IsInbound != 0, isNote);
        if (!fs::exists(path)) {
            files[attachmentID] = "<none>";
            continue;
        }
        const auto bytes = ReadFile(path);
        files[attachmentID] = std::string(bytes.begin(), bytes.end());
    }
    return files;
}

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
