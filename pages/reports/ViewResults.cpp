// The stored-results pages: a schedule's results, one result as report XML or CSV, and delete.
#include "pages/reports/ViewResults.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/CsvText.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/reports/Reports.h"
#include "pages/reports/ScheduleReport.h"
#include "pages/reports/ViewResults.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

namespace {

using Result = CViewResults::Result;
using Schedule = CViewResults::Schedule;
using Line = CViewResults::Line;

// What follows a stored result's title: the target with the date range, the target alone, the
// ticket state, the response category with the range, the ticket box with the range, the
// activity report's box (or its unknown object) with the range, or nothing.
enum class SubTitle { kTargetRange, kTarget, kState, kCategoryRange, kBoxRange, kActivity, kNone };
// The head of the download: the headings as they read (a line of its own), as a CSV line, the title
// and then the headings, or the activity report's title, sub-title and headings.
enum class CsvHead { kLine, kHeadings, kTitleHeadings, kActivity };
// The value cells of a stored line: its count (Col3) alone, followed by Col2, or by Col4 (the
// percentage the engine stores as a number); Col2 as hours; the ten activity counts.
enum class Cells { kCount, kCountCol2, kCountCol4, kHours, kActivity };

// The kinds of stored results: a report type, the objects it covers (1 to 5 name the object kinds
// of kObjectKinds; 0, 0 any object), and how its page and download read. A result of a type
// whose object no kind covers shows its rows alone.
struct ResultKind {
    int type;
    // Both ends are inclusive. A first object of 0 makes KindOf accept whatever object the report
    // has.
    int firstObject, lastObject;
    const char* title;
    bool byObject;  // the object kind's name follows the title
    // Tells WriteHeader to write the SumPeriod element with the schedule's period name.
    bool sumPeriod;
    SubTitle subTitle;
    // Null where the page gets no HelpPath element.
    const char* helpPath;
    // Places HelpPath after the Column elements instead of before them.
    bool helpAfterColumns;
    // WriteHeader splits this at ", ", so a single heading must not contain that pair of
    // characters.
    const char* headings;  // separated by ", "; "*" stands for the object kind's name
    CsvHead csvHead;
    Cells cells;
};
// Indexed by the report's object number. Rows of kResultKinds that use the kind's name, by
// byObject or "*", must keep their object range within 1 to 5 to stay inside this array.
const char* const kObjectKinds[] = {
    "", "TicketBox", "Agent", "Ticket Category", "Routing Rule", "Message Source"};
// Runs parallel to kObjectKinds; both are read with the same index in TargetText.
const char* const kAllObjects[] = {"",
                                   "All TicketBoxes",
                                   "All Agents",
                                   "All Ticket Categories",
                                   "All Routing Rules",
                                   "All Message Sources"};
// Order matters, since KindOf takes the first match: within a type, the row for any object (0, 0)
// must come after the rows with a range. Rows of one type must also share their cells value,
// because WriteRows looks the kind up by type alone.
const ResultKind kResultKinds[] = {
    {1, 1, 5, "Inbound Messages by ", true, true, SubTitle::kTargetRange,
     "Reporting/Inbound_Message.htm", false, "Date, Number of Messages", CsvHead::kLine,
     Cells::kCount},
    {2, 1, 3, "Outbound Messages by ", true, true, SubTitle::kTargetRange,
     "Reporting/Outbound_Message.htm", false, "Date, Number of Messages", CsvHead::kLine,
     Cells::kCount},
    {3, 1, 3, "Open Ticket Age", false, false, SubTitle::kTarget, nullptr, false,
     "Ticket Age, Number of Tickets", CsvHead::kLine, Cells::kCount},
    {4, 1, 3, "Ticket Distribution by ", true, false, SubTitle::kState,
     "Reporting/Ticket_Distribution.htm", true, "*, Tickets, Percentage", CsvHead::kHeadings,
     Cells::kCountCol2},
    {5, 7, 7, "Standard Response Usage", false, false, SubTitle::kCategoryRange,
     "Reporting/std_distribution.htm", true, "Standard Response, Times Used, Percentage",
     CsvHead::kHeadings, Cells::kCountCol4},
    {5, 8, 8, "Standard Response Distribution by Category", false, false, SubTitle::kNone,
     "Reporting/std_distribution.htm", true, "Category, Responses, Percentage", CsvHead::kHeadings,
     Cells::kCountCol4},
    {5, 0, 0, "Standard Response Distribution by Author", false, false, SubTitle::kNone,
     "Reporting/std_distribution.htm", true, "Author, Responses, Percentage", CsvHead::kHeadings,
     Cells::kCountCol4},
    {6, 1, 3, "Average Response Time (Hours)", false, false, SubTitle::kTargetRange,
     "Reporting/Avg_Response_Time.htm", false, "Date, Response Time (Hours)", CsvHead::kLine,
     Cells::kHours},
    {7, 1, 3, "Average Time to Resolve Ticket (Hours)", false, false, SubTitle::kTargetRange,
     "Reporting/Avg_Time_to_Resolve.htm", false, "Date, Time to Resolve (Hours)", CsvHead::kLine,
     Cells::kHours},
    {8, 10, 10, "Busiest Hour of the Day", false, false, SubTitle::kBoxRange,
     "Reporting/Busiest_Time.htm", false, "Hour, Messages Received, Percentage",
     CsvHead::kTitleHeadings, Cells::kCountCol2},
    {8, 0, 0, "Busiest Day of the Week", false, false, SubTitle::kBoxRange,
     "Reporting/Busiest_Time.htm", false, "Day, Messages Received, Percentage",
     CsvHead::kTitleHeadings, Cells::kCountCol2},
    {10, 0, 0, "Ticket Activity by TicketBox", false, false, SubTitle::kActivity,
     "Reporting/Ticket_Activity.htm", false,
     "TicketBox, New, Moved To, Opened, Restored, Total In, Closed, Deleted, Moved From, Total "
     "Out, Total",
     CsvHead::kActivity, Cells::kActivity},
};

// The kind of a type and object; with any object, the first kind of the type.
const ResultKind* KindOf(int type, std::optional<int> object) {
    // Type 5 with object 8 passes over the row for 7 and takes the one for 8; with object 3 it
    // falls through to the 0, 0 row. Type 2 with object 4 matches nothing, as that type covers 1
    // to 3 only.
    for (const ResultKind& kind : kResultKinds)
        if (kind.type == type && (!object || kind.firstObject == 0 ||
                                  (*object >= kind.firstObject && *object <= kind.lastObject)))
            return &kind;
    return nullptr;
}

// The target of a result as its sub-title names it: "All ..." or the kind and the object's name.
std::string TargetText(CViewResults& page, int objectKind) {
    const int target = page.m_schedule.targetId;
    // A target of -1 stands for all objects of the kind and needs no name lookup.
    if (target == -1) return kAllObjects[objectKind];
    std::string name;
    bool found = false;
    switch (objectKind) {
        case 1:
            found = page.GetTicketBoxName(target, name);
            break;
        case 2:
            // Agent 0 is shown as the routing engine without a lookup: the comma expression sets
            // the name and yields true.
            found = target == 0 ? (name = "Routing Engine", true) : page.GetAgentName(target, name);
            break;
        case 3:
            found = page.GetTicketCategoryName(target, name) || !name.empty();
            // A category counts as found also when the lookup returns false but has filled in a
            // name.
            break;
        case 4:
            found = page.GetRoutingRuleName(target, name);
            break;
        case 5:
            found = page.GetMessageSourceName(target, name);
            break;
    }
    // When the object is not found the kind still shows, with nothing after the dash, as in "Agent
    // - ".
    return std::string(kObjectKinds[objectKind]) + " - " + (found ? name : "");
}

std::string SubTitleText(CViewResults& page, const ResultKind& kind) {
    const int object = page.m_reportObject;
    const std::optional<TIMESTAMP_STRUCT>& from = page.m_result.from;
    const std::optional<TIMESTAMP_STRUCT>& to = page.m_result.to;
    // SubTitleRange needs both dates. If either is missing, each side is written by
    // ScheduleDateText, which takes an optional date.
    const std::string range = from && to ? SubTitleRange(*from, *to)
                                         : " [" + ScheduleDateText(from, false) + " - " +
                                               ScheduleDateText(to, false) + "]";
    switch (kind.subTitle) {
        case SubTitle::kTargetRange:
            return TargetText(page, object) + range;
        case SubTitle::kTarget:
            return TargetText(page, object);
        case SubTitle::kState: {
            std::string state;
            // A state without a name reads as "All", giving "All Tickets".
            if (!page.GetTicketStateName(page.m_schedule.ticketStateId, state)) state = "All";
            return state + " Tickets";
        }
        case SubTitle::kCategoryRange: {
            std::string category = "All Categories";
            if (page.m_schedule.targetId != -1) {
                // The default text is cleared first so that a failed lookup does not label one
                // category as all of them.
                category.clear();
                page.GetStdResponseCategoryName(page.m_schedule.targetId, category);
            }
            return category + range;
        }
        case SubTitle::kBoxRange:
            // The kind is fixed to 1, the ticket box, because the report's own object may be 10
            // here, which is no index into the name arrays.
            return TargetText(page, 1) + range;
        case SubTitle::kActivity:
            // Only object 1 has its target looked up. Object 2 gives "Unknown Agent" before the
            // range, and an object outside 1 to 5 leaves the range alone.
            if (object == 1) return TargetText(page, 1) + range;
            return (object >= 2 && object <= 5 ? std::string("Unknown ") + kObjectKinds[object]
                                               : std::string()) +
                   range;
        case SubTitle::kNone:
            break;
    }
    return "";
}

}  // namespace

