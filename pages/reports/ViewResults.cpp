// The stored-results pages: a schedule's results, one result as report XML or CSV, and delete.
#include "pages/reports/ViewResults.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/reports/Reports.h"
#include "pages/reports/ScheduleReport.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kPageFailure = 771;
constexpr int kTempFileError = 769;

std::string DateText(const TIMESTAMP_STRUCT& ts, SQLLEN len, bool time = true) {
    CORVString s;
    GetDateTimeString(&ts, len, &s, true, time);
    return s.c_str();
}

// Listed dates: a NULL date reads "Unknown".
std::string ListedDate(const TIMESTAMP_STRUCT& ts, SQLLEN len) {
    return len == SQL_NULL_DATA ? std::string("Unknown") : DateText(ts, len);
}

const char* ResultName(int code) {
    switch (code) {
        case 0:
            return "Unknown";
        case 1:
            return "Success";
        case 2:
            return "Fail";
        default:
            return "";
    }
}

std::string Fmt(const char* format, const char* a, const char* b = nullptr, const char* c = nullptr,
                const char* d = nullptr) {
    CORVString s;
    s.Format(format, a, b ? b : "", c ? c : "", d ? d : "");
    return s.c_str();
}

}  // namespace

int CViewResults::Run(PageEntry_t& entry) {
    RequireAccess(kObjectScheduledReports, 0, kAccessView);
    try {
        std::string action;
        if (m_request->GetURLString("Action", action, true) && action == "download")
            CreateTempFile(entry);
        if (m_request->IsXMLRequest()) {
            RequireAccess(kObjectScheduledReports, 0, kAccessChange);
            DeleteResults();
        } else if (m_request->PageName() == "viewresults") {
            ListResults();
        } else if (m_request->PageName() == "viewreportdetails") {
            ShowDetails(entry);
        }
        CloseTempFile();
    } catch (...) {
        if (m_csvMode) {
            m_tempFile.Reset();
            ::unlink(m_tempPath.c_str());
        }
        throw;
    }
    return 0;
}

void CViewResults::RequireScheduleOwner(int scheduleId) {
    if (SessionIsAdmin()) return;
    TReportScheduled schedule;
    schedule.m_ScheduledReportID = scheduleId;
    if (schedule.Query(*m_request->m_statement) != 0 || schedule.m_OwnerID != SessionAgentID())
        ThrowAccessDenied(kObjectScheduledReports, 0, kAccessView);
}

// CSV download ------------------------------------------------------------------------------------

void CViewResults::CreateTempFile(PageEntry_t& entry) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/orvXXXXXX";
    // mkstemp creates the file new with mode 0600: private to this process until it is sent.
    const int fd = mkstemp(path.data());
    if (fd < 0) ORV_THROW(kTempFileError, "Error creating temp file", 1, "");
    m_tempFile.Reset(fd);
    m_tempPath = path;
    entry.SetTempFileDownload(m_tempPath.c_str(), "report.csv");
    m_csvMode = true;
}

void CViewResults::WriteFile(const std::string& text) {
    if (!m_tempFile.IsOpen()) return;
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(m_tempFile.Get(), data, left);
        if (written < 0 && errno == EINTR) continue;
        // A short download would reach the browser as if it were the whole result.
        if (written <= 0) ORV_THROW(kTempFileError, "Error writing temp file", 1, "");
        data += written;
        left -= static_cast<size_t>(written);
    }
}

void CViewResults::CloseTempFile() {
    if (m_csvMode) m_tempFile.Reset();
}

// List --------------------------------------------------------------------------------------------

void CViewResults::ListResults() {
    int scheduleId = 0;
    m_request->GetURLInt("ID", scheduleId, false);
    if (scheduleId < 1) ORV_THROW(kPageFailure, "Invalid Report ID!", 1, "");
    RequireScheduleOwner(scheduleId);
    CXMLDocument& doc = PageDoc();
    CODBCQuery& query = *m_request->m_statement;
    doc.AddElement("ReportResults", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "SRID", scheduleId);
    doc.EnterElement();
    m_result = TReportResults{};
    m_result.m_ScheduledReportID = scheduleId;
    m_result.ListByScheduledReportID(query);
    while (query.Fetch() == 0) {
        const TReportResults& r = m_result;
        doc.AddElement("Result", nullptr, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "ID", r.m_ReportResultID);
        doc.SetAttribute(e, "ResultCode", ResultName(r.m_ResultCode));
        doc.SetAttribute(e, "DateRan", ListedDate(r.m_DateRan, r.m_DateRanLen));
        doc.SetAttribute(e, "DateFrom", ListedDate(r.m_DateFrom, r.m_DateFromLen));
        doc.SetAttribute(e, "DateTo", ListedDate(r.m_DateTo, r.m_DateToLen));
        doc.SetAttribute(e, "ResultFile", r.m_ResultFileLen == SQL_NULL_DATA ? "" : r.m_ResultFile);
    }
    doc.LeaveElement();
}

