// The logging options page, the dispatch of the five logging pages and the log-file views. Log
// files are read as they grow (the engine keeps writing them), in blocks, by a small quoted-field
// parser that stops as soon as the page it is collecting is complete.
#include "pages/admin/LogConfig.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/admin/AdminFolders.h"
#include "pages/admin/LogConfig.sql.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/CachedLists.h"
#include "pages/framework/FormReader.h"
#include "pages/framework/ListCache.h"
#include "pages/framework/ServerParameters.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

namespace {

// Serves the logging options and the log views: it reads the action, runs a save, delete or export
// if one is asked for, and then draws a page or sets a redirect. A log file goes through up to two
// passes of one parser, the first counting the entries that pass the filter, the second collecting
// one page of them. Parser state lives in members, so an entry may run across two blocks. The
// filter must be read before the page start is computed, and the start before collecting. The
// database view shares the filter, the page arithmetic and the drawing code.
constexpr size_t kFieldMax = 511;
constexpr size_t kBlock = 8192;

const char* const kComponents[] = {"All", "Routing Engine", "Messaging Components",
                                   "ISAPI Extension"};
// SaveOptions pairs these by index with its form fields, so both lists must keep the same order.
const char* const kDebugSwitches[] = {"DebugLogEngine", "DebugLogMail", "DebugLogWeb",
                                      "DebugLogLib"};

// A name from the request is a bare file name in the log folder, nothing else.
bool IsLogFileName(const std::string& name) {
    // The size test keeps prefix and suffix from overlapping and size() - 4 from wrapping below
    // zero; the shortest match is "LOG.txt", in upper or lower case.
    return name.size() >= 7 && strncasecmp(name.c_str(), "LOG", 3) == 0 &&
           strcasecmp(name.c_str() + name.size() - 4, ".txt") == 0;
}

// Closes the file descriptor it holds.
struct FileGuard {
    int fd = -1;
    ~FileGuard() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

int CLogConfig::Run(PageEntry_t& entry) {
    m_action = kActionForm.Read(*m_request).action;
    const variants::LogConfig page = entry.variant.As<variants::LogConfig>();
    if (page == variants::LogConfig::Logs) {
        DispatchLogs(entry, m_action);
    } else if (page == variants::LogConfig::DbLogDays) {
        ListDbLogDays();
    } else {
        static const CActionMap<CLogConfig> kOptionActions{{"update", &CLogConfig::SaveOptions}};
        kOptionActions.Dispatch(*this, m_action);
        ShowOptions();
    }
    return 0;
}

// The fields present choose the view: selectId with serverId is a day of the database log,
// selectId alone a log file, logFile alone a log file without actions, and neither the list of
// files. A view is drawn when Dispatch finds no action to run.
void CLogConfig::DispatchLogs(PageEntry_t& entry, const std::string& action) {
    static const CActionMap<CLogConfig, PageEntry_t&> kDbLogActions{
        {"delete", &CLogConfig::DeleteDbLogAndList},
        {"savedblog", &CLogConfig::SaveDbLogAndList},
    };
    static const CActionMap<CLogConfig, PageEntry_t&, const std::string&> kFileActions{
        {"delete", &CLogConfig::DeleteLogFileAndList},
    };
    const LogChoice choice = kLogChoice.Read(*m_request);
    if (choice.selectId) {
        std::string selectId = *choice.selectId;
        if (choice.serverId) {
            m_serverId = *choice.serverId;
            m_logDate = choice.logDate;
            // The actions work on m_serverId and m_logDate, so both are set first; without a
            // usable pair the list of days is shown.
            if (m_serverId <= 0 || m_logDate.empty()) {
                ListDbLogDays();
            } else if (!kDbLogActions.Dispatch(*this, action, entry)) {
                ShowDbLog(entry);
            }
            return;
        }
        if (selectId.empty()) {
            ListLogFiles();
            return;
        }
        if (selectId.back() == ',') selectId.pop_back();
        if (!kFileActions.Dispatch(*this, action, entry, selectId)) ShowLogFile(entry, selectId);
    } else if (choice.logFile) {
        ShowLogFile(entry, *choice.logFile);
    } else {
        ListLogFiles();
    }
}

void CLogConfig::DeleteDbLogAndList(PageEntry_t& entry) {
    DeleteDbLogDay();
    entry.SetRedirect("showdblogs.orv");
}

void CLogConfig::SaveDbLogAndList(PageEntry_t& entry) {
    ExportDbLogDay();
    entry.SetRedirect("showlogs.orv");
}

void CLogConfig::DeleteLogFileAndList(PageEntry_t& entry, const std::string& name) {
    DeleteLogFile(name);
    entry.SetRedirect("showlogs.orv");
}

void CLogConfig::ShowOptions() {
    CXMLDocument& doc = PageDoc();
    for (const EntryTypeRow& type : kEntryTypes.All(Db())) {
        CXMLChild element(doc, "LogEntryType");
        element.Attr("ID", type.id).Attr("Description", type.description);
        static const char* const kBits[] = {"Informational", "Warning", "Error", "CriticalError"};
        // Bit 0 is Informational and bit 3 CriticalError, so a severityLevels of 9 sets the first
        // and the last attribute to 1.
        for (int bit = 0; bit < 4; ++bit)
            element.Attr(kBits[bit], (type.severityLevels >> bit) & 1);
    }
    for (const char* name : kDebugSwitches) {
        DWORD value = 0;
        if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, value) == 0)
            doc.AddElement(name, value != 0 ? "1" : "0", false, true);
    }
    std::string path;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", path);
    doc.AddElement("LogPath", path, false, true);
    for (auto [id, name] : {std::pair{SP_LOG_TO_DB, "LogToDb"}, {SP_DELETE_LOGS, "DeleteLogs"}}) {
        std::string value = "0";
        QueryServerParameter(Db(), id, value);
        doc.AddElement(name, value, false, true);
    }
}