int CViewResults::Run(PageEntry_t& entry) {
    // View access is the floor for every path through this page; ownership of the schedule is
    // checked later, once the id is known.
    RequireAccess(kObjectScheduledReports, 0, kAccessView);
    static const CActionMap<CViewResults, PageEntry_t&> kActions{
        {"download", &CViewResults::CreateTempFile}};
    try {
        // The download action must run before the page is chosen: it opens the file and sets
        // m_csvMode, which WriteHeader and WriteRows then read.
        kActions.Dispatch(*this, kDownloadField.Read(*m_request).action, entry);
        // An XML request means delete here, whatever the page variant, and needs the change right
        // on top of view.
        if (m_request->IsXMLRequest()) {
            RequireAccess(kObjectScheduledReports, 0, kAccessChange);
            DeleteResults();
        } else if (entry.variant.As<variants::ViewResults>() == variants::ViewResults::List) {
            ListResults();
        } else if (entry.variant.As<variants::ViewResults>() == variants::ViewResults::Details) {
            ShowDetails(entry);
        }
        // The file is closed only after the last row is written. An exception on the way discards
        // it instead and goes on to the caller, so no half-written download is kept.
        m_csv.Close();
    } catch (...) {
        m_csv.Discard();
        throw;
    }
    return 0;
}