// One result
// ---------------------------------------------------------------------------------------

void CViewResults::ShowDetails(PageEntry_t& entry) {
    int resultId = 0;
    m_request->GetURLInt("ID", resultId, false);
    if (resultId == 0) m_request->GetXMLFormInt("ID", resultId, false);
    if (resultId < 1) ORV_THROW(kPageFailure, "Invalid Report ID!", 1, "");
    CODBCQuery& query = *m_request->m_statement;
    m_result = TReportResults{};
    m_result.m_ReportResultID = resultId;
    if (m_result.Query(query) != 0) m_result = TReportResults{};
    m_schedule = TReportScheduled{};
    m_schedule.m_ScheduledReportID = m_result.m_ScheduledReportID;
    if (m_schedule.Query(query) != 0) m_schedule = TReportScheduled{};
    // A result without its schedule has no owner: only an administrator sees it.
    if (!SessionIsAdmin() && m_schedule.m_OwnerID != SessionAgentID())
        ThrowAccessDenied(kObjectScheduledReports, 0, kAccessView);
    m_standard = TReportStandard{};
    m_standard.m_StandardReportID = m_schedule.m_ReportID;
    if (m_standard.Query(query) != 0) m_standard = TReportStandard{};

    CORVString title;
    title.Format("%s :: %s", m_schedule.m_Description,
                 DateText(m_result.m_DateRan, m_result.m_DateRanLen).c_str());
    entry.title = title.c_str();

    m_rows.clear();
    m_fetch = TReportResultRows{};
    m_fetch.m_ReportResultID = resultId;
    m_fetch.ListByReportResultID(query);
    while (query.Fetch() == 0) m_rows.push_back(m_fetch);
    m_result.m_ReportResultID = resultId;
    WriteHeader();
    WriteRows();
}

