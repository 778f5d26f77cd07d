// The database maintenance pages: the daily options, the backup and archive lists and the
// archive editor. The folders are checked before anything is saved, so a refused save changes
// nothing; files are only ever deleted inside their own folder.
#include "pages/admin/DBMaintenance.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "db/Statement.h"
#include "domain/TicketHistoryFns.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "foundation/RegistryKey.h"
#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/admin/AdminFolders.h"
#include "pages/admin/DBMaintenance.sql.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/DateText.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/FormReader.h"
#include "pages/framework/ServerParameters.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

namespace {

// Counted in bytes. A path of 255 passes and one of 256 does not: ListArchives leaves such a file
// unregistered, EditArchive refuses the save.
constexpr int kArcFilePathWidth = 255;
// Shared by the backup list and the delete, so what DeleteBackup accepts follows what ListBackups
// shows. Change it here and both stay in step.
constexpr const char* kBackupExtension = ".BAK";
// The purge switches, one bit each in the order of the list.
const char* const kPurgeNames[] = {"PurgeTickets", "PurgeTrash", "PurgeStdRspUsage", "PurgeAlerts",
                                   "PurgeContacts"};

// Nothing is kept between calls: the registry is read again, so a folder stored by Update is seen
// by the next request.
std::string RegistryFolder(const char* name) {
    std::string value;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, value);
    return value;
}

// The error comes in as an argument, so errno is captured at the call, before formatting or
// logging could change it. DeleteArchive also passes EPERM for a path it refuses without a system
// call.
void LogDeleteFailure(const char* where, int error) {
    CORVString text;
    text.Format("CDBMaintenance::%s - [ %d ] %s", where, error, std::strerror(error));
    TheDebugLog().Write(text.c_str());
}

// The items of a comma list, as they stand.
std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> items;
    size_t begin = 0;
    // The "<=" lets the loop run once more when begin equals the size, so empty items are kept:
    // "a,,b" gives "a", "" and "b", "a," gives "a" and "", and an empty list gives one empty item.
    // The caller has to drop them.
    while (begin <= list.size()) {
        size_t end = list.find(',', begin);
        if (end == std::string::npos) end = list.size();
        items.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return items;
}

// The rows of the requested page: [first, last) of the list's places, 0-based.
struct PageWindow {
    int current;
    // Must be above zero, since Count divides by it.
    int rows;
    bool Holds(int place) const {
        // The products are taken in long long because the page number comes from the form and
        // could overflow an int. Page 2 with 10 rows holds places 10 to 19.
        return place >= (long long)(current - 1) * rows && place < (long long)current * rows;
    }
    // Rounds up: 21 items at 10 rows make (21 + 9) / 10 = 3 pages. An empty list still counts as
    // one page, where the division alone would give 0.
    int Count(int items) const { return items == 0 ? 1 : (items + rows - 1) / rows; }
    // The Page element after the list of `items` entries.
    void Write(CXMLDocument& doc, int items) const {
        doc.AddElement("Page", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "Current", current);
        doc.SetAttribute(doc.GetChild(), "Count", Count(items));
    }
};

