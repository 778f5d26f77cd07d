// The in-memory request the scheduled reports run on, and the storing of their rows.
#include "platform/ScheduledReportRun.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "pages/framework/XMLDataClass.h"
#include "platform/Isapi.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"

namespace {

// Runs one scheduled report by serving its live page to a request without a client, and stores
// what the page charted. RunScheduledReport works out the covered dates, RunReportPage serves the
// page as the schedule's owner, and ChartRows cuts the cells out of the XML the page wrote. The
// result record is inserted first, because StoreRows needs its id for the rows. A report that
// could not run is recorded as well, with the fail code and no rows. The statements share one
// CODBCQuery, which is initialized anew before each of them.
constexpr int kResultSuccess = 1;
constexpr int kResultFail = 2;

// A request with no client: variables are absent and whatever the page writes is dropped.
struct CLoopbackRequest {
    EXTENSION_CONTROL_BLOCK ecb{};
    std::string method = "GET", path, query;

    // The block points into this object's own strings, so the object must stay alive and in place
    // while the block is in use. Page "reportinboundmsgs" gets the path "/reportinboundmsgs.orv".
    EXTENSION_CONTROL_BLOCK* Prepare(const std::string& page, const std::string& parameters) {
        path = "/" + page + ".orv";
        query = parameters;
        ecb = EXTENSION_CONTROL_BLOCK{};
        ecb.cbSize = sizeof ecb;
        ecb.ConnID = this;
        ecb.lpszMethod = method.data();
        ecb.lpszPathInfo = path.data();
        ecb.lpszQueryString = query.data();
        ecb.lpszContentType = const_cast<char*>("");
        ecb.GetServerVariable = [](HCONN, const char*, void*, DWORD*) -> BOOL { return FALSE; };
        ecb.WriteClient = [](HCONN, const void*, DWORD*, DWORD) -> BOOL { return TRUE; };
        // Success with a size of 0 tells the reader that the request has no body.
        ecb.ReadClient = [](HCONN, void*, DWORD* size) -> BOOL {
            *size = 0;
            return TRUE;
        };
        ecb.ServerSupportFunction = [](HCONN, DWORD, void*, DWORD*, DWORD*) -> BOOL {
            return TRUE;
        };
        return &ecb;
    }
};

// The live page of a report type, the value of its "type" option and its picker for a report
// object, and which stored columns its value cells go to (label always in Col1).
struct ReportKind {
    int type;
    int object;
    const char* page;
    int kindOption;      // -1: the page has no "type" option
    const char* picker;  // URL name of the target
};

// The object number and the option number do not run in step: type 1 with object 3 selects option
// 4 and the picker "TICKET_CATEGORY". A pair that is not listed makes the run end with the fail
// code.
const ReportKind kKinds[] = {
    {1, 1, "reportinboundmsgs", 0, "TICKETBOX"},       {1, 2, "reportinboundmsgs", 1, "AGENT"},
    {1, 4, "reportinboundmsgs", 2, "ROUTING_RULE"},    {1, 5, "reportinboundmsgs", 3, "MSG_SOURCE"},
    {1, 3, "reportinboundmsgs", 4, "TICKET_CATEGORY"},
};

const ReportKind* FindKind(int type, int object) {
    for (const ReportKind& kind : kKinds)
        if (kind.type == type && kind.object == object) return &kind;
    return nullptr;
}

// Month, day and year in local time without padding: 5 March 2024 gives "3,5,2024".
std::string DateOption(time_t when) {
    tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d,%d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900);
    return text;
}

