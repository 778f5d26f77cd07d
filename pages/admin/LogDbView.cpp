// The database-log views of the logging pages: the days per server, one day filtered and paged,
// deleting a day and exporting it to a log file in the engine's line format. Day and time texts
// from the request are turned into timestamps here and bound, never handed to the database.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/admin/LogConfig.h"
#include "pages/admin/LogDbView.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Lists the days of the database log and shows, deletes or exports one of them. These three start
// by parsing m_logDate, which DispatchLogs sets along with m_serverId, and throw before any query
// if it does not fit. The view turns the request into a time range, severities and types, queries
// with them and picks one page of the rows with the file view's page arithmetic. The export writes
// lines that ParseLogText can read back, so both must keep the same five quoted fields in the same
// order.
constexpr size_t kLineMax = 511;

// "MM/DD/YYYY" only.
bool ParseDay(const std::string& day, TIMESTAMP_STRUCT& out) {
    // ExportDbLogDay cuts year, month and day out of m_logDate by position and puts them into a
    // file name, so it relies on this fixed layout and on the digit test.
    if (day.size() != 10 || day[2] != '/' || day[5] != '/') return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(day[i]))) return false;
    out = TIMESTAMP_STRUCT{};
    out.month = static_cast<SQLUSMALLINT>(std::atoi(day.substr(0, 2).c_str()));
    out.day = static_cast<SQLUSMALLINT>(std::atoi(day.substr(3, 2).c_str()));
    out.year = static_cast<SQLSMALLINT>(std::atoi(day.substr(6, 4).c_str()));
    return out.month >= 1 && out.month <= 12 && out.day >= 1 && out.day <= 31;
}

// The moment of a day at a 12-hour clock time; hours above 12 are taken as 24-hour hours.
TIMESTAMP_STRUCT At(TIMESTAMP_STRUCT day, const std::string& hour, const std::string& minute,
                    int second, const std::string& amPm) {
    int h = std::atoi(hour.c_str());
    // 12 % 12 is 0, so 12 AM is hour 0 and 12 PM hour 12, while 3 PM gives 3 + 12 = 15. From 13 up
    // the AM/PM text is ignored, so "23" is the last hour of the day with either.
    if (h <= 12) h = h % 12 + (strcasecmp(amPm.c_str(), "PM") == 0 ? 12 : 0);
    day.hour = static_cast<SQLUSMALLINT>(h);
    day.minute = static_cast<SQLUSMALLINT>(std::atoi(minute.c_str()));
    day.second = static_cast<SQLUSMALLINT>(second);
    return day;
}

// The entry types of a component, where 0 means all. The other three lists share no id and
// together make up the first, so a new type has to be added in two places.
std::vector<int> ComponentTypes(int component) {
    switch (component) {
        case 0:
            return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        case 1:
            return {3, 4, 6, 9, 11};
        case 2:
            return {1, 2, 10};
        default:
            return {5, 7, 8};
    }
}

std::string TwoDigits(int number) {
    CORVString text;
    text.Format("%02d", number);
    return text.str();
}

}  // namespace

void CLogConfig::ListDbLogDays() {
    int selected = kServerField.Read(*m_request).selected;
    // 0 stands for all servers and takes the query without a server.
    if (selected < 0) selected = 0;
    CXMLDocument& doc = PageDoc();
    int rowId = 0;
    for (const DayRow& row : selected > 0 ? kServerDays.All(Db(), selected) : kDays.All(Db()))
        CXMLChild(doc, "DBLog")
            .Attr("ROWID", ++rowId)
            .Attr("Month", TwoDigits(row.month))
            .Attr("Day", TwoDigits(row.day))
            .Attrs(row);
    CXMLScope servers(doc, "Servers");
    servers.Attr("ServerID", selected);
    for (const ServerRow& server : kServers.All(Db()))
        CXMLChild(doc, "Server").Attr("ID", server.id).Attr("Description", server.description);
}