void CLogConfig::SaveOptions() {
    // A switch is on when its field is present with a value other than "off"; browsers leave an
    // unticked box out of the form, which counts as off.
    auto on = [](const std::optional<std::string>& value) { return value && *value != "off"; };
    const SwitchForm switches = kSwitchForm.Read(*m_request);
    const std::string logToDb = on(switches.logToDb) ? "1" : "0";
    const std::optional<std::string>* debug[] = {&switches.engine, &switches.mail, &switches.web,
                                                 &switches.lib};
    for (int i = 0; i < 4; ++i)
        RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, kDebugSwitches[i],
                      on(*debug[i]) ? 1 : 0);
    const std::string path = kPathField.Read(*m_request).path;
    // Checked before it is stored: an unusable folder throws here and leaves LogPath, the server
    // parameters and the severity masks as they were.
    CheckFolder(path);
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", path.c_str());

    const std::string deleteLogs = kDeleteLogsField.Read(*m_request).days;
    UpdateServerParameter(Db(), SP_LOG_TO_DB, logToDb);
    UpdateServerParameter(Db(), SP_DELETE_LOGS, deleteLogs);

    const int types = m_request->m_cache->m_LogEntryTypes.Count();
    const int severities = m_request->m_cache->m_LogSeverities.Count();
    // Type ids are taken to run from 1 to the cached count without gaps. Fields are named
    // type.severity: with "3.1" and "3.4" present, type 3 gets 1 | 8 = 9, and a type with no field
    // present gets 0.
    for (int32_t t = 1; t <= types; ++t) {
        int32_t mask = 0;
        for (int s = 1; s <= severities; ++s) {
            bool present = false;
            m_request->HasFormField((std::to_string(t) + "." + std::to_string(s)).c_str(), present);
            if (present) mask |= 1 << (s - 1);
        }
        kSetSeverities.Execute(Db(), mask, t);
    }
    // Both calls come after the writes, so that settings reread because of them are the new ones.
    m_request->m_engine.NotifyConfigChange(3);
    InvalidateServerParameters(true);
}

