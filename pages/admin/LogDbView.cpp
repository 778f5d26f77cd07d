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

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/admin/LogConfig.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr size_t kLineMax = 511;

[[noreturn]] void Fail(int line, int code, const CORVString& message, const char* extra = "") {
    throw CORVException("LogConfig", line, code, message, 1, extra);
}

// "MM/DD/YYYY" only.
bool ParseDay(const std::string& day, TIMESTAMP_STRUCT& out) {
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
    if (h <= 12) h = h % 12 + (strcasecmp(amPm.c_str(), "PM") == 0 ? 12 : 0);
    day.hour = static_cast<SQLUSMALLINT>(h);
    day.minute = static_cast<SQLUSMALLINT>(std::atoi(minute.c_str()));
    day.second = static_cast<SQLUSMALLINT>(second);
    return day;
}

// The fixed integers of a severity or entry-type list; "1=0" for an empty one.
std::string InList(const char* column, const std::vector<int>& ids) {
    if (ids.empty()) return "1=0";
    std::string text = std::string(column) + " IN (";
    for (size_t i = 0; i < ids.size(); ++i) text += (i ? "," : "") + std::to_string(ids[i]);
    return text + ")";
}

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

constexpr const char* kRowsSql =
    "SELECT L.LogID, L.LogTime, L.ServerID, L.ErrorCode, L.LogSeverityID, L.LogEntryTypeID, "
    "S.Description, E.TypeDescrip, L.LogText FROM Log L INNER JOIN LogSeverity S ON "
    "L.LogSeverityID=S.LogSeverityID INNER JOIN LogEntryTypes E ON "
    "L.LogEntryTypeID=E.LogEntryTypeID WHERE L.LogTime BETWEEN ? AND ? AND L.ServerID=?";

// One row of kRowsSql bound to its buffers.
struct LogRow {
    int32_t id = 0, serverId = 0, code = 0, severityId = 0, typeId = 0;
    TIMESTAMP_STRUCT time{};
    SQLLEN timeLen = 0, severityLen = 0, typeLen = 0, textLen = 0, other = 0;
    char severity[55] = {}, type[126] = {}, text[256] = {};

    void Bind(CODBCQuery& q) {
        q.BindCol(id, &other);
        q.BindCol(time, &timeLen);
        q.BindCol(serverId, &other);
        q.BindCol(code, &other);
        q.BindCol(severityId, &other);
        q.BindCol(typeId, &other);
        q.BindCol(severity, sizeof severity, &severityLen);
        q.BindCol(type, sizeof type, &typeLen);
        q.BindCol(text, sizeof text, &textLen);
    }
};

std::string Text(const char* buffer, SQLLEN length) {
    return length == SQL_NULL_DATA ? "" : buffer;
}

std::string ServerDescription(CODBCQuery& query, int serverId, bool& found) {
    const int32_t id = serverId;
    char description[51] = {};
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindCol(description, sizeof description, &len);
    query.Execute("SELECT Description FROM Servers WHERE ServerID=?");
    found = query.Fetch() == 0;
    return found ? Text(description, len) : "";
}

}  // namespace

void CLogConfig::ListDbLogDays() {
    CODBCQuery& query = *m_request->m_statement;
    int selected = 0;
    m_request->GetURLInt("ServerId", selected, true);
    if (selected < 0) selected = 0;
    const int32_t serverParam = selected;
    int32_t month = 0, day = 0, year = 0, serverId = 0, rows = 0;
    char description[51] = {};
    SQLLEN len = 0, descriptionLen = 0;
    query.Initialize(1, 0);
    if (selected > 0) query.BindParam(serverParam);
    query.BindCol(month, &len);
    query.BindCol(day, &len);
    query.BindCol(year, &len);
    query.BindCol(description, sizeof description, &descriptionLen);
    query.BindCol(serverId, &len);
    query.BindCol(rows, &len);
    std::string sql =
        "SELECT MONTH(l.LogTime) as Month, DAY(l.LogTime) as 'Day', YEAR(l.LogTime) as 'Year', "
        "s.Description, l.ServerID, COUNT(*) As 'NumRows' FROM Log l INNER JOIN Servers s ON "
        "l.ServerID=s.ServerID ";
    if (selected > 0) sql += "WHERE l.ServerID=? ";
    sql +=
        "GROUP BY DAY(l.LogTime), MONTH(l.LogTime), YEAR(l.LogTime), s.Description, l.ServerID "
        "ORDER BY YEAR(l.LogTime) DESC, MONTH(l.LogTime) DESC, DAY(l.LogTime) DESC";
    query.Execute(sql.c_str());
    CXMLDocument& doc = PageDoc();
    int rowId = 0;
    while (query.Fetch() == 0) {
        doc.AddElement("DBLog", nullptr, false, true);
        const int e = doc.GetChild();
        char two[16];
        doc.SetAttribute(e, "ROWID", ++rowId);
        std::snprintf(two, sizeof two, "%02d", month);
        doc.SetAttribute(e, "Month", two);
        std::snprintf(two, sizeof two, "%02d", day);
        doc.SetAttribute(e, "Day", two);
        doc.SetAttribute(e, "Year", year);
        doc.SetAttribute(e, "Description", Text(description, descriptionLen));
        doc.SetAttribute(e, "ServerID", serverId);
        doc.SetAttribute(e, "NumRows", rows);
    }
    doc.AddElement("Servers", nullptr, false, true);
    doc.EnterElement();
    doc.SetAttribute(doc.GetCurrent(), "ServerID", selected);
    int32_t id = 0;
    query.Initialize(1, 0);
    query.BindCol(description, sizeof description, &descriptionLen);
    query.BindCol(id, &len);
    query.Execute("SELECT Description,ServerID FROM Servers");
    while (query.Fetch() == 0) {
        doc.AddElement("Server", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", id);
        doc.SetAttribute(doc.GetChild(), "Description", Text(description, descriptionLen));
    }
    doc.LeaveElement();
}

void CLogConfig::ReadTimeRange() {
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
        if (!m_request->GetURLString(f.name, value, true) || value.empty()) continue;
        if (f.max < 0) {
            if (strcasecmp(value.c_str(), "AM") != 0 && strcasecmp(value.c_str(), "PM") != 0)
                Fail(__LINE__, 1541, "Please choose AM or PM", f.name);
            *f.target = value;
            continue;
        }
        const int number = std::atoi(value.c_str());
        if (number < 0 || number > f.max || !std::isdigit(static_cast<unsigned char>(value[0])))
            Fail(__LINE__, 1541, f.message, f.extra);
        *f.target = value.size() == 1 ? "0" + value : value;
    }
}