void CViewResults::RequireScheduleOwner(int scheduleId) {
    // Administrators pass before the owner is queried.
    if (SessionIsAdmin()) return;
    const std::optional<int32_t> owner = kOwner.One(Db(), scheduleId);
    // A schedule that does not exist is refused in the same way as one owned by another agent.
    if (!owner || *owner != SessionAgentID())
        ThrowAccessDenied(kObjectScheduledReports, 0, kAccessView);
}

// CSV download ------------------------------------------------------------------------------------

void CViewResults::CreateTempFile(PageEntry_t& entry) {
    m_csv.Create(entry);
    // Set only after Create has returned. From here on WriteHeader leaves out its page elements,
    // apart from RRID, and WriteRows writes lines instead of chart rows.
    m_csvMode = true;
}

void CViewResults::WriteFile(const std::string& text) {
    // WriteHeader calls this in either mode, WriteRows in CSV mode only.
    m_csv.Write(text);
}

// List --------------------------------------------------------------------------------------------

void CViewResults::ListResults() {
    const int scheduleId = kUrlIdField.Read(*m_request).id;
    if (scheduleId < 1) ORV_THROW(kErrInvalid, "Invalid Report ID!", 1, "");
    // Ownership is checked before anything is added to the page, so a refused agent gets no part
    // of the list.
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
    // The id in the URL goes first and the XML field is read only when that is 0. A negative URL
    // id is not replaced and ends in the error below.
    int resultId = kUrlIdField.Read(*m_request).id;
    if (resultId == 0) resultId = kXmlIdField.Read(*m_request).id;
    if (resultId < 1) ORV_THROW(kErrInvalid, "Invalid Report ID!", 1, "");
    // LoadResult also checks the owner, so the title and rows below are reached only by an agent
    // who may see them.
    LoadResult(resultId);

    CORVString title;
    title.Format("%s :: %s", m_schedule.description.c_str(),
                 ScheduleDateText(m_result.ran).c_str());
    entry.title = title.c_str();

    WriteHeader();
    WriteRows();
}