void CLogConfig::CheckFolder(const std::string& folder) {
    RequireUsableFolder(folder, true);
}

std::string CLogConfig::GetLogFolder() {
    std::string folder;
    // An empty value would name the root folder: it counts as missing.
    if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", folder) != 0 ||
        folder.empty()) {
        // dladdr names the module file that contains this function. The function must stay static,
        // because the address of a non-static member function cannot be cast to void*.
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&CLogConfig::GetLogFolder), &info) && info.dli_fname)
            folder = std::filesystem::path(info.dli_fname).parent_path().string();
    }
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

void CLogConfig::ListLogFiles() {
    struct Found {
        std::string name;
        std::filesystem::file_time_type when;
        uintmax_t size;
    };
    std::vector<Found> files;
    std::error_code error;
    // With an error code passed in, a folder that cannot be opened gives an empty list instead of
    // an exception. The calls on the item take one too, since a file may vanish meanwhile.
    for (const auto& item : std::filesystem::directory_iterator(GetLogFolder(), error)) {
        const std::string name = item.path().filename().string();
        std::error_code ignored;
        if (!IsLogFileName(name) || !item.is_regular_file(ignored)) continue;
        files.push_back({name, item.last_write_time(ignored), item.file_size(ignored)});
    }
    // Newest first; files written in the same second stay apart, by name.
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) {
        return a.when != b.when ? a.when > b.when : a.name < b.name;
    });
    CXMLDocument& doc = PageDoc();
    for (const Found& f : files) {
        // The file clock has its own epoch, so the time is converted before it is taken as seconds
        // since 1970.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(f.when).time_since_epoch());
        TIMESTAMP_STRUCT stamp{};
        TimeToTimeStamp(seconds.count(), &stamp);
        CORVString date, bytes;
        GetDateTimeString(&stamp, sizeof stamp, &date, true, true);
        bytes.FormatSize(static_cast<int64_t>(f.size));
        doc.AddElement("LogFile", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "FileName", f.name);
        doc.SetAttribute(doc.GetChild(), "Date", date.c_str());
        doc.SetAttribute(doc.GetChild(), "Bytes", bytes.c_str());
    }
}

void CLogConfig::DeleteLogFile(const std::string& name) {
    // A name that is not bare never reaches unlink; errno says nothing about that case, so it is
    // reported as ENOENT.
    const std::string path = GetLogFolder() + name;
    if (!IsBareFileName(name) || ::unlink(path.c_str()) != 0) {
        const int error = IsBareFileName(name) ? errno : ENOENT;
        ORV_THROW(kErrSystem, std::string("Error deleting log file:") + std::strerror(error), 1,
                  "");
    }
}

// Skips to the first digit, pads a one-digit hour and cuts after the minutes: "at 7:05:30" gives
// "07:05". The padding is needed because IsAfterTime compares text. Without a digit the result is
// empty, which turns the time filter off.
std::string CLogConfig::ReadTimeFilter(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && !std::isdigit(static_cast<unsigned char>(text[start]))) ++start;
    std::string time = text.substr(start);
    if (time.size() > 1 && time[1] == ':') time = "0" + time;
    if (time.size() >= 6) time.resize(5);
    return time;
}

bool CLogConfig::IsAfterTime(const std::string& entryTime) const {
    // With two-digit hours, text order is clock order. After an equal start the longer text is
    // greater, so "09:30:00 5/1/2024" is after "09:30" and "09:29:59 5/1/2024" is not.
    return strcasecmp(entryTime.c_str(), m_time.c_str()) > 0;
}

