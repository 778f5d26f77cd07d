// The servers pages. Saving a server also saves the folders all servers share (server
// parameters) and this machine's own folder settings, and moves exclusive engine tasks to it.
// The database changes of a save run in one transaction; the machine's settings are written once
// it is committed.
#include "pages/admin/Servers.h"

#include <cstdlib>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/admin/AdminFolders.h"
#include "pages/admin/Servers.sql.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/AdminRequest.h"
#include "pages/framework/CachedLists.h"
#include "pages/framework/FormReader.h"
#include "pages/framework/ServerParameters.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

struct TaskInfo {
    int type;
    // The attribute in which ShowServer reports whether the server runs the task.
    const char* attribute;
    const char* field;  // null: always wanted by an updated server
    bool exclusive;
};
// Each type also serves as an index into the nine-entry array of ShowServer and into m_wanted,
// whose loops cover 1 to 8. A type outside that range needs both enlarged.
const TaskInfo kTasks[] = {
    {CServers::kAlertSender, "AlertSender", nullptr, true},
    {CServers::kDBMaint, "DBMaint", "chkDBMaint", true},
    {CServers::kDBMon, "DBMon", nullptr, true},
    {CServers::kMsgCol, "MsgCol", "chkMsgCol", false},
    {CServers::kMsgRtr, "MsgRtr", "chkMsgRtr", true},
    {CServers::kMsgSnd, "MsgSnd", "chkMsgSnd", false},
    {CServers::kReporter, "Reporter", "chkReporter", true},
    {CServers::kTktMon, "TktMon", "chkTktMon", true},
};

// The shared folders: form field and attribute, server parameter, and the local setting
// written on update (key, value).
struct FolderInfo {
    const char* field;
    const char* label;
    ServerParameterID parameter;
    const char* key;
    const char* value;
};
// m_folders runs parallel to this table by position: ReadForm fills entry i from the field named
// here, and UpdateServer stores it under the parameter and local setting of the same entry.
const FolderInfo kFolders[] = {
    {"InboundAttach", "Inbound attachments", SP_INBOUND_ATTACH, ORV_PRODUCT_KEY "\\MsgComponent",
     "InboundAttachFolder"},
    {"OutboundAttach", "Outbound attachments", SP_OUTBOUND_ATTACH, ORV_PRODUCT_KEY "\\MsgComponent",
     "OutboundAttachFolder"},
    {"NoteAttach", "Note attachments", SP_NOTE_ATTACH, ORV_PRODUCT_KEY, "NoteAttachFolder"},
    {"BackupFolder", "Backups", SP_BACKUP_FOLDER, ORV_PRODUCT_KEY, "BackupPath"},
    {"ArchiveFolder", "Archives", SP_ARCHIVE_FOLDER, ORV_PRODUCT_KEY, "ArchivePath"},
};

// The statement passed in decides what counts as use, mail sources or mail destinations; one row
// found is enough.
bool ServerInUse(CODBCConn& db, const CStatement<int32_t(int32_t)>& users, int serverId) {
    return users.One(db, serverId).has_value();
}

// "Never" for a server that has not checked in.
std::string CheckInText(const std::optional<TIMESTAMP_STRUCT>& at) {
    CORVString when;
    // The empty case is tested first, so the timestamp is not dereferenced without a value. A time
    // that cannot be formatted also shows as "Never".
    if (!at || !GetDateTimeString(&*at, sizeof *at, &when, true, true)) return "Never";
    return when.str();
}

// Returns 0 when the parameter cannot be read or holds no number.
int MasterServerId(CODBCConn& db) {
    std::string value;
    if (!QueryServerParameter(db, SP_MASTER_SERVER, value)) return 0;
    return std::atoi(value.c_str());
}

}  // namespace

bool CServers::RunListAction(std::string_view action) {
    static const CActionMap<CServers> kActions{{"delete", &CServers::Delete}};
    kActions.Dispatch(*this, action);
    // Set after the action, so a delete that throws leaves the entry's title as it was.
    m_entry->title = "Servers";
    return false;
}

bool CServers::RunEditAction(std::string_view action) {
    m_entry->title = m_id != 0 ? "Edit Server" : "New Server";
    return CListEditPage::RunEditAction(action);
}

void CServers::Insert() {
    // Must be set before InsertServer, because ReadForm looks at it to skip the task fields.
    m_inserting = true;
    InsertServer();
}

void CServers::Update() {
    if (m_id == 0) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    UpdateServer();
}

void CServers::Delete() {
    if (m_id == 0) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    DeleteServer();
}

void CServers::Show() {
    // Without a positive id there is nothing to load, and ShowServer writes the form for a new
    // server with IsNew 1.
    if (m_id > 0) LoadServer();
    ShowServer();
}