void CLogConfig::ShowDbLog(PageEntry_t& entry) {
    TIMESTAMP_STRUCT day{};
    if (!ParseDay(m_logDate, day)) Fail(__LINE__, 1541, "Please choose a valid day", "LogDate");
    CODBCQuery& query = *m_request->m_statement;
    bool found = false;
    const std::string server = ServerDescription(query, m_serverId, found);
    if (found) {
        CORVString title;
        title.Format("Database Log for Server: %s Date: %s", server.c_str(), m_logDate.c_str());
        entry.title = title.str();
    }
    ReadFilter();
    const bool typeGiven = !m_entryTypeFilter.empty() ||
                           m_request->GetURLString("LogEntryType", m_entryTypeFilter, true);
    if (typeGiven) {
        int32_t id = 0;
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindParam(m_entryTypeFilter.c_str());
        query.BindCol(id, &len);
        query.Execute("SELECT LogEntryTypeID FROM LogEntryTypes WHERE TypeDescrip=?");
        m_entryTypeId = query.Fetch() == 0 ? id : 0;
    }
    std::vector<int> severities;
    FieldRef_t ignored;
    if (!typeGiven) severities = {1, 2, 3, 4};
    if (m_request->FindURLParam("SevInfo", ignored) == 1) severities = {1};
    const char* more[] = {"SevWarning", "SevError", "SevCritical"};
    for (int i = 0; i < 3; ++i)
        if (m_request->FindURLParam(more[i], ignored) == 1 &&
            std::find(severities.begin(), severities.end(), i + 2) == severities.end())
            severities.push_back(i + 2);
    ReadTimeRange();

    TIMESTAMP_STRUCT from = At(day, m_startHr, m_startMin, 0, m_startAmPm);
    TIMESTAMP_STRUCT to = At(day, m_stopHr, m_stopMin, 59, m_stopAmPm);
    SQLLEN fromLen = sizeof from, toLen = sizeof to;
    const int32_t serverId = m_serverId, typeId = m_entryTypeId;
    std::string where = " AND " + InList("LogSeverityID", severities) + " AND ";
    where += m_entryTypeId >= 1 ? "LogEntryTypeID=?"
                                : InList("LogEntryTypeID", ComponentTypes(m_component));

    int32_t count = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(from, &fromLen);
    query.BindParam(to, &toLen);
    query.BindParam(serverId);
    if (m_entryTypeId >= 1) query.BindParam(typeId);
    query.BindCol(count, &len);
    query.Execute(
        ("SELECT COUNT(*) FROM Log WHERE LogTime BETWEEN ? AND ? AND ServerID=?" + where).c_str());
    m_lineCount = query.Fetch() == 0 ? count : 0;
    ComputePageStart();

    // Paging by position needs one order on every database: time, then insertion.
    std::string rowsWhere = where;
    for (const char* column : {"LogSeverityID", "LogEntryTypeID"}) {
        const size_t at = rowsWhere.find(column);
        if (at != std::string::npos) rowsWhere.insert(at, "L.");
    }
    LogRow row;
    query.Initialize(1, 0);
    query.BindParam(from, &fromLen);
    query.BindParam(to, &toLen);
    query.BindParam(serverId);
    if (m_entryTypeId >= 1) query.BindParam(typeId);
    row.Bind(query);
    query.Execute((std::string(kRowsSql) + rowsWhere + " ORDER BY L.LogTime, L.LogID").c_str());
    while (query.Fetch() == 0) {
        LogEntryItem item;
        CORVString when;
        GetDateTimeString(&row.time, row.timeLen, &when, true, true);
        item.time = when.str();
        item.code = row.code;
        item.severity = Text(row.severity, row.severityLen);
        item.entryType = Text(row.type, row.typeLen);
        item.message = Text(row.text, row.textLen);
        if (Passes(item) && static_cast<int>(m_entries.size()) < m_rowsPerPage &&
            m_runningIndex++ >= m_firstIndex)
            m_entries.push_back(item);
    }
    WriteLogEntries();

    CXMLDocument& doc = PageDoc();
    doc.AddElement("Options", nullptr, false, true);
    const int o = doc.GetChild();
    const char* names[] = {nullptr, "SevInfo", "SevWarning", "SevError", "SevCritical"};
    for (int s = 1; s <= 4; ++s) doc.SetAttribute(o, names[s], m_sev[s] ? 1 : 0);
    doc.SetAttribute(o, "LogDate", m_logDate);
    doc.SetAttribute(o, "ServerID", m_serverId);
    doc.SetAttribute(o, "LogEntryType", m_entryTypeFilter);
    doc.SetAttribute(o, "Component", m_component);
    doc.SetAttribute(o, "Time", "");
    doc.SetAttribute(o, "StartHr", m_startHr);
    doc.SetAttribute(o, "StartMin", m_startMin);
    doc.SetAttribute(o, "StartAmPm", m_startAmPm);
    doc.SetAttribute(o, "StopHr", m_stopHr);
    doc.SetAttribute(o, "StopMin", m_stopMin);
    doc.SetAttribute(o, "StopAmPm", m_stopAmPm);
    WriteViewLists();
}