// A file list's options element with the folder as its Path; the folder's files of the
// extension, in listing order.
std::vector<FoundFile> OpenFileList(CXMLDocument& doc, const char* element,
                                    const std::string& folder, const char* extension) {
    // The options element is added before the caller writes its entries, so it stands ahead of
    // them in the document, even when the folder holds no matching file.
    doc.AddElement(element, nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Path", folder);
    return FindFiles(folder, extension);
}

// The two file lists: archives (imported by the engine) and backups (restored by it). Starting
// the engine's work answers alone; a change is followed by the list.
struct FileList {
    CActionMap<CDBMaintenance> starts;
    CActionMap<CDBMaintenance> changes;
    void (CDBMaintenance::*show)();
};
const FileList kArchiveFiles{{{"import", &CDBMaintenance::ImportArchive}},
                             {{"delete", &CDBMaintenance::DeleteArchive}},
                             &CDBMaintenance::ListArchives};
const FileList kBackupFiles{
    {{"backup", &CDBMaintenance::BackupNow}, {"restore", &CDBMaintenance::RestoreBackup}},
    {{"delete", &CDBMaintenance::DeleteBackup}},
    &CDBMaintenance::ListBackups};

void ServeFileList(CDBMaintenance& page, const FileList& list, bool posted,
                   const std::string& action) {
    // The start handlers write the "Running" answer themselves, so the list must not follow them
    // in the same document.
    if (posted && list.starts.Dispatch(page, action)) return;
    // Runs before the list is built, so the list already reflects a deletion. The result is not
    // needed: a posted action that is not a change, such as "list", just shows the list.
    if (posted) list.changes.Dispatch(page, action);
    (page.*list.show)();
}

// The actions that start an engine operation (each page posts only its own).
const CKeyMap<bool> kStartActions{
    {"doNow", true}, {"backup", true}, {"restore", true}, {"import", true}};

// The handler of each page of the class, in the order of variants::DBMaintenance.
constexpr void (CDBMaintenance::*kPages[])(PageEntry_t&) = {
    &CDBMaintenance::StatusPage,   &CDBMaintenance::OptionsPage, &CDBMaintenance::EditArchive,
    &CDBMaintenance::ArchivesPage, &CDBMaintenance::BackupsPage,
};
// Ties the table's length to the enum, with Backups as its last value. It cannot notice a wrong
// order: a page added in the middle has to be put at the same place in both.
static_assert(std::size(kPages) == static_cast<size_t>(variants::DBMaintenance::Backups) + 1);

}  // namespace

// Picks the handler by the entry's variant. A plain request keeps the action "list"; the action
// field is read only from an XML request.
int CDBMaintenance::Run(PageEntry_t& entry) {
    m_action = "list";
    if (m_request->IsXMLRequest()) m_action = kActionField.Read(*m_request).action;
    const auto serve = kPages[static_cast<size_t>(entry.variant.As<variants::DBMaintenance>())];
    // The status page is the one the browser polls while the engine works. A start is decided
    // by the operations' lock itself (ReserveOperation), never by the flag that follows the
    // database's lock a second late: a start must be refused or done, not answered "running".
    const bool start = m_request->IsXMLRequest() && kStartActions.Find(m_action);
    // While an operation runs, the other pages answer "Running" instead of touching the database.
    // The status page is let through because it shows the progress, and a start because
    // ReserveOperation decides it. A null flag counts as nothing running.
    if (serve != &CDBMaintenance::StatusPage && !start && m_request->m_maintenanceRunning &&
        m_request->m_maintenanceRunning->load()) {
        // With no URL to go on to, the answer carries no NextURL attribute.
        WriteRunning("");
        return 0;
    }
    (this->*serve)(entry);
    return 0;
}

// A plain request gets the progress. A posted one gets no results in its answer; "cancel" is the
// one action it knows.
void CDBMaintenance::StatusPage(PageEntry_t&) {
    static const CActionMap<CDBMaintenance> kActions{{"cancel", &CDBMaintenance::Cancel}};
    if (!m_request->IsXMLRequest())
        ShowResults();
    else
        kActions.Dispatch(*this, m_action);
}

void CDBMaintenance::OptionsPage(PageEntry_t&) {
    static const CActionMap<CDBMaintenance> kActions{
        {"update", &CDBMaintenance::Update},
        {"doNow", &CDBMaintenance::RunNow},
    };
    if (!m_request->IsXMLRequest()) {
        LoadOptions();
        GenerateXML();
        return;
    }
    // Must come before the dispatch: Update and RunNow work from the members filled here, not from
    // the request.
    ReadForm();
    kActions.Dispatch(*this, m_action);
}

void CDBMaintenance::ArchivesPage(PageEntry_t&) {
    ServeFileList(*this, kArchiveFiles, m_request->IsXMLRequest(), m_action);
}

void CDBMaintenance::BackupsPage(PageEntry_t&) {
    ServeFileList(*this, kBackupFiles, m_request->IsXMLRequest(), m_action);
}