void CViewResults::WriteHeader() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("RRID", std::to_string(m_result.m_ReportResultID), false, true);
    const int type = m_standard.m_ReportTypeID;
    const int object = m_standard.m_ReportObjectID;
    const int target = m_schedule.m_TargetID;

    static const char* const kKinds[] = {
        "", "TicketBox", "Agent", "Ticket Category", "Routing Rule", "Message Source"};
    static const char* const kAll[] = {"",
                                       "All TicketBoxes",
                                       "All Agents",
                                       "All Ticket Categories",
                                       "All Routing Rules",
                                       "All Message Sources"};
    auto targetText = [&](int kind) -> std::string {
        if (target == -1) return kAll[kind];
        std::string text = std::string(kKinds[kind]) + " - ";
        std::string name;
        bool found = false;
        switch (kind) {
            case 1:
                found = GetTicketBoxName(target, name);
                break;
            case 2:
                if (target == 0) {
                    name = "Routing Engine";
                    found = true;
                } else {
                    found = GetAgentName(target, name);
                }
                break;
            case 3:
                found = GetTicketCategoryName(target, name) || !name.empty();
                break;
            case 4:
                found = GetRoutingRuleName(target, name);
                break;
            case 5:
                found = GetMessageSourceName(target, name);
                break;
        }
        if (found) text += name;
        return text;
    };
    const bool knownKind = object >= 1 && object <= 5;
    std::string subTitle = knownKind ? std::string("Unknown ") + kKinds[object] : std::string();
    if (object == 1) subTitle = "Unknown TicketBox";
    const std::string range = " [" + DateText(m_result.m_DateFrom, m_result.m_DateFromLen, false) +
                              " - " + DateText(m_result.m_DateTo, m_result.m_DateToLen, false) +
                              "]";
    static const char* const kPeriods[] = {"Hour", "Day", "Week", "Month", "Year"};
    const int period = m_schedule.m_SumPeriod;
    const char* periodName = period >= 0 && period <= 4 ? kPeriods[period] : "";

    auto element = [&](const char* name, const std::string& text) {
        if (!m_csvMode) doc.AddElement(name, text, false, true);
    };
    auto sub = [&](std::string text) {
        CORVString s(text.c_str());
        s.EscapeAngleBrackets();
        element("SubTitle", s.c_str());
        return std::string(s.c_str());
    };
    auto columns = [&](std::initializer_list<const char*> names) {
        for (const char* n : names) element("Column", n);
    };

    switch (type) {
        case 1:
        case 2: {
            if (!(type == 1 ? knownKind : object >= 1 && object <= 3)) return;
            element("Title",
                    std::string(type == 1 ? "Inbound Messages by " : "Outbound Messages by ") +
                        (object == 1 ? "TicketBox" : kKinds[object]));
            element("SumPeriod", periodName);
            sub(targetText(object) + range);
            element("HelpPath",
                    type == 1 ? "Reporting/Inbound_Message.htm" : "Reporting/Outbound_Message.htm");
            columns({"Date", "Number of Messages"});
            element("Results", "");
            WriteFile("Date, Number of Messages\r\n");
            break;
        }
        case 3:
            if (object < 1 || object > 3) return;
            element("Title", "Open Ticket Age");
            sub(targetText(object));
            columns({"Ticket Age", "Number of Tickets"});
            element("Results", "");
            WriteFile("Ticket Age, Number of Tickets\r\n");
            break;
        case 4: {
            if (object < 1 || object > 3) return;
            element("Title", std::string("Ticket Distribution by ") + kKinds[object]);
            std::string state;
            if (!GetTicketStateName(m_schedule.m_TicketStateID, state)) state = "All";
            sub(state + " Tickets");
            const char* head = kKinds[object];
            columns({head, "Tickets", "Percentage"});
            element("HelpPath", "Reporting/Ticket_Distribution.htm");
            element("Results", "");
            WriteFile(Fmt("\"%s\",\"%s\",\"%s\"\r\n", head, "Tickets", "Percentage"));
            break;
        }
        case 5:
            if (object == 7) {
                element("Title", "Standard Response Usage");
                std::string cat = "All Categories";
                if (target != -1) {
                    cat.clear();
                    GetStdResponseCategoryName(target, cat);
                }
                sub(cat + range);
                columns({"Standard Response", "Times Used", "Percentage"});
                if (target == -1) columns({"Category"});
                element("HelpPath", "Reporting/std_distribution.htm");
                element("Results", "");
                WriteFile(target == -1 ? Fmt("\"%s\",\"%s\",\"%s\",\"%s\"\r\n", "Standard Response",
                                             "Times Used", "Percentage", "Category")
                                       : Fmt("\"%s\",\"%s\",\"%s\"\r\n", "Standard Response",
                                             "Times Used", "Percentage"));
            } else {
                const char* head = object == 8 ? "Category" : "Author";
                element("Title", object == 8 ? "Standard Response Distribution by Category"
                                             : "Standard Response Distribution by Author");
                columns({head, "Responses", "Percentage"});
                element("HelpPath", "Reporting/std_distribution.htm");
                element("Results", "");
                WriteFile(Fmt("\"%s\",\"%s\",\"%s\"\r\n", head, "Responses", "Percentage"));
            }
            break;
        case 6:
        case 7: {
            if (object < 1 || object > 3) return;
            const bool resp = type == 6;
            element("Title", resp ? "Average Response Time (Hours)"
                                  : "Average Time to Resolve Ticket (Hours)");
            sub(targetText(object) + range);
            element("HelpPath",
                    resp ? "Reporting/Avg_Response_Time.htm" : "Reporting/Avg_Time_to_Resolve.htm");
            columns({"Date", resp ? "Response Time (Hours)" : "Time to Resolve (Hours)"});
            element("Results", "");
            WriteFile(resp ? "Date, Response Time (Hours)\r\n"
                           : "Date, Time to Resolve (Hours)\r\n");
            break;
        }
        case 8: {
            const bool hour = object == 10;
            const char* title = hour ? "Busiest Hour of the Day" : "Busiest Day of the Week";
            element("Title", title);
            sub(targetText(1) + range);
            element("HelpPath", "Reporting/Busiest_Time.htm");
            columns({hour ? "Hour" : "Day", "Messages Received", "Percentage"});
            element("Results", "");
            WriteFile(std::string(title) + "\r\n");
            WriteFile(Fmt("\"%s\",\"%s\",\"%s\"\r\n", hour ? "Hour" : "Day", "Messages Received",
                          "Percentage"));
            break;
        }
        case 10: {
            element("Title", "Ticket Activity by TicketBox");
            const std::string escaped = sub((object == 1 ? targetText(1) : subTitle) + range);
            element("HelpPath", "Reporting/Ticket_Activity.htm");
            columns({"TicketBox", "New", "Moved To", "Opened", "Restored", "Total In", "Closed",
                     "Deleted", "Moved From", "Total Out", "Total"});
            element("Results", "");
            WriteFile("Ticket Activity by TicketBox\r\n");
            WriteFile("\"" + escaped + "\"\r\n");
            WriteFile("\r\n");
            WriteFile(
                "\"TicketBox\",\"New\",\"Moved To\",\"Opened\",\"Restored\",\"Total In\","
                "\"Closed\",\"Deleted\",\"Moved From\",\"Total Out\",\"Total\"\r\n");
            break;
        }
        default:
            break;
    }
}