void CLogConfig::ReadFilter() {
    FilterForm filter{std::nullopt, m_component, m_lineCount, m_currentPage};
    kFilterForm.ReadInto(*m_request, filter);
    // An entry type field marks a submitted filter, where a missing severity field means that it
    // is off. Without one, all four severities are on.
    const bool typeGiven = filter.entryType.has_value();
    if (typeGiven) m_entryTypeFilter = *filter.entryType;
    const char* names[] = {nullptr, "SevInfo", "SevWarning", "SevError", "SevCritical"};
    for (int s = 1; s <= 4; ++s) {
        FieldRef_t ignored;
        m_sev[s] = !typeGiven || m_request->FindURLParam(names[s], ignored) == 1;
    }
    m_component = filter.component;
    m_lineCount = filter.lineCount;
    m_currentPage = filter.currentPage;
    m_rowsPerPage = std::max(1, SessionRowsPerPage());
}

int CLogConfig::PageCount() const {
    // Rounds up: 60 entries at 25 a page give 84 / 25 = 3.
    return m_lineCount == 0 ? 1 : (m_lineCount + m_rowsPerPage - 1) / m_rowsPerPage;
}

// Page 1 is the end of the log, so the start is counted back from there. With 60 entries and 25 a
// page, page 1 starts at index 35 and page 2 at 10; page 3 would start at -15 and is moved to 0. A
// page number beyond the last becomes the last. The product is taken in long long because it could
// overflow int.
void CLogConfig::ComputePageStart() {
    const long long first =
        static_cast<long long>(m_lineCount) - static_cast<long long>(m_rowsPerPage) * m_currentPage;
    m_firstIndex = static_cast<int>(first);
    if (first < 0) {
        m_firstIndex = 0;
        m_currentPage = PageCount();
    }
}

bool CLogConfig::Passes(const LogEntryItem& item) const {
    // The top four bits of the code are the severity and the next four the component: 0x21000005
    // is severity 2, component 1. The range test below also guards the index into m_sev.
    const int severity = (static_cast<uint32_t>(item.code) >> 28) & 0xF;
    const int component = (static_cast<uint32_t>(item.code) >> 24) & 0xF;
    if (severity < 1 || severity > 4 || !m_sev[severity]) return false;
    if (!m_entryTypeFilter.empty() && m_entryTypeFilter != item.entryType) return false;
    return m_component == 0 || m_component == component;
}

bool CLogConfig::Take(const LogEntryItem& item) {
    // Counting stops at the first entry after the time filter and includes it, so page 1 ends with
    // that entry. The collecting pass ignores the time, which acts through the count alone.
    if (m_counting) {
        ++m_lineCount;
        return !(!m_time.empty() && IsAfterTime(item.time));
    }
    // The first matching entry after a full page ends the parse, so the rest of the file is not
    // read. Matches before m_firstIndex move the running index but are not kept.
    if (static_cast<int>(m_entries.size()) >= m_rowsPerPage) return false;
    if (m_runningIndex++ >= m_firstIndex) m_entries.push_back(item);
    return true;
}

// Takes what stands between quotes and skips commas and line ends outside them. Five quoted fields
// make an entry: time, code, severity, type, message. It is handed on at the fifth closing quote,
// so an entry still being written is left out.
bool CLogConfig::ParseLogText(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (!m_inQuotes) {
            if (c == '"') {
                m_inQuotes = true;
                m_field.clear();
            }
            continue;
        }
        if (c != '"') {
            // Characters over the limit are dropped, but the scan goes on to the closing quote, so
            // later fields stay in step.
            if (m_field.size() < kFieldMax) m_field += c;
            continue;
        }
        m_inQuotes = false;
        switch (m_fieldNo) {
            case 0:
                m_current.time = m_field;
                break;
            case 1:
                // Read as 64 bits and then narrowed, so an unsigned code above 2147483647 keeps
                // its bit pattern.
                m_current.code = static_cast<int32_t>(std::strtoll(m_field.c_str(), nullptr, 10));
                break;
            case 2:
                m_current.severity = m_field;
                break;
            case 3:
                m_current.entryType = m_field;
                break;
            default:
                m_current.message = m_field;
                break;
        }
        if (++m_fieldNo < 5) continue;
        m_fieldNo = 0;
        if (Passes(m_current) && !Take(m_current)) return false;
        m_current = LogEntryItem{};
    }
    return true;
}