void CViewResults::LoadResult(int resultId) {
    m_resultId = resultId;
    // A missing result reads as one of zeros, its dates too (not as unknown ones).
    m_result =
        kResult.One(Db(), resultId)
            .value_or(Result{0, 0, "", TIMESTAMP_STRUCT{}, TIMESTAMP_STRUCT{}, TIMESTAMP_STRUCT{}});
    // The lookups form a chain: the result names its schedule, the schedule names its report, and
    // the report gives the type and object that choose the layout.
    m_schedule = kSchedule.One(Db(), m_result.scheduleId).value_or(Schedule{});
    // A result without its schedule has no owner: only an administrator sees it.
    if (!SessionIsAdmin() && m_schedule.ownerId != SessionAgentID())
        ThrowAccessDenied(kObjectScheduledReports, 0, kAccessView);
    const Kind kind = kKind.One(Db(), m_schedule.reportId).value_or(Kind{});
    m_reportType = kind.type;
    m_reportObject = kind.object;
    // The stored lines are read last, after the owner check, so a refused request does not load
    // them.
    m_rows = kLines.All(Db(), resultId);
}

// Takes the same steps as a download, but into a given folder, and returns the bare file name.
// Since it goes through LoadResult, the owner check applies here too.
std::string CViewResults::SaveCsvIn(const std::string& folder, int resultId) {
    try {
        LoadResult(resultId);
        // Schedule 12 and result 345 give the prefix "Report12_345_".
        const std::string prefix =
            "Report" + std::to_string(m_result.scheduleId) + "_" + std::to_string(resultId) + "_";
        if (!m_csv.CreateIn(folder, prefix, ".csv"))
            ORV_THROW(kErrSystem,
                      ("Cannot create a file in " + folder + ": " + std::strerror(errno)).c_str(),
                      1, "");
        m_csvMode = true;
        WriteHeader();
        WriteRows();
        // Closed before the name is returned, so the caller does not get a file that is still
        // being written.
        m_csv.Close();
    } catch (...) {
        m_csv.Discard();
        throw;
    }
    const std::string& path = m_csv.Path();
    // Keeps what follows the last slash. Without a slash rfind gives npos, and adding 1 wraps it
    // to 0, so the whole path is returned.
    return path.substr(path.rfind('/') + 1);
}

void CViewResults::WriteHeader() {
    CXMLDocument& doc = PageDoc();
    // Written in both modes, and before the kind is looked up, so the page carries the result's id
    // even when no kind matches.
    doc.AddElement("RRID", std::to_string(m_resultId), false, true);
    const ResultKind* kind = KindOf(m_reportType, m_reportObject);
    if (!kind) return;
    // Page elements go through this helper so that CSV mode skips them while the values, such as
    // the sub-title, are still worked out for the file.
    auto element = [&](const char* name, const std::string& text) {
        if (!m_csvMode) doc.AddElement(name, text, false, true);
    };

    const std::string title =
        std::string(kind->title) + (kind->byObject ? kObjectKinds[m_reportObject] : "");
    element("Title", title);
    if (kind->sumPeriod) {
        static const char* const kPeriods[] = {"Hour", "Day", "Week", "Month", "Year"};
        const int period = m_schedule.sumPeriod;
        // Period 2 gives "Week"; a stored value outside 0 to 4 gives an empty element instead of
        // reading past the array.
        element("SumPeriod", period >= 0 && period <= 4 ? kPeriods[period] : "");
    }
    // Declared outside the branch because the activity report's CSV head uses the text again
    // below.
    std::string subTitle;
    if (kind->subTitle != SubTitle::kNone) {
        subTitle = SubTitleText(*this, *kind);
        element("SubTitle", subTitle);
    }
    if (kind->helpPath && !kind->helpAfterColumns) element("HelpPath", kind->helpPath);
    std::vector<std::string> headings;
    const std::string listed = kind->headings;
    // For "Date, Number of Messages" the first pass finds the separator at 4, takes "Date" and
    // moves on to 6. The second finds none, takes the rest and sets at to npos, which ends the
    // loop.
    for (size_t at = 0; at != std::string::npos;) {
        const size_t end = listed.find(", ", at);
        const std::string heading = listed.substr(at, end - at);
        // For a ticket distribution by agent, object 2, the "*" becomes "Agent".
        headings.push_back(heading == "*" ? kObjectKinds[m_reportObject] : heading);
        at = end == std::string::npos ? end : end + 2;
    }
    // All categories' usage names each response's category too.
    if (kind->subTitle == SubTitle::kCategoryRange && m_schedule.targetId == -1)
        headings.push_back("Category");
    // Runs after the extra category heading is added, so page and CSV get the same headings.
    for (const std::string& heading : headings) element("Column", heading);
    if (kind->helpPath && kind->helpAfterColumns) element("HelpPath", kind->helpPath);
    element("Results", "");
    switch (kind->csvHead) {
        case CsvHead::kLine:
            // This head is the unsplit text, unquoted and with the space after each comma; the
            // other heads go through CsvLine.
            WriteFile(listed + "\r\n");
            break;
        case CsvHead::kHeadings:
            WriteFile(CReport::CsvLine(headings));
            break;
        case CsvHead::kTitleHeadings:
            WriteFile(title + "\r\n" + CReport::CsvLine(headings));
            break;
        case CsvHead::kActivity:
            // The title stands bare, the sub-title in quotes, and an empty line parts them from
            // the headings.
            WriteFile(title + "\r\n\"" + subTitle + "\"\r\n\r\n" + CReport::CsvLine(headings));
            break;
    }
}