void CLogConfig::ReadTimeRange() {
    // One row per field: its name, its target, the largest number allowed and the error texts.
    // Rows are checked in order, so the first bad field is the one reported.
    struct {
        const char* name;
        std::string* target;
        int max;  // -1: AM/PM
        const char* message;
        const char* extra;
    } fields[] = {
        {"StartHr", &m_startHr, 12, "The start hour must be an integer between 0 and 12",
         "Start Hour"},
        {"StartMin", &m_startMin, 59, "The start minute must be an integer between 0 and 59",
         "Start Minute"},
        {"STARTAMPM", &m_startAmPm, -1, nullptr, nullptr},
        {"StopHr", &m_stopHr, 12, "The stop hour must be an integer between 0 and 12", "Stop Hour"},
        {"StopMin", &m_stopMin, 59, "The stop minute must be an integer between 0 and 59",
         "Stop Minute"},
        {"STOPAMPM", &m_stopAmPm, -1, nullptr, nullptr},
    };
    for (auto& f : fields) {
        std::string value;
        // A missing or empty field leaves its member alone; the initial values span the whole day,
        // 00:00 AM to 11:59 PM.
        if (!m_request->GetURLString(f.name, value, true) || value.empty()) continue;
        if (f.max < 0) {
            if (strcasecmp(value.c_str(), "AM") != 0 && strcasecmp(value.c_str(), "PM") != 0)
                ORV_THROW(kErrRequiredValue, "Please choose AM or PM", 1, f.name);
            *f.target = value;
            continue;
        }
        // atoi gives 0 for text that is no number, and 0 is in range, so the first character must
        // be a digit too. A single digit is padded: "7" becomes "07".
        const int number = std::atoi(value.c_str());
        if (number < 0 || number > f.max || !std::isdigit(static_cast<unsigned char>(value[0])))
            ORV_THROW(kErrRequiredValue, f.message, 1, f.extra);
        *f.target = value.size() == 1 ? "0" + value : value;
    }
}

void CLogConfig::ShowDbLog(PageEntry_t& entry) {
    TIMESTAMP_STRUCT day{};
    if (!ParseDay(m_logDate, day))
        ORV_THROW(kErrRequiredValue, "Please choose a valid day", 1, "LogDate");
    const std::optional<std::string> server = kServerName.One(Db(), m_serverId);
    if (server) {
        CORVString title;
        title.Format("Database Log for Server: %s Date: %s", server->c_str(), m_logDate.c_str());
        entry.title = title.str();
    }
    ReadFilter();
    const DbFilterForm filter = kDbFilterForm.Read(*m_request);
    const bool typeGiven = !m_entryTypeFilter.empty() || filter.entryType.has_value();
    // A name without an id gives 0, and the query then falls back to the types of the component.
    if (typeGiven) m_entryTypeId = kEntryType.One(Db(), m_entryTypeFilter).value_or(0);
    std::vector<int> severities;
    FieldRef_t ignored;
    // SevInfo cuts the list down to 1, and the loop adds the other severities that are present and
    // not in it yet. With an entry type given, SevInfo and SevError make {1, 3}, and SevError
    // alone makes {3}.
    if (!typeGiven) severities = {1, 2, 3, 4};
    if (filter.sevInfo) severities = {1};
    const char* more[] = {"SevWarning", "SevError", "SevCritical"};
    for (int i = 0; i < 3; ++i)
        if (m_request->FindURLParam(more[i], ignored) == 1 &&
            std::find(severities.begin(), severities.end(), i + 2) == severities.end())
            severities.push_back(i + 2);
    ReadTimeRange();

    const TIMESTAMP_STRUCT from = At(day, m_startHr, m_startMin, 0, m_startAmPm);
    // Second 59 keeps the whole stop minute in the range: 11:59 PM becomes 23:59:59.
    const TIMESTAMP_STRUCT to = At(day, m_stopHr, m_stopMin, 59, m_stopAmPm);
    const std::vector<int32_t> severityIds(severities.begin(), severities.end());
    const std::vector<int> componentTypes = ComponentTypes(m_component);
    const std::vector<int32_t> typeIds =
        m_entryTypeId >= 1 ? std::vector<int32_t>{m_entryTypeId}
                           : std::vector<int32_t>(componentTypes.begin(), componentTypes.end());
    // No severity chosen: nothing can match.
    std::vector<LogRow> rows;
    // Unlike the file view, this one drops a count carried by the request and counts anew.
    m_lineCount = 0;
    if (!severityIds.empty()) {
        // The placeholders must match the bound values in number, so both come from the same two
        // vectors. Both queries use the same slots and arguments.
        CSqlBuilder slots;
        slots.Placeholders("severities", severityIds.size()).Placeholders("types", typeIds.size());
        m_lineCount =
            kCount.One(Db(), slots, from, to, m_serverId, severityIds, typeIds).value_or(0);
        rows = kRows.All(Db(), slots, from, to, m_serverId, severityIds, typeIds);
    }
    ComputePageStart();
    for (const LogRow& row : rows) {
        LogEntryItem item;
        CORVString when;
        GetDateTimeString(&row.time, sizeof row.time, &when, true, true);
        item.time = when.str();
        item.code = row.code;
        item.severity = row.severity;
        item.entryType = row.type;
        item.message = row.text;
        // The order of the tests matters: the running index moves for rows that pass the filter
        // while the page has room. With m_firstIndex 10 and 25 rows a page, passing rows 0 to 9
        // are skipped and 10 to 34 kept.
        if (Passes(item) && static_cast<int>(m_entries.size()) < m_rowsPerPage &&
            m_runningIndex++ >= m_firstIndex)
            m_entries.push_back(item);
    }
    WriteLogEntries();

    CXMLChild options(PageDoc(), "Options");
    const char* names[] = {nullptr, "SevInfo", "SevWarning", "SevError", "SevCritical"};
    for (int s = 1; s <= 4; ++s) options.Attr(names[s], m_sev[s] ? 1 : 0);
    options.Attr("LogDate", m_logDate)
        .Attr("ServerID", m_serverId)
        .Attr("LogEntryType", m_entryTypeFilter)
        .Attr("Component", m_component)
        .Attr("Time", "")
        .Attr("StartHr", m_startHr)
        .Attr("StartMin", m_startMin)
        .Attr("StartAmPm", m_startAmPm)
        .Attr("StopHr", m_stopHr)
        .Attr("StopMin", m_stopMin)
        .Attr("StopAmPm", m_stopAmPm);
    WriteViewLists();
}