void CDBMaintenance::LoadOptions() {
    // Comes before the first read, so the page is not built from cached parameters.
    InvalidateServerParameters(true);
    auto text = [this](ServerParameterID id) {
        std::string value;
        GetServerParameter(id, value, "");
        return value;
    };
    // A parameter that is not stored yields the default "", which atoi turns into 0: the switch
    // shows as off, and a number of days as 0.
    m_enabled = std::atoi(text(SP_DAILY_MAINTENANCE).c_str()) != 0;
    m_doBackup = std::atoi(text(SP_DO_BACKUP).c_str()) != 0;
    m_doArchive = std::atoi(text(SP_DO_ARCHIVE).c_str()) != 0;
    m_purgeFlags = std::atoi(text(SP_PURGE_OPTIONS).c_str());
    m_time = text(SP_MAINTENANCE_TIME);
    m_purgeCutoffDays = std::atoi(text(SP_PURGE_CUTOFF_DAYS).c_str());
    m_purgeLastRun = text(SP_PURGE_LAST_RUN);
    m_archiveCutoffDays = std::atoi(text(SP_ARCHIVE_CUTOFF_DAYS).c_str());
    m_archiveLastRun = text(SP_ARCHIVE_LAST_RUN);
    m_backupLastRun = text(SP_BACKUP_LAST_RUN);
    m_archiveRemove = std::atoi(text(SP_ARCHIVE_REMOVE).c_str());
    m_deleteBackups = std::atoi(text(SP_DELETE_BACKUPS).c_str());
    // Both folders are shown from the registry, the copy the list and delete handlers use,
    // although Update also stores them as server parameters.
    m_archivePath = RegistryFolder("ArchivePath");
    m_backupPath = RegistryFolder("BackupPath");
}

void CDBMaintenance::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    CXMLChild daily(doc, "DailyOptions");
    daily.Attr("Enabled", m_enabled ? 1 : 0)
        .Attr("DoBackup", m_doBackup ? 1 : 0)
        .Attr("DoArchive", m_doArchive ? 1 : 0);
    // Bit 0 belongs to the first name. Flags of 5 (binary 00101) give PurgeTickets and
    // PurgeStdRspUsage 1 and the other three 0.
    for (int bit = 0; bit < 5; ++bit) daily.Attr(kPurgeNames[bit], (m_purgeFlags >> bit) & 1);
    daily.Attr("Time", m_time);
    CXMLChild(doc, "PurgeOptions")
        .Attr("CutoffDays", m_purgeCutoffDays)
        .Attr("LastRun", m_purgeLastRun);
    CXMLChild(doc, "ArchiveOptions")
        .Attr("CutoffDays", m_archiveCutoffDays)
        .Attr("RemoveTickets", m_archiveRemove)
        .Attr("Path", m_archivePath)
        .Attr("LastRun", m_archiveLastRun);
    CXMLChild(doc, "BackupOptions")
        .Attr("Path", m_backupPath)
        .Attr("LastRun", m_backupLastRun)
        .Attr("DeleteBackups", m_deleteBackups);
}

// Fields that belong to a switch are read only when that switch is on; otherwise the stored
// folder, archive days and time are fetched instead. m_archiveRemove and m_deleteBackups then keep
// their initial 0, which Update does not store.
void CDBMaintenance::ReadForm() {
    const CISAPIData& r = *m_request;
    const SwitchForm switches = kSwitchForm.Read(r);
    m_enabled = switches.enabled != 0;
    m_doArchive = switches.doArchive != 0;
    m_purgeFlags = 0;
    // The order has to match kPurgeNames, because the position becomes the bit that GenerateXML
    // reads back.
    const unsigned char purges[] = {switches.purgeTickets, switches.purgeTrash, switches.purgeUsage,
                                    switches.purgeAlerts, switches.purgeContacts};
    // Tickets and alerts ticked give 1 + 8 = 9. Starting from 0 with one distinct bit per switch,
    // adding is the same as or-ing.
    for (int bit = 0; bit < 5; ++bit) m_purgeFlags += (purges[bit] != 0 ? 1 : 0) << bit;
    m_doBackup = switches.doBackup != 0;
    if (m_doArchive) {
        const ArchiveForm archive = kArchiveForm.Read(r);
        m_archivePath = archive.path;
        m_archiveCutoffDays = archive.cutoff;
        m_archiveRemove = archive.remove;
    } else {
        m_archivePath = RegistryFolder("ArchivePath");
        std::string days;
        GetServerParameter(SP_ARCHIVE_CUTOFF_DAYS, days, "");
        m_archiveCutoffDays = std::atoi(days.c_str());
    }
    m_purgeCutoffDays = kPurgeDaysField.Read(r).cutoff;
    if (m_doBackup) {
        const BackupForm backup = kBackupForm.Read(r);
        m_backupPath = backup.path;
        m_deleteBackups = backup.keep;
    } else {
        m_backupPath = RegistryFolder("BackupPath");
    }
    if (m_enabled) {
        const TimeForm time = kTimeForm.Read(r);
        // Stored as one text, with a blank between the time and its half of the day: "2:00" and
        // "AM" become "2:00 AM".
        m_time = time.time + " " + time.ampm;
    } else {
        GetServerParameter(SP_MAINTENANCE_TIME, m_time, "");
    }
}