// Midnight of the run's day and of the day the covered period starts.
void CoveredPeriod(time_t now, int runFreq, time_t& from, time_t& to) {
    tm day{};
    localtime_r(&now, &day);
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    // With -1, mktime itself works out whether summer time applies on that date, so the result is
    // local midnight even when the clocks changed during the day.
    day.tm_isdst = -1;
    to = mktime(&day);
    if (runFreq == 0)
        day.tm_mday -= 1;
    else if (runFreq == 1)
        day.tm_mday -= 7;
    else if (runFreq == 2)
        day.tm_mon -= 1;
    else
        day.tm_year -= 1;
    // The first mktime filled in the flag for the run's day, and the start may lie on the other
    // side of a clock change. mktime also brings days out of range back into the calendar: a
    // weekly run on 3 May gives day -4, which becomes 26 April.
    day.tm_isdst = -1;
    from = mktime(&day);
}

std::string Unescaped(std::string text) {
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    // "&amp;" comes last in the table so that text is unescaped only once: "&amp;lt;" ends as
    // "&lt;", not as '<'. Searching on from at + 1 skips the character just put in, for the same
    // reason.
    for (const auto& e : kEntities)
        for (size_t at = text.find(e.entity); at != std::string::npos;
             at = text.find(e.entity, at + 1))
            text.replace(at, std::strlen(e.entity), 1, e.c);
    return text;
}

// The cells of each chart row of a report page's document.
std::vector<std::vector<std::string>> ChartRows(const std::string& xml) {
    std::vector<std::vector<std::string>> rows;
    // The space in "<Row " keeps longer element names such as "<Rows>" from matching, and also
    // means that a row is only found when its tag has something after the name, such as an
    // attribute.
    for (size_t row = xml.find("<Row "); row != std::string::npos; row = xml.find("<Row ", row)) {
        const size_t end = xml.find("</Row>", row);
        if (end == std::string::npos) break;
        std::vector<std::string> cells;
        // The bound at the row's end keeps the search from taking cells of the following row.
        for (size_t cell = xml.find("<Cell>", row); cell != std::string::npos && cell < end;
             cell = xml.find("<Cell>", cell)) {
            cell += 6;
            const size_t close = xml.find("</Cell>", cell);
            cells.push_back(Unescaped(xml.substr(cell, close - cell)));
        }
        // A row without cells gets one empty cell, because StoreRows reads the first cell without
        // checking.
        cells.resize(cells.size() + (cells.empty() ? 1 : 0));
        rows.push_back(std::move(cells));
        row = end;
    }
    return rows;
}

// Col1 holds 50 characters; a cut never splits one.
std::string Label(const std::string& text) {
    // Each round takes one byte and then the UTF-8 continuation bytes (10xxxxxx) after it, so cut
    // counts bytes while characters counts code points: 60 times "é" is cut at 100 bytes, after 50
    // characters.
    size_t cut = 0, characters = 0;
    while (cut < text.size() && characters < 50) {
        ++cut;
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
        ++characters;
    }
    return text.substr(0, cut);
}

// Runs the report page; its chart rows, or false when the report could not run.
bool RunReportPage(CODBCQuery& q, CListCache& cache, const ScheduledRun_t& run, time_t from,
                   time_t to, std::vector<std::vector<std::string>>& rows) {
    const ReportKind* kind = FindKind(run.reportType, run.reportObject);
    if (!kind) return false;
    // The page runs under a session built here from the owner's id, not under a logged-in agent's;
    // a removed owner ends the run before any page is created.
    CAgentSession owner;
    owner.AgentID = run.ownerId;
    owner.Load(&q);
    if (owner.Removed) return false;

    std::string query;
    // For type 1, object 2 and target 7 the query begins "type=1&AGENT=7&SUMMARY_PERIOD_SEL=".
    if (kind->kindOption >= 0) query = "type=" + std::to_string(kind->kindOption) + "&";
    query += std::string(kind->picker) + "=" + std::to_string(run.targetId) +
             "&SUMMARY_PERIOD_SEL=" + std::to_string(run.sumPeriod) +
             "&MAX_LINES=" + std::to_string(run.maxResults) + "&START_DATE=" + DateOption(from) +
             "&END_DATE=" + DateOption(to);
    // The request is given pointers to this object's block and to owner, so both are declared
    // before it and destroyed after it.
    CLoopbackRequest loopback;
    CISAPIData request(&q, &cache, nullptr);
    request.Init(loopback.Prepare(kind->page, query));
    request.m_agentSession = &owner;
    CPageMap pages;
    pages.Init();
    PageEntry_t entry;
    if (!pages.Find(kind->page, entry) || !entry.factory) return false;
    CXMLDataClass* page = nullptr;
    entry.factory(page, &request);
    // Takes ownership of the factory's raw pointer, so the page is also freed when Serve throws.
    std::unique_ptr<CXMLDataClass> owned(page);
    try {
        // A CError is logged and becomes the fail code, so the caller still records the run; other
        // exception types pass through to the caller.
        owned->Serve(entry);
    } catch (const CError& e) {
        TheDebugLog().Write(
            ("Scheduled report " + std::to_string(run.scheduleId) + " did not run: " + e.what())
                .c_str());
        return false;
    }
    // The chart is read from the request's output document, since the loopback client drops what
    // is sent to it. On the failing paths above, rows stays as the caller passed it.
    rows = ChartRows(request.m_outputDoc.Text());
    return true;
}