void CServers::ListServers() {
    m_masterId = MasterServerId(Db());
    CXMLDocument& doc = PageDoc();
    CXMLScope servers(doc, "Servers");
    servers.Attr("MasterServerID", m_masterId);
    for (const ServerRow& row : kServers.All(Db()))
        CXMLChild(doc, "Server")
            .Attr("ID", row.id)
            .Attr("Description", row.description)
            .Attr("Status", row.status)
            .Attr("CheckIn", CheckInText(row.checkIn))
            .Attr("WebStatus", row.webStatus)
            .Attr("WebCheckIn", CheckInText(row.webCheckIn));
}

void CServers::ShowServer() {
    m_masterId = MasterServerId(Db());
    CXMLDocument& doc = PageDoc();
    CXMLChild server(doc, "Server");
    server.Attr("MasterServerID", m_masterId);
    for (const FolderInfo& f : kFolders) {
        std::string folder;
        GetServerParameter(f.parameter, folder, "");
        server.Attr(f.field, folder);
    }
    server.Attr("ID", m_id)
        .Attr("Description", m_storedDescription)
        .Attr("SpoolFolder", m_spoolFolder)
        .Attr("TempFolder", m_tempFolder)
        .Attr("IsNew", m_id > 0 ? 0 : 1);
    // Indexed by task type, so slot 0 stays unused. The range test in the loop keeps a stored type
    // outside 1 to 8 from writing past the array, and the test on m_id leaves all tasks off for a
    // new server.
    int runs[9] = {};
    for (const TaskRow& task : kTaskRows.All(Db()))
        if (task.serverId == m_id && m_id > 0 && task.type >= 1 && task.type <= 8)
            runs[task.type] = 1;
    for (const TaskInfo& t : kTasks) server.Attr(t.attribute, runs[t.type]);
}

void CServers::CheckFolder(const std::string& folder) {
    RequireUsableFolder(folder);
}

// Shared by insert and update. It fills the description, type, folders and wanted tasks in the
// members and stores nothing, so an exception here leaves the database untouched.
void CServers::ReadForm() {
    const std::optional<std::string> description = kDescriptionField.Read(*m_request).text;
    if (!description || description->empty())
        ORV_THROW(kErrRequiredValue, "Please specify a description for the server", 0,
                  "Description");
    m_storedDescription = *description;
    m_serverType = kTypeField.Read(*m_request).type;

    for (size_t i = 0; i < std::size(kFolders); ++i) {
        // A field that is missing or empty falls back to the stored parameter. The check that
        // follows sees the final value, whether it was posted or taken from there.
        if (!form::ReadField(*m_request, FormSource::Xml, kFolders[i].field, kOptional,
                             ServerParameterLimit(kFolders[i].label), &m_folders[i]) ||
            m_folders[i].empty())
            GetServerParameter(kFolders[i].parameter, m_folders[i], "");
        CheckFolder(m_folders[i]);
    }
    const struct {
        const char* field;
        const TextLimit& limit;
        ServerParameterID parameter;
        std::string& target;
    } own[] = {
        {"SpoolFolder", kSpoolFolderLimit, SP_DEFAULT_SPOOL_FOLDER, m_spoolFolder},
        {"TempFolder", kTempFolderLimit, SP_DEFAULT_TEMP_FOLDER, m_tempFolder},
    };
    for (const auto& f : own) {
        // On an update the target still holds the folder from LoadServer. A missing field
        // nevertheless takes the default parameter, not that loaded folder, because a failed read
        // alone is enough to enter the branch.
        if (!form::ReadField(*m_request, FormSource::Xml, f.field, kOptional, f.limit, &f.target) ||
            f.target.empty())
            GetServerParameter(f.parameter, f.target, "");
        CheckFolder(f.target);
    }

    for (int& w : m_wanted) w = kNotWanted;
    // A new server starts with all tasks not wanted; tasks are assigned by a later update.
    if (m_inserting) return;
    for (const TaskInfo& t : kTasks) {
        // Tasks without a form field keep this 1, so each update claims AlertSender and DBMon for
        // the server being saved.
        int value = 1;
        if (t.field) m_request->GetXMLFormInt(t.field, value, false);
        m_wanted[t.type] = value != 0 ? kWanted : kNotWanted;
    }
}

void CServers::RefuseDuplicate() {
    if (kOtherNamed.One(Db(), m_storedDescription, m_id))
        ORV_THROW(
            kErrConflict,
            "A server with that description already exists, please enter a unique description.", 0,
            "Description");
}

void CServers::LoadServer() {
    const std::optional<StoredServer> stored = kServer.One(Db(), m_id);
    if (!stored) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    m_storedDescription = stored->description;
    m_spoolFolder = stored->spoolFolder;
    m_tempFolder = stored->tempFolder;
}

// The shared folders are read and checked with the form, but only the server's own row is stored;
// UpdateServer is what saves the shared ones.
void CServers::InsertServer() {
    m_id = 0;
    ReadForm();
    RefuseDuplicate();
    kInsertServer.Execute(Db(), m_storedDescription, m_spoolFolder, m_tempFolder);
    m_request->m_engine.NotifyConfigChange(4);
    InvalidateServerParameters(true);
}