void CLogConfig::DeleteDbLogDay() {
    TIMESTAMP_STRUCT day{};
    if (!ParseDay(m_logDate, day))
        ORV_THROW(kErrRequiredValue, "Please choose a valid day", 1, "LogDate");
    kDeleteDay.Execute(Db(), At(day, "0", "0", 0, "AM"), At(day, "23", "59", 59, "PM"), m_serverId);
}

void CLogConfig::ExportDbLogDay() {
    TIMESTAMP_STRUCT day{};
    if (!ParseDay(m_logDate, day))
        ORV_THROW(kErrRequiredValue, "Please choose a valid day", 1, "LogDate");
    const std::string folder = GetLogFolder();
    std::string server = kServerName.One(Db(), m_serverId).value_or("");
    // The description becomes part of a file name: only plain characters stay.
    for (char& c : server)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '-' && c != '_')
            c = '_';
    // 05/01/2024 and "Main 1" give "LOG20240501-Main 1.txt". Prefix and ending are those
    // IsLogFileName asks for, so the export shows up among the log files.
    const std::string path = folder + "LOG" + m_logDate.substr(6, 4) + m_logDate.substr(0, 2) +
                             m_logDate.substr(3, 2) + "-" + server + ".txt";
    // Exporting the same day again empties and rewrites its file, as O_TRUNC asks.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    if (fd < 0) {
        CORVString text;
        text.Format("Cold not create log file. Error: %d", errno);
        ORV_THROW(kErrSystem, text, 1, "");
    }
    // Declared after the check, so fd is valid and needs no test; it is closed even when a write
    // below throws.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    // The line format has no escape for quotes: a quote inside a field would shift the fields
    // of every later entry, so it becomes an apostrophe.
    auto field = [](std::string text) {
        for (char& c : text)
            if (c == '"') c = '\'';
        return text;
    };
    for (const LogRow& row : kDayRows.All(Db(), At(day, "0", "0", 0, "AM"),
                                          At(day, "23", "59", 59, "PM"), m_serverId)) {
        const TIMESTAMP_STRUCT& time = row.time;
        CORVString head;
        // Writes four fields and the opening quote of the message. The clock time leads, as in
        // "14:05:09 5/1/2024", because IsAfterTime compares from the start of the text.
        head.Format("\"%02d:%02d:%02d %d/%d/%d\",\"%d\",\"%s\",\"%s\",\"", time.hour, time.minute,
                    time.second, time.month, time.day, time.year, row.code,
                    field(row.severity).c_str(), field(row.type).c_str());
        // A long line loses the end of its message, never its closing quote.
        std::string line = head.str().substr(0, kLineMax);
        std::string message = field(row.text);
        // Three characters are held back for the closing quote, CR and LF: after a head of 90 the
        // message gets 511 - 90 - 3 = 418. The test keeps the unsigned subtraction from wrapping
        // when the head is long.
        const size_t room = line.size() + 3 < kLineMax ? kLineMax - line.size() - 3 : 0;
        if (message.size() > room) message.resize(room);
        line += message + "\"\r\n";
        // A short write is an error too, since it may cut off the closing quote.
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            CORVString text;
            text.Format("Cold not open log file. Error: %d", errno);
            ORV_THROW(kErrSystem, text, 1, "");
        }
    }
}