void CDBMaintenance::CheckFolder(const std::string& folder) {
    RequireUsableFolder(folder);
}

// Stores what ReadForm collected. RunNow calls it too, between taking the operations' lock and
// starting the task, so an exception from here keeps the run from starting and the lock is
// released as the caller unwinds.
void CDBMaintenance::Update() {
    TheDebugLog().Write("Entering CDBMaintenance::Update function");
    // Both folders are checked before anything is stored: a refused save changes nothing.
    if (m_doArchive) CheckFolder(m_archivePath);
    if (m_doBackup) CheckFolder(m_backupPath);

    SetServerParameter(SP_DAILY_MAINTENANCE, m_enabled ? "1" : "0");
    SetServerParameter(SP_DO_BACKUP, m_doBackup ? "1" : "0");
    SetServerParameter(SP_DO_ARCHIVE, m_doArchive ? "1" : "0");
    SetServerParameter(SP_PURGE_OPTIONS, std::to_string(m_purgeFlags));
    // With maintenance off, m_time is merely the stored value read back, so there is nothing to
    // write.
    if (m_enabled) SetServerParameter(SP_MAINTENANCE_TIME, m_time);
    SetServerParameter(SP_PURGE_CUTOFF_DAYS, std::to_string(m_purgeCutoffDays));
    try {
        // The key keeps a pointer to its name: the name must outlive it.
        const std::wstring product = StringToWide(ORV_PRODUCT_KEY);
        CRegistryKey key(product.c_str(), CRegistryKey::CreateKey, 0x20006);
        auto setString = [&key](const wchar_t* name, const std::string& value) {
            // A nonzero result means the value was not written. It is turned into an exception so
            // that the handler below can report which setting failed.
            if (key.SetString(name, StringToWide(value.c_str())) != 0) {
                tlm::Exception e;
                FormatWide(e.m_text, L"The setting %ls cannot be written.", name);
                throw e;
            }
        };
        // The folder is kept twice, as a registry value and as a server parameter. The registry
        // goes first: if that write fails, the exception leaves the parameter at its old folder,
        // so the two do not drift apart.
        if (m_doArchive) {
            SetServerParameter(SP_ARCHIVE_CUTOFF_DAYS, std::to_string(m_archiveCutoffDays));
            setString(L"ArchivePath", m_archivePath);
            SetServerParameter(SP_ARCHIVE_FOLDER, m_archivePath);
            SetServerParameter(SP_ARCHIVE_REMOVE, std::to_string(m_archiveRemove));
        }
        if (m_doBackup) {
            setString(L"BackupPath", m_backupPath);
            SetServerParameter(SP_BACKUP_FOLDER, m_backupPath);
            SetServerParameter(SP_DELETE_BACKUPS, std::to_string(m_deleteBackups));
        }
        // Sent after the folders and parameters are written, so whoever reacts to the notice finds
        // the new values.
        m_request->m_engine.NotifyConfigChange(4);
        InvalidateServerParameters(true);
        // Both halves are cleared together on each save, so no half of an earlier value is left
        // behind.
        key.SetDWORD(L"NextMaintenanceLow", 0);
        key.SetDWORD(L"NextMaintenanceHigh", 0);
    } catch (const tlm::Exception& e) {
        // A folder that silently stayed unsaved would look saved: the administrator is told.
        CORVString text;
        text.Format("CDBMaintenance::Update - %s", WideToString(e.m_text).c_str());
        TheDebugLog().Write(text.c_str());
        ORV_THROW(kErrInvalid, WideToString(e.m_text).c_str(), 1, "");
    }
}

// A page number of zero or below becomes 1. There is no upper bound: a page past the end shows no
// entries, but still gets the Page element with the right count.
int CDBMaintenance::CurrentPage() const {
    const int page = kPageField.Read(*m_request).page;
    return page < 1 ? 1 : page;
}