void CLogConfig::DeleteDbLogDay() {
    TIMESTAMP_STRUCT day{};
    if (!ParseDay(m_logDate, day)) Fail(__LINE__, 1541, "Please choose a valid day", "LogDate");
    TIMESTAMP_STRUCT from = At(day, "0", "0", 0, "AM");
    TIMESTAMP_STRUCT to = At(day, "23", "59", 59, "PM");
    SQLLEN fromLen = sizeof from, toLen = sizeof to;
    const int32_t serverId = m_serverId;
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    query.BindParam(from, &fromLen);
    query.BindParam(to, &toLen);
    query.BindParam(serverId);
    query.Execute("DELETE FROM Log WHERE LogTime BETWEEN ? AND ? AND ServerID=?");
}

void CLogConfig::ExportDbLogDay() {
    TIMESTAMP_STRUCT day{};
    if (!ParseDay(m_logDate, day)) Fail(__LINE__, 1541, "Please choose a valid day", "LogDate");
    const std::string folder = GetLogFolder();
    CODBCQuery& query = *m_request->m_statement;
    bool found = false;
    std::string server = ServerDescription(query, m_serverId, found);
    // The description becomes part of a file name: only plain characters stay.
    for (char& c : server)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '-' && c != '_')
            c = '_';
    const std::string path = folder + "LOG" + m_logDate.substr(6, 4) + m_logDate.substr(0, 2) +
                             m_logDate.substr(3, 2) + "-" + server + ".txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    if (fd < 0) {
        CORVString text;
        text.Format("Cold not create log file. Error: %d", errno);
        Fail(__LINE__, 769, text);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    TIMESTAMP_STRUCT from = At(day, "0", "0", 0, "AM");
    TIMESTAMP_STRUCT to = At(day, "23", "59", 59, "PM");
    SQLLEN fromLen = sizeof from, toLen = sizeof to;
    const int32_t serverId = m_serverId;
    LogRow row;
    query.Initialize(1, 0);
    query.BindParam(from, &fromLen);
    query.BindParam(to, &toLen);
    query.BindParam(serverId);
    row.Bind(query);
    query.Execute((std::string(kRowsSql) + " ORDER BY L.LogTime, L.LogID").c_str());
    // The line format has no escape for quotes: a quote inside a field would shift the fields
    // of every later entry, so it becomes an apostrophe.
    auto field = [](std::string text) {
        for (char& c : text)
            if (c == '"') c = '\'';
        return text;
    };
    while (query.Fetch() == 0) {
        char head[kLineMax + 1];
        std::snprintf(head, sizeof head, "\"%02d:%02d:%02d %d/%d/%d\",\"%d\",\"%s\",\"%s\",\"",
                      row.time.hour, row.time.minute, row.time.second, row.time.month, row.time.day,
                      row.time.year, row.code, field(Text(row.severity, row.severityLen)).c_str(),
                      field(Text(row.type, row.typeLen)).c_str());
        // A long line loses the end of its message, never its closing quote.
        std::string line = head;
        std::string message = field(Text(row.text, row.textLen));
        const size_t room = line.size() + 3 < kLineMax ? kLineMax - line.size() - 3 : 0;
        if (message.size() > room) message.resize(room);
        line += message + "\"\r\n";
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            CORVString text;
            text.Format("Cold not open log file. Error: %d", errno);
            Fail(__LINE__, 769, text);
        }
    }
}