void CViewResults::WriteRows() {
    // Looked up without the object, so the rows still show when WriteHeader found no kind for the
    // type and object together. Only the cells value may be used from this kind, as its other
    // fields can belong to another object.
    const ResultKind* kind = KindOf(m_reportType, std::nullopt);
    if (!kind) return;
    int i = 0;
    for (const Line& row : m_rows) {
        std::vector<std::string> cells;
        if (kind->cells == Cells::kHours) {
            // The hours are stored as text: "3.14159" comes out as 3.14, and text that is no
            // number as 0.00.
            FormatString(cells.emplace_back(), "%.2f", std::strtod(row.col2.c_str(), nullptr));
        } else if (kind->cells == Cells::kActivity) {
            // The order follows the ten headings after "TicketBox", from col3 under New to col13
            // under Total. col4 is left out, so the columns do not run on without a gap.
            for (int v : {row.col3, row.col5, row.col6, row.col7, row.col8, row.col9, row.col10,
                          row.col11, row.col12, row.col13})
                cells.push_back(std::to_string(v));
        } else {
            cells.push_back(std::to_string(row.col3));
            // The second column is passed on as the stored text, without converting it.
            if (kind->cells == Cells::kCountCol2) cells.push_back(row.col2);
            if (kind->cells == Cells::kCountCol4) cells.push_back(std::to_string(row.col4));
        }
        if (!m_csvMode) {
            // The chart row gets its position, counted from 0, besides its label and cells.
            AddChartRow(PageDoc(), i, row.col1, cells, false);
        } else {
            // Any label may hold a quote (a ticket box's name does), so every one is escaped.
            std::string line = CsvCell(row.col1);
            // The cells are quoted though most are numbers: a count of 12 and a percentage of 40
            // add ,"12","40" after the label.
            for (const std::string& c : cells) line += ",\"" + c + "\"";
            // The usage of all categories leaves the category column empty.
            if (m_reportType == 5 && m_reportObject == 7 && m_schedule.targetId == -1)
                line += ",\"\"";
            WriteFile(line + "\r\n");
        }
        ++i;
    }
}

// Delete ------------------------------------------------------------------------------------------

void CViewResults::DeleteResults() {
    const std::string folder = ReportFolder();
    // Each id is checked and deleted in turn, so an invalid id or a refusal stops the loop there,
    // after the ids before it have been handled.
    for (const int id : kDeleteForm.Read(*m_request).ids) {
        if (id < 1) ORV_THROW(kErrInvalid, "Invalid Result ID!", 1, "");
        const std::optional<Result> result = kResult.One(Db(), id);
        // A result that is already gone is passed over without an error, which also covers an id
        // listed twice.
        if (!result) continue;
        // The owner is found through the result's schedule. If that schedule is gone, only an
        // administrator gets past this line.
        RequireScheduleOwner(result->scheduleId);
        // The lines and the file go before the result's own row. If this throws, the row remains,
        // so the result can still be found and deleted again.
        DeleteResultRowsAndFile(Db(), folder, id);
        kDeleteResult.Execute(Db(), id);
    }
}