void CDBMaintenance::ListBackups() {
    const PageWindow window{CurrentPage(), SessionRowsPerPage()};
    const std::string folder = RegistryFolder("BackupPath");
    CXMLDocument& doc = PageDoc();
    std::vector<FoundFile> files = OpenFileList(doc, "BackupOptions", folder, kBackupExtension);
    // Newest first; files of the same second are all listed, by name.
    std::sort(files.begin(), files.end(), [](const FoundFile& a, const FoundFile& b) {
        // The name breaks ties so that the order is the same on each request. Without it, files of
        // the same second could change places between two pages.
        return a.when != b.when ? a.when > b.when : a.name < b.name;
    });
    for (size_t i = 0; i < files.size(); ++i) {
        // The whole folder is sorted first and the page cut out afterwards, since the window
        // counts places in the sorted list.
        if (!window.Holds(int(i))) continue;
        CXMLChild(doc, "Backup")
            .Attr("Filename", files[i].name)
            .Attr("Date", FileDate(files[i].when))
            .Attr("Bytes", SizeText(files[i].size));
    }
    window.Write(doc, int(files.size()));
}

void CDBMaintenance::DeleteBackup() {
    TheDebugLog().Write("Entered CDBMaintenance::DeleteBackup");
    const std::string list = kBackupsChoice.Read(*m_request).list;
    for (const std::string& name : SplitList(list)) {
        // Only what the list shows may go: a bare name of a backup file, never another file
        // that happens to lie in the folder.
        if (!IsBareFileName(name) || !HasExtension(name, kBackupExtension)) continue;
        const std::string path = JoinFolder(RegistryFolder("BackupPath"), name);
        // A failed delete is logged and the loop goes on with the next name. The list that follows
        // then still shows the file.
        if (::unlink(path.c_str()) != 0) LogDeleteFailure("DeleteBackup", errno);
    }
}

// Works in two passes: first the recorded archives, then the files in the folder that no record
// matched, which get a record on the spot. Both passes share one running place, so paging treats
// them as a single list.
void CDBMaintenance::ListArchives() {
    const PageWindow window{CurrentPage(), SessionRowsPerPage()};
    const std::string folder = RegistryFolder("ArchivePath");
    CXMLDocument& doc = PageDoc();
    const std::vector<FoundFile> files = OpenFileList(doc, "ArchiveOptions", folder, ".ARC");
    std::vector<bool> known(files.size(), false);
    int place = 0;
    auto write = [&](const std::string& name, const std::string& date, int id, int inMsg, int inAtt,
                     int outMsg, int outAtt, const std::string& size) {
        // The place advances for entries outside the page too. That keeps the window right and
        // leaves the total in place for the Page element.
        if (window.Holds(place++)) {
            CXMLChild(doc, "Archive")
                .Attr("Filename", name)
                .Attr("Date", date)
                .Attr("ID", id)
                .Attr("InMsg", inMsg)
                .Attr("InAtt", inAtt)
                .Attr("OutMsg", outMsg)
                .Attr("OutAtt", outAtt)
                .Attr("Size", size);
        }
    };

    struct Row {
        ArchiveRow row;
        std::string name;
    };
    std::vector<Row> rows;
    for (ArchiveRow& row : kArchives.All(Db())) rows.push_back({std::move(row), {}});
    for (Row& r : rows) {
        const std::string path = r.row.path;
        r.name = path;
        // Strips the archive folder from the shown name, ignoring case: with the folder
        // "/data/arc", "/data/arc/x.ARC" becomes "x.ARC". A path that does not begin with the
        // folder is shown in full.
        if (!folder.empty() && strncasecmp(path.c_str(), folder.c_str(), folder.size()) == 0) {
            size_t skip = folder.size();
            // Either slash is accepted as the separator. When the folder itself ends in one, it is
            // already part of the prefix and nothing more is skipped.
            if (skip < path.size() && (path[skip] == '/' || path[skip] == '\\')) ++skip;
            r.name = path.substr(skip);
        }
        // A file counts as recorded when its name equals the shortened or the full path, ignoring
        // case. The loop does not stop at the first match, so names that differ only in case are
        // all marked.
        for (size_t i = 0; i < files.size(); ++i)
            if (strcasecmp(files[i].name.c_str(), r.name.c_str()) == 0 ||
                strcasecmp(files[i].name.c_str(), path.c_str()) == 0)
                known[i] = true;
        write(r.name, DateAndTimeText(r.row.created), r.row.id, r.row.inMsg, r.row.inAtt,
              r.row.outMsg, r.row.outAtt, SizeOfArchive(path, folder));
    }
    // Archive files copied into the folder are registered the first time the list shows.
    for (size_t i = 0; i < files.size(); ++i) {
        if (known[i]) continue;
        const std::string path = JoinFolder(folder, files[i].name);
        // Such a file gets no record and no place in the list, so it does not count toward the
        // pages either; the log is where it can be noticed.
        if (path.size() > size_t(kArcFilePathWidth)) {
            TheDebugLog().Write(("CDBMaintenance::ListArchives - path too long: " + path).c_str());
            continue;
        }
        TIMESTAMP_STRUCT created{};
        TimeToTimeStamp(files[i].when, &created);
        // Done for unrecorded files on other pages as well, since the window is tested only in
        // write. The message and attachment counts start at 0, and the file's own time serves as
        // the creation date.
        kAddArchive.Execute(Db(), created, false, path, 0, 0, 0, 0, 0);
        // Has to follow the insert directly on the same connection; another insert in between
        // would yield a different row's id.
        const int id = LastInsertId(Db());
        write(files[i].name, FileDate(files[i].when), id, 0, 0, 0, 0, SizeText(files[i].size));
    }
    window.Write(doc, place);
}