void CViewResults::WriteRows() {
    const int type = m_standard.m_ReportTypeID;
    const int object = m_standard.m_ReportObjectID;
    if (type < 1 || type > 10 || type == 9) return;
    CXMLDocument& doc = PageDoc();
    int i = 0;
    for (const TReportResultRows& row : m_rows) {
        const std::string label = row.m_Col1Len == SQL_NULL_DATA ? "" : row.m_Col1;
        const std::string col2 = row.m_Col2Len == SQL_NULL_DATA ? "" : row.m_Col2;
        std::vector<std::string> cells;
        char number[64];
        if (type == 6 || type == 7) {
            snprintf(number, sizeof(number), "%.2f", std::strtod(col2.c_str(), nullptr));
            cells.push_back(number);
        } else if (type == 10) {
            for (int v : {row.m_Col3, row.m_Col5, row.m_Col6, row.m_Col7, row.m_Col8, row.m_Col9,
                          row.m_Col10, row.m_Col11, row.m_Col12, row.m_Col13})
                cells.push_back(std::to_string(v));
        } else {
            cells.push_back(std::to_string(row.m_Col3));
            if (type == 4 || type == 8) cells.push_back(col2);
            // The engine stores a response row's percentage as a number in Col4.
            if (type == 5) cells.push_back(std::to_string(row.m_Col4));
        }
        if (!m_csvMode) {
            CORVString esc(label.c_str());
            esc.EscapeJavaScript(false);
            doc.AddElement("Row", nullptr, false, true);
            doc.SetAttribute(doc.GetChild(), "Color", GetChartColor(i));
            doc.EnterElement();
            doc.AddElement("Cell", label, false, true);
            doc.AddElement("NameEsc", esc.c_str(), false, true);
            for (const std::string& c : cells) doc.AddElement("Cell", c, false, true);
            doc.LeaveElement();
        } else {
            // Any label may hold a quote (a ticket box's name does), so every one is escaped.
            CORVString quoted(label.c_str());
            quoted.EscapeQuotes();
            std::string line = "\"" + std::string(quoted.c_str()) + "\"";
            for (const std::string& c : cells) line += ",\"" + c + "\"";
            if (type == 5 && object == 7 && m_schedule.m_TargetID == -1) line += ",\"\"";
            WriteFile(line + "\r\n");
        }
        ++i;
    }
}

// Delete ------------------------------------------------------------------------------------------

void CViewResults::DeleteResults() {
    std::string folder;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ReportPath", folder);
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    if (folder.empty())
        ORV_THROW(kPageFailure, "The report folder (ReportPath) is not configured.", 1, "");
    std::replace(folder.begin(), folder.end(), '\\', '/');

    std::string list;
    m_request->GetXMLFormString("SELECTID", list, false);
    CORVString ids(list.c_str());
    CODBCQuery& query = *m_request->m_statement;
    int id = 0;
    while (ids.GetNextInt(id)) {
        if (id < 1) ORV_THROW(kPageFailure, "Invalid Result ID!", 1, "");
        TReportResults result;
        result.m_ReportResultID = id;
        if (result.Query(query) != 0) continue;
        RequireScheduleOwner(result.m_ScheduledReportID);
        query.Initialize(1, 0);
        query.BindParam(id);
        query.Execute("DELETE FROM ReportResultRows WHERE ReportResultID=?");
        const std::string name = result.m_ResultFileLen == SQL_NULL_DATA ? "" : result.m_ResultFile;
        // Result files are plain names inside the folder; anything with a separator is refused.
        if (!name.empty() && name.find('/') == std::string::npos &&
            name.find('\\') == std::string::npos && name != "." && name != "..")
            ::unlink((folder + "/" + name).c_str());
        result.Delete(query);
    }
}
