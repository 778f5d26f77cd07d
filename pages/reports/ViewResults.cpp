// The stored-results pages: a schedule's results, one result as report XML or CSV, and delete.
#include "pages/reports/ViewResults.h"

#include <cstdlib>
#include <string>

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/CsvText.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/reports/Reports.h"
#include "pages/reports/ScheduleReport.h"
#include "pages/reports/ViewResults.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

using Result = CViewResults::Result;
using Schedule = CViewResults::Schedule;
using Line = CViewResults::Line;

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
        m_csv.Close();
    } catch (...) {
        m_csv.Discard();
        throw;
    }
    return 0;
}

void CViewResults::RequireScheduleOwner(int scheduleId) {
    if (SessionIsAdmin()) return;
    const std::optional<int32_t> owner = kOwner.One(Db(), scheduleId);
    if (!owner || *owner != SessionAgentID())
        ThrowAccessDenied(kObjectScheduledReports, 0, kAccessView);
}

// CSV download ------------------------------------------------------------------------------------

void CViewResults::CreateTempFile(PageEntry_t& entry) {
    m_csv.Create(entry);
    m_csvMode = true;
}

void CViewResults::WriteFile(const std::string& text) {
    m_csv.Write(text);
}

// List --------------------------------------------------------------------------------------------

void CViewResults::ListResults() {
    int scheduleId = 0;
    m_request->GetURLInt("ID", scheduleId, false);
    if (scheduleId < 1) ORV_THROW(kErrInvalid, "Invalid Report ID!", 1, "");
    RequireScheduleOwner(scheduleId);
    CXMLDocument& doc = PageDoc();
    CXMLScope list(doc, "ReportResults");
    list.Attr("SRID", scheduleId);
    for (const ListedResult& r : kResultsOf.All(Db(), scheduleId))
        CXMLChild(doc, "Result")
            .Attr("ID", r.id)
            .Attr("ResultCode", ResultName(r.code))
            .Attr("DateRan", ReportDateOrUnknown(r.ran))
            .Attr("DateFrom", ReportDateOrUnknown(r.from))
            .Attr("DateTo", ReportDateOrUnknown(r.to))
            .Attr("ResultFile", r.file);
}

// One result
// ---------------------------------------------------------------------------------------

void CViewResults::ShowDetails(PageEntry_t& entry) {
    int resultId = 0;
    m_request->GetURLInt("ID", resultId, false);
    if (resultId == 0) m_request->GetXMLFormInt("ID", resultId, false);
    if (resultId < 1) ORV_THROW(kErrInvalid, "Invalid Report ID!", 1, "");
    m_resultId = resultId;
    // A missing result reads as one of zeros, its dates too (not as unknown ones).
    m_result =
        kResult.One(Db(), resultId)
            .value_or(Result{0, 0, "", TIMESTAMP_STRUCT{}, TIMESTAMP_STRUCT{}, TIMESTAMP_STRUCT{}});
    m_schedule = kSchedule.One(Db(), m_result.scheduleId).value_or(Schedule{});
    // A result without its schedule has no owner: only an administrator sees it.
    if (!SessionIsAdmin() && m_schedule.ownerId != SessionAgentID())
        ThrowAccessDenied(kObjectScheduledReports, 0, kAccessView);
    const Kind kind = kKind.One(Db(), m_schedule.reportId).value_or(Kind{});
    m_reportType = kind.type;
    m_reportObject = kind.object;

    CORVString title;
    title.Format("%s :: %s", m_schedule.description.c_str(),
                 ScheduleDateText(m_result.ran).c_str());
    entry.title = title.c_str();

    m_rows = kLines.All(Db(), resultId);
    WriteHeader();
    WriteRows();
}