void StoreRows(CODBCQuery& q, int32_t resultId, const std::vector<std::vector<std::string>>& rows) {
    for (const auto& cells : rows) {
        const std::string label = Label(cells[0]);
        // Only the first two cells of a row are stored. atoi keeps the leading whole number, so
        // "12.7" is stored as 12, and text without a number or a missing cell as 0.
        const int32_t value = cells.size() > 1 ? std::atoi(cells[1].c_str()) : 0;
        q.Initialize();
        q.BindParam(resultId);
        q.BindParam(label.c_str());
        q.BindParam(value);
        q.Execute("INSERT INTO ReportResultRows (ReportResultID,Col1,Col3) VALUES (?,?,?)");
    }
}

}  // namespace

int RunScheduledReport(CODBCQuery& q, CListCache& cache, const ScheduledRun_t& run, time_t now) {
    time_t from = 0, to = 0;
    CoveredPeriod(now, run.runFreq, from, to);
    std::vector<std::vector<std::string>> rows;
    // rows is still empty when this yields the fail code, so StoreRows then inserts nothing.
    const int code = RunReportPage(q, cache, run, from, to, rows) ? kResultSuccess : kResultFail;

    TIMESTAMP_STRUCT ran{}, start{}, end{};
    TimeToTimeStamp(now, &ran);
    TimeToTimeStamp(from, &start);
    TimeToTimeStamp(to, &end);
    SQLLEN ranLen = sizeof ran, startLen = sizeof start, endLen = sizeof end;
    const int32_t result = code;
    // Parameters are bound in the order of the question marks, here the schedule, the code and the
    // three dates; a new column needs its bind at the matching place.
    q.Initialize();
    q.BindParam(run.scheduleId);
    q.BindParam(result);
    q.BindParam(ran, &ranLen);
    q.BindParam(start, &startLen);
    q.BindParam(end, &endLen);
    q.Execute(
        "INSERT INTO ReportResults (ScheduledReportID,ResultCode,ResultFile,DateRan,DateFrom,"
        "DateTo) VALUES (?,?,'',?,?,?)");
    // The schedule was claimed by this front end alone: its newest result is this one.
    int32_t resultId = 0;
    q.Initialize();
    q.BindCol(resultId);
    q.BindParam(run.scheduleId);
    q.Execute("SELECT MAX(ReportResultID) FROM ReportResults WHERE ScheduledReportID=?");
    q.Fetch();
    StoreRows(q, resultId, rows);

    // Uses the same time and code as the result record, so the schedule's last run agrees with its
    // newest result.
    q.Initialize();
    q.BindParam(ran, &ranLen);
    q.BindParam(result);
    q.BindParam(run.scheduleId);
    q.Execute(
        "UPDATE ReportScheduled SET LastRunTime=?,LastResultCode=? WHERE ScheduledReportID=?");
    return code;
}