void CDBMaintenance::DeleteArchive() {
    TheDebugLog().Write("Entered CDBMaintenance::DeleteArchive");
    const std::string list = kBackupsChoice.Read(*m_request).list;
    const std::string folder = RegistryFolder("ArchivePath");
    for (const int id : ParseFormIdList(list, "SELECTID")) {
        // Read before the row is dropped, because the path is still needed to delete the file. An
        // id without a row ends the request with an error, while the ids handled before it stay
        // deleted.
        const std::optional<ArchiveRow> row = kArchive.One(Db(), id);
        if (!row) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
        kDropArchive.Execute(Db(), id);
        domain::DeleteTicketHistoryMessagesArchived(Db(), id);
        // The recorded path is only a row's text: a file outside the archive folder stays.
        if (!InsideFolder(row->path.c_str(), folder))
            LogDeleteFailure("DeleteArchive", EPERM);
        else if (::unlink(row->path.c_str()) != 0)
            LogDeleteFailure("DeleteArchive", errno);
    }
}

// Serves both the editor's display and its save. What tells them apart is whether the path field
// was sent, not its content: a field that was sent empty still takes the save branch.
void CDBMaintenance::EditArchive(PageEntry_t& entry) {
    const std::string selected = kEditedArchive.Read(*m_request).selected;
    int id = 0;
    if (!ParseFormId(selected, id)) ORV_THROW(kErrInvalid, "An archiveID must be specified", 1, "");
    const std::optional<ArchiveRow> row = kArchive.One(Db(), id);
    if (!row) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");

    if (const std::optional<std::string> given = kPathField.Read(*m_request).path) {
        const std::string& path = *given;
        // The row's own id is passed along so that it can be left out of the comparison: saving an
        // unchanged path is no conflict.
        if (kOtherWithPath.One(Db(), row->id, path))
            ORV_THROW(kErrConflict, "Archive paths must be unique", 1, "");
        if (path.size() > size_t(kArcFilePathWidth))
            ORV_THROW(kErrRequiredValue, "The path is too long", 0, "ArchivePath");
        // Changes the recorded path alone; the file on disk is not moved or renamed.
        kSetPath.Execute(Db(), path, row->id);
        entry.SetRedirect("dbarchives.orv");
        return;
    }
    CXMLChild(PageDoc(), "Archive")
        .Attr("Date", DateAndTimeText(row->created))
        .Attr("ID", row->id)
        .Attr("InMsg", row->inMsg)
        .Attr("InAtt", row->inAtt)
        .Attr("OutMsg", row->outMsg)
        .Attr("OutAtt", row->outAtt)
        .Attr("Size", SizeOfArchive(row->path, RegistryFolder("ArchivePath")))
        .Text(row->path, true);
}

void CDBMaintenance::WriteRunning(const std::string& nextURL) {
    CXMLDocument& doc = PageDoc();
    CXMLChild running(doc, "DBMaintenance");
    running.Attr("Running", "1");
    if (!nextURL.empty()) running.Attr("NextURL", nextURL);
}