void CViewResults::WriteHeader() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("RRID", std::to_string(m_resultId), false, true);
    const int type = m_reportType;
    const int object = m_reportObject;
    const int target = m_schedule.targetId;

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
    const std::string range = " [" + ScheduleDateText(m_result.from, false) + " - " +
                              ScheduleDateText(m_result.to, false) + "]";
    static const char* const kPeriods[] = {"Hour", "Day", "Week", "Month", "Year"};
    const int period = m_schedule.sumPeriod;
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
    // The column headings, the help path where it follows them and the empty Results; the
    // download gets csvHead instead.
    auto heads = [&](const std::vector<std::string>& headings, const char* helpPath,
                     const std::string& csvHead) {
        for (const std::string& heading : headings) element("Column", heading);
        if (helpPath) element("HelpPath", helpPath);
        element("Results", "");
        WriteFile(csvHead);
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
            heads({"Date", "Number of Messages"}, nullptr, "Date, Number of Messages\r\n");
            break;
        }
        case 3:
            if (object < 1 || object > 3) return;
            element("Title", "Open Ticket Age");
            sub(targetText(object));
            heads({"Ticket Age", "Number of Tickets"}, nullptr,
                  "Ticket Age, Number of Tickets\r\n");
            break;
        case 4: {
            if (object < 1 || object > 3) return;
            element("Title", std::string("Ticket Distribution by ") + kKinds[object]);
            std::string state;
            if (!GetTicketStateName(m_schedule.ticketStateId, state)) state = "All";
            sub(state + " Tickets");
            const std::vector<std::string> headings = {kKinds[object], "Tickets", "Percentage"};
            heads(headings, "Reporting/Ticket_Distribution.htm", CReport::CsvLine(headings));
            break;
        }
        case 5: {
            std::vector<std::string> headings;
            if (object == 7) {
                element("Title", "Standard Response Usage");
                std::string cat = "All Categories";
                if (target != -1) {
                    cat.clear();
                    GetStdResponseCategoryName(target, cat);
                }
                sub(cat + range);
                headings = {"Standard Response", "Times Used", "Percentage"};
                if (target == -1) headings.push_back("Category");
            } else {
                element("Title", object == 8 ? "Standard Response Distribution by Category"
                                             : "Standard Response Distribution by Author");
                headings = {object == 8 ? "Category" : "Author", "Responses", "Percentage"};
            }
            heads(headings, "Reporting/std_distribution.htm", CReport::CsvLine(headings));
            break;
        }
        case 6:
        case 7: {
            if (object < 1 || object > 3) return;
            const bool resp = type == 6;
            element("Title", resp ? "Average Response Time (Hours)"
                                  : "Average Time to Resolve Ticket (Hours)");
            sub(targetText(object) + range);
            element("HelpPath",
                    resp ? "Reporting/Avg_Response_Time.htm" : "Reporting/Avg_Time_to_Resolve.htm");
            heads({"Date", resp ? "Response Time (Hours)" : "Time to Resolve (Hours)"}, nullptr,
                  resp ? "Date, Response Time (Hours)\r\n" : "Date, Time to Resolve (Hours)\r\n");
            break;
        }
        case 8: {
            const bool hour = object == 10;
            const char* title = hour ? "Busiest Hour of the Day" : "Busiest Day of the Week";
            element("Title", title);
            sub(targetText(1) + range);
            element("HelpPath", "Reporting/Busiest_Time.htm");
            const std::vector<std::string> headings = {hour ? "Hour" : "Day", "Messages Received",
                                                       "Percentage"};
            heads(headings, nullptr, std::string(title) + "\r\n" + CReport::CsvLine(headings));
            break;
        }
        case 10: {
            element("Title", "Ticket Activity by TicketBox");
            const std::string escaped = sub((object == 1 ? targetText(1) : subTitle) + range);
            element("HelpPath", "Reporting/Ticket_Activity.htm");
            const std::vector<std::string> headings = {
                "TicketBox", "New",     "Moved To",   "Opened",    "Restored", "Total In",
                "Closed",    "Deleted", "Moved From", "Total Out", "Total"};
            heads(headings, nullptr,
                  "Ticket Activity by TicketBox\r\n\"" + escaped + "\"\r\n\r\n" +
                      CReport::CsvLine(headings));
            break;
        }
        default:
            break;
    }
}

void CViewResults::WriteRows() {
    const int type = m_reportType;
    const int object = m_reportObject;
    if (type < 1 || type > 10 || type == 9) return;
    int i = 0;
    for (const Line& row : m_rows) {
        const std::string& label = row.col1;
        const std::string& col2 = row.col2;
        std::vector<std::string> cells;
        if (type == 6 || type == 7) {
            FormatString(cells.emplace_back(), "%.2f", std::strtod(col2.c_str(), nullptr));
        } else if (type == 10) {
            for (int v : {row.col3, row.col5, row.col6, row.col7, row.col8, row.col9, row.col10,
                          row.col11, row.col12, row.col13})
                cells.push_back(std::to_string(v));
        } else {
            cells.push_back(std::to_string(row.col3));
            if (type == 4 || type == 8) cells.push_back(col2);
            // The engine stores a response row's percentage as a number in Col4.
            if (type == 5) cells.push_back(std::to_string(row.col4));
        }
        if (!m_csvMode) {
            AddChartRow(PageDoc(), i, label, cells, false);
        } else {
            // Any label may hold a quote (a ticket box's name does), so every one is escaped.
            std::string line = CsvCell(label);
            for (const std::string& c : cells) line += ",\"" + c + "\"";
            if (type == 5 && object == 7 && m_schedule.targetId == -1) line += ",\"\"";
            WriteFile(line + "\r\n");
        }
        ++i;
    }
}

// Delete ------------------------------------------------------------------------------------------

void CViewResults::DeleteResults() {
    const std::string folder = ReportFolder();
    for (const int id : kDeleteForm.Read(*m_request).ids) {
        if (id < 1) ORV_THROW(kErrInvalid, "Invalid Result ID!", 1, "");
        const std::optional<Result> result = kResult.One(Db(), id);
        if (!result) continue;
        RequireScheduleOwner(result->scheduleId);
        DeleteResultRowsAndFile(Db(), folder, id);
        kDeleteResult.Run(Db(), id);
    }
}