void CServers::UpdateServer() {
    // Refuses an id that has no row before the form is read. The loaded description and folders
    // are then replaced by ReadForm.
    LoadServer();
    ReadForm();
    RefuseDuplicate();
    {
        // The folders, the tasks and the master server belong together: an exception anywhere in
        // this block, such as a conflict from UpdateServerTasks, skips the Commit.
        CDbTransaction transaction(Db());
        kUpdateServer.Execute(Db(), m_storedDescription, m_spoolFolder, m_tempFolder, m_id);
        for (size_t i = 0; i < std::size(kFolders); ++i)
            SetServerParameter(kFolders[i].parameter, m_folders[i]);
        UpdateServerTasks();
        // A server saved with type 0 becomes the master, unless the parameter already names it or
        // cannot be read. There is no way here to give the role up: another server has to take it.
        if (m_serverType == 0) {
            std::string master;
            if (QueryServerParameter(Db(), SP_MASTER_SERVER, master) &&
                std::atoi(master.c_str()) != m_id)
                SetServerParameter(SP_MASTER_SERVER, std::to_string(m_id));
        }
        transaction.Commit();
    }
    // This machine's own copies of the shared folders; a failed write only leaves the old one.
    for (size_t i = 0; i < std::size(kFolders); ++i)
        RegWriteString(HKEY_LOCAL_MACHINE, kFolders[i].key, kFolders[i].value,
                       m_folders[i].c_str());
    m_request->m_engine.NotifyConfigChange(4);
    // Done after the commit, so that reloaded parameters are the saved ones.
    InvalidateServerParameters(true);
}

// Brings the stored task rows in line with m_wanted. Each type moves from wanted or not wanted to
// settled once its row is dealt with, and the closing loop adds what is still wanted. ReadForm
// must have filled m_wanted before.
void CServers::UpdateServerTasks() {
    const int self = m_id;
    // Names the same six types that kTasks marks as exclusive; a change to one list needs the same
    // change in the other.
    auto exclusive = [](int type) {
        return type == kAlertSender || type == kDBMaint || type == kDBMon || type == kMsgRtr ||
               type == kReporter || type == kTktMon;
    };
    for (const TaskRow& task : kTaskRows.All(Db())) {
        const int type = task.type;
        if (type < 1 || type > 8) continue;
        if (task.serverId != self) {
            // Takes the task over from the other server. If server 3 wants MsgRtr and row 20 gives
            // it to server 1, a row for 3 is added, row 20 is dropped, and settling the type keeps
            // the closing loop from adding it twice.
            if (exclusive(type) && m_wanted[type] == kWanted) {
                kAddTask.Execute(Db(), type, self);
                kDropTask.Execute(Db(), task.id);
                m_wanted[type] = kSettled;
            }
            continue;
        }
        // The server already has the task, so its row stays and nothing is added.
        if (m_wanted[type] == kWanted) {
            m_wanted[type] = kSettled;
        } else if (m_wanted[type] == kNotWanted && !exclusive(type)) {
            if (type == kMsgCol && ServerInUse(Db(), kSourcesOfServer, self))
                ORV_THROW(kErrConflict,
                          "There are Messages Sources utilzing this Server, message collection can "
                          "not be disabled!",
                          0, "");
            if (type == kMsgSnd && ServerInUse(Db(), kDestinationsOfServer, self))
                ORV_THROW(
                    kErrConflict,
                    "There are Messages Destinations utilzing this Server, message sending can "
                    "not be disabled!",
                    0, "");
            kDropTask.Execute(Db(), task.id);
            m_wanted[type] = kSettled;
        }
    }
    // What is still wanted here had no row to keep or take over, for example a message collection
    // just switched on, or an exclusive task that no server holds yet.
    for (int type = 1; type <= 8; ++type) {
        if (m_wanted[type] != kWanted) continue;
        kAddTask.Execute(Db(), type, self);
        m_wanted[type] = kSettled;
    }
}

void CServers::DeleteServer() {
    const int32_t id = m_id;
    if (id == 0) return;
    // Mail sources and destinations name the server that serves them; removing it under them
    // would leave them served by no machine.
    if (ServerInUse(Db(), kSourcesOfServer, id) || ServerInUse(Db(), kDestinationsOfServer, id))
        ORV_THROW(kErrConflict,
                  "There are Messages Sources or Destinations utilzing this Server, it can not be "
                  "deleted!",
                  0, "");
    // The tasks go together with the server, so a failure between the two statements does not
    // commit a server stripped of its tasks.
    CDbTransaction transaction(Db());
    kDropTasksOf.Execute(Db(), id);
    kDeleteServer.Execute(Db(), id);
    transaction.Commit();
    m_request->m_engine.NotifyConfigChange(4);
}