void CLogConfig::ShowLogFile(PageEntry_t& entry, const std::string& name) {
    CORVString title;
    title.Format("Contents of: %s", name.c_str());
    entry.title = title.str();
    ReadFilter();
    m_time = ReadTimeFilter(kTimeField.Read(*m_request).time);

    FileGuard file;
    if (IsBareFileName(name))
        file.fd = ::open((GetLogFolder() + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd >= 0) {
        // Both passes start from a clean parser, since the one before may have stopped inside a
        // block.
        auto parse = [&]() {
            m_field.clear();
            m_fieldNo = 0;
            m_inQuotes = false;
            m_current = LogEntryItem{};
            char block[kBlock];
            ssize_t got;
            while ((got = ::read(file.fd, block, sizeof block)) > 0)
                if (!ParseLogText(block, static_cast<size_t>(got))) break;
        };
        // Counting runs when the request brings no count. A carried count keeps the pages in place
        // while the file grows: with 60, page 2 stays at entries 10 to 34. The counting pass moves
        // the read position, so the file is wound back after it.
        if (m_lineCount == 0) {
            m_counting = true;
            parse();
            m_counting = false;
            ::lseek(file.fd, 0, SEEK_SET);
        }
        if (m_lineCount > 0) {
            ComputePageStart();
            parse();
        }
    } else if (m_lineCount > 0) {
        ComputePageStart();
    }
    if (m_lineCount == 0) m_currentPage = 1;
    if (file.fd >= 0) WriteLogEntries();

    CXMLDocument& doc = PageDoc();
    doc.AddElement("Options", nullptr, false, true);
    const int o = doc.GetChild();
    doc.SetAttribute(o, "selectId", name);
    const char* names[] = {nullptr, "SevInfo", "SevWarning", "SevError", "SevCritical"};
    for (int s = 1; s <= 4; ++s) doc.SetAttribute(o, names[s], m_sev[s] ? 1 : 0);
    doc.SetAttribute(o, "LogEntryType", m_entryTypeFilter);
    doc.SetAttribute(o, "Component", m_component);
    doc.SetAttribute(o, "Time", m_time);
    WriteViewLists();
}

void CLogConfig::WriteViewLists() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Page", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "LineCount", m_lineCount);
    doc.SetAttribute(doc.GetChild(), "Current", m_currentPage);
    doc.SetAttribute(doc.GetChild(), "Count", PageCount());
    ListLogSeverities();
    ListLogEntryTypes();
    CXMLScope components(doc, "Components");
    for (int i = 0; i < 4; ++i)
        CXMLChild(doc, "Component").Attr("ID", i).Attr("Description", kComponents[i]);
}

void CLogConfig::WriteLogEntries() {
    CXMLDocument& doc = PageDoc();
    if (m_entries.empty()) {
        doc.AddElement("None", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "Description", "No log entries match criteria");
        return;
    }
    // A log file grows at its end, so going backwards puts its newest entry on top.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->time.empty()) continue;
        const uint32_t code = static_cast<uint32_t>(it->code);
        const int component = (code >> 24) & 0xF;
        doc.AddElement("Log", it->message, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "Date", it->time);
        doc.SetAttribute(e, "ErrorCode", it->code);
        doc.SetAttribute(e, "SeverityDesc", it->severity);
        doc.SetAttribute(e, "Severity", static_cast<int>((code >> 28) & 0xF));
        doc.SetAttribute(e, "Component", component);
        // Index 0 is the label "All" of the filter, not a component, and ids above 3 lie outside
        // the array.
        if (component >= 1 && component <= 3)
            doc.SetAttribute(e, "ComponentDesc", kComponents[component]);
        doc.SetAttribute(e, "LogEntryType", it->entryType);
    }
}
