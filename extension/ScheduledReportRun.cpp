// The in-memory request the scheduled reports run on, the storing of their rows, and the file,
// alert and mail that follow a run.
#include "extension/ScheduledReportRun.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "extension/PageClasses.h"
#include "extension/ScheduledReportRun.sql.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/HtmlSanitizer.h"
#include "foundation/Utf8.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/reports/ReportResults.h"
#include "pages/reports/ViewResults.h"
#include "platform/AlertDelivery.h"
#include "platform/Isapi.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"

namespace {

constexpr int kResultSuccess = 1;
constexpr int kResultFail = 2;
constexpr int kAlertReportResult = 11;

// A request with no client: variables are absent and whatever the page writes is dropped.
struct CLoopbackRequest {
    EXTENSION_CONTROL_BLOCK ecb{};
    std::string method = "GET", path, query;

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

// A request of the schedule's owner on the loopback: the pages it serves see him logged in.
class COwnerRequest {
public:
    COwnerRequest(CODBCQuery& q, CListCache& cache, int32_t ownerId, const std::string& page,
                  const std::string& parameters)
        : m_request(q.GetConnection(), &cache, nullptr) {
        m_owner.AgentID = ownerId;
        m_owner.Load(*q.GetConnection());
        m_request.Init(m_loopback.Prepare(page, parameters));
        m_request.m_agentSession = &m_owner;
    }
    bool OwnerRemoved() const { return m_owner.Removed; }
    CISAPIData& Request() { return m_request; }

private:
    CLoopbackRequest m_loopback;
    CAgentSession m_owner;
    CISAPIData m_request;
};

// Where a report page's chart cells go in the stored row (the label always to Col1), as the
// results page reads them back.
enum class Layout {
    kCount,       // count to Col3
    kCountShare,  // count to Col3, percentage text to Col2
    kAverage,     // average text to Col2
    kUsage,       // count to Col3, percentage to Col4
    kActivity,    // ten counts to Col3 and Col5 to Col13
};

// The live page of a report type and object (-1 any), the options that choose its kind, the URL
// name its target goes by (none: the page has no target) and the options the two switches of
// the schedule turn on.
struct ReportKind {
    int type;
    int object;
    const char* page;
    const char* kindOptions;
    const char* target;
    const char* flag1;
    const char* flag2;
    Layout layout;
};

const ReportKind kKinds[] = {
    {1, 1, "reportinboundmsgs", "type=0", "TICKETBOX", "", "", Layout::kCount},
    {1, 2, "reportinboundmsgs", "type=1", "AGENT", "", "", Layout::kCount},
    {1, 4, "reportinboundmsgs", "type=2", "ROUTING_RULE", "", "", Layout::kCount},
    {1, 5, "reportinboundmsgs", "type=3", "MSG_SOURCE", "", "", Layout::kCount},
    {1, 3, "reportinboundmsgs", "type=4", "TICKET_CATEGORY", "", "", Layout::kCount},
    {2, 1, "reportoutboundmsgs", "type=ticketbox", "TICKETBOX", "INCLUDE_AUTO", "", Layout::kCount},
    {2, 2, "reportoutboundmsgs", "type=agent", "AGENT", "INCLUDE_AUTO", "", Layout::kCount},
    {2, 3, "reportoutboundmsgs", "type=ticketcategory", "TICKET_CATEGORY", "INCLUDE_AUTO", "",
     Layout::kCount},
    {3, 1, "reportopenticketage", "type=ticketbox", "TICKETBOX", "", "", Layout::kCount},
    {3, 2, "reportopenticketage", "type=agent", "AGENT", "", "", Layout::kCount},
    {3, 3, "reportopenticketage", "type=ticketcategory", "TICKET_CATEGORY", "", "", Layout::kCount},
    {4, 1, "reportticketdist", "type=ticketbox", "", "include_zero", "", Layout::kCountShare},
    {4, 2, "reportticketdist", "type=agent", "", "include_zero", "", Layout::kCountShare},
    {4, 3, "reportticketdist", "type=ticketcategory", "", "include_zero", "include_notassigned",
     Layout::kCountShare},
    {5, 7, "reportstdusage", "", "STDCAT", "", "", Layout::kUsage},
    {5, 8, "reportstdresp", "type=category&graph_type=1", "", "include_zero", "uncategorized",
     Layout::kUsage},
    {5, 9, "reportstdresp", "type=author&graph_type=1", "", "include_zero", "", Layout::kUsage},
    {6, 1, "reportresptime", "type=ticketbox", "TICKETBOX", "INCLUDE_AUTO", "", Layout::kAverage},
    {6, 2, "reportresptime", "type=agent", "AGENT", "INCLUDE_AUTO", "", Layout::kAverage},
    {6, 3, "reportresptime", "type=ticketcategory", "TICKET_CATEGORY", "INCLUDE_AUTO", "",
     Layout::kAverage},
    {7, 1, "reportresolvetime", "type=ticketbox", "TICKETBOX", "INCLUDE_AUTO", "",
     Layout::kAverage},
    {7, 2, "reportresolvetime", "type=agent", "AGENT", "INCLUDE_AUTO", "", Layout::kAverage},
    {7, 3, "reportresolvetime", "type=ticketcategory", "TICKET_CATEGORY", "INCLUDE_AUTO", "",
     Layout::kAverage},
    {8, 10, "reportbusy", "type=hour", "TICKETBOX", "", "", Layout::kCountShare},
    {8, -1, "reportbusy", "type=day", "TICKETBOX", "", "", Layout::kCountShare},
    {10, -1, "reportticketdisp", "", "TICKETBOX", "", "", Layout::kActivity},
};

const ReportKind* FindKind(int type, int object) {
    for (const ReportKind& kind : kKinds)
        if (kind.type == type && (kind.object == object || kind.object == -1)) return &kind;
    return nullptr;
}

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
    day.tm_isdst = -1;
    from = mktime(&day);
}

std::string Unescaped(std::string text) {
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    for (const auto& e : kEntities)
        for (size_t at = text.find(e.entity); at != std::string::npos;
             at = text.find(e.entity, at + 1))
            text.replace(at, std::strlen(e.entity), 1, e.c);
    return text;
}

// The cells of each chart row of a report page's document.
std::vector<std::vector<std::string>> ChartRows(const std::string& xml) {
    std::vector<std::vector<std::string>> rows;
    for (size_t row = xml.find("<Row "); row != std::string::npos; row = xml.find("<Row ", row)) {
        const size_t end = xml.find("</Row>", row);
        if (end == std::string::npos) break;
        std::vector<std::string> cells;
        for (size_t cell = xml.find("<Cell>", row); cell != std::string::npos && cell < end;
             cell = xml.find("<Cell>", cell)) {
            cell += 6;
            const size_t close = xml.find("</Cell>", cell);
            cells.push_back(Unescaped(xml.substr(cell, close - cell)));
        }
        cells.resize(cells.size() + (cells.empty() ? 1 : 0));
        rows.push_back(std::move(cells));
        row = end;
    }
    return rows;
}

// Col1 holds 50 characters.
std::string Label(const std::string& text) {
    return Utf8FirstCharacters(text, 50);
}

void Log(const ScheduledRun_t& run, const std::string& text) {
    TheDebugLog().Write(
        ("Scheduled report " + std::to_string(run.scheduleId) + " " + text).c_str());
}

// Runs the report page; its chart rows, or false when the report could not run.
bool RunReportPage(CODBCQuery& q, CListCache& cache, const ScheduledRun_t& run, time_t from,
                   time_t to, std::vector<std::vector<std::string>>& rows) {
    const ReportKind* kind = FindKind(run.reportType, run.reportObject);
    if (!kind) return false;
    std::string query =
        std::string(kind->kindOptions) + "&SUMMARY_PERIOD_SEL=" + std::to_string(run.sumPeriod) +
        "&MAX_LINES=" + std::to_string(run.maxResults) + "&START_DATE=" + DateOption(from) +
        "&END_DATE=" + DateOption(to) + "&ticket_state=" + std::to_string(run.ticketStateId);
    if (*kind->target)
        query += "&" + std::string(kind->target) + "=" + std::to_string(run.targetId);
    if (run.flag1 && *kind->flag1) query += "&" + std::string(kind->flag1) + "=1";
    if (run.flag2 && *kind->flag2) query += "&" + std::string(kind->flag2) + "=1";
    COwnerRequest owner(q, cache, run.ownerId, kind->page, query);
    if (owner.OwnerRemoved()) return false;
    CISAPIData& request = owner.Request();
    CPageMap pages;
    RegisterPages(pages);
    PageEntry_t entry;
    if (!pages.Find(kind->page, entry) || !entry.factory) return false;
    const std::unique_ptr<CXMLDataClass> page = entry.factory(&request);
    try {
        page->Serve(entry);
    } catch (const CError& e) {
        Log(run, std::string("did not run: ") + e.what());
        return false;
    }
    // A page that did not take the options shows only its options form, without results.
    const std::string xml = request.m_outputDoc.Text();
    if (xml.find("<Results") == std::string::npos) {
        Log(run, "did not run: its page took no options");
        return false;
    }
    rows = ChartRows(xml);
    return true;
}

void StoreRows(CODBCQuery& q, int32_t resultId, Layout layout,
               const std::vector<std::vector<std::string>>& rows) {
    for (std::vector<std::string> cells : rows) {
        cells.resize(std::max<size_t>(cells.size(), 11));
        const std::string label = Label(cells[0]);
        std::string text;          // Col2
        int32_t numbers[11] = {};  // Col3 to Col13
        auto number = [](const std::string& cell) { return std::atoi(cell.c_str()); };
        switch (layout) {
            case Layout::kCount:
                numbers[0] = number(cells[1]);
                break;
            case Layout::kCountShare:
                numbers[0] = number(cells[1]);
                text = Label(cells[2]);
                break;
            case Layout::kAverage:
                text = Label(cells[1]);
                break;
            case Layout::kUsage:
                numbers[0] = number(cells[1]);
                numbers[1] = number(cells[2]);
                break;
            case Layout::kActivity:
                numbers[0] = number(cells[1]);
                for (int i = 2; i <= 10; ++i) numbers[i] = number(cells[i]);
                break;
        }
        std::apply(
            [&](const auto&... values) {
                kAddRow.Execute(*q.GetConnection(), resultId, label, text, values...);
            },
            std::to_array(numbers));
    }
}

// Keeps the result as the CSV its download sends in the report folder and records the file's
// name with it; the file's path, or empty when the folder is not configured or does not take
// the file: the result then stays without one.
std::string SaveResultFile(CODBCQuery& q, CListCache& cache, const ScheduledRun_t& run,
                           int32_t resultId) {
    std::string folder, name;
    try {
        folder = HostFolder(ReportFolder());
        COwnerRequest owner(q, cache, run.ownerId, "viewreportdetails",
                            "ID=" + std::to_string(resultId) + "&Action=download");
        CViewResults page(&owner.Request());
        name = page.SaveCsvIn(folder, resultId);
    } catch (const CError& e) {
        Log(run, std::string("kept no result file: ") + e.what());
        return {};
    }
    const std::string path = folder + "/" + name;
    try {
        kSetResultFile.Execute(*q.GetConnection(), name, resultId);
    } catch (...) {
        ::unlink(path.c_str());  // a file no result names would never be deleted
        throw;
    }
    return path;
}

void Announce(CODBCQuery& q, const ScheduledRun_t& run, int32_t resultId, int code, time_t now,
              const std::string& file) {
    TIMESTAMP_STRUCT ran{};
    TimeToTimeStamp(now, &ran);
    const std::string subject =
        "Scheduled report \"" + OneLine(run.description, ' ') + "\": " + ResultName(code);
    // The alert's body is HTML where the mail's is plain text: the description is shown as typed
    // in both, so "<b>" in it is text, not markup.
    const auto body = [&](const std::string& description) {
        return "The scheduled report \"" + description + "\" ran on " + ScheduleDateText(ran) +
               ": " + ResultName(code) + ".";
    };
    if (run.alertOwner)
        WriteAlertMessage(q, kAlertReportResult, resultId, run.ownerId, subject,
                          body(HtmlEscaped(run.description)));
    if (!run.mailResult) return;
    // As for the alert subscriptions' addresses, only the ends are trimmed: a line break inside
    // is left for the mail engine to refuse rather than guess.
    const std::string recipients = TrimmedText(run.mailTo);
    if (recipients.empty()) {
        Log(run, "mailed no result: the schedule names no recipient");
        return;
    }
    const std::string attachment = run.attachFile ? file : "";
    const std::string text =
        body(run.description) +
        (attachment.empty() ? "" : "\r\nAttached: " + attachment.substr(attachment.rfind('/') + 1));
    SendEngineMail({"resultmail", kAlertReportResult, resultId, text, recipients, attachment},
                   "Report result mail", subject);
}

}  // namespace

int RunScheduledReport(CODBCQuery& q, CListCache& cache, const ScheduledRun_t& run, time_t now) {
    time_t from = 0, to = 0;
    CoveredPeriod(now, run.runFreq, from, to);
    std::vector<std::vector<std::string>> rows;
    const int code = RunReportPage(q, cache, run, from, to, rows) ? kResultSuccess : kResultFail;

    TIMESTAMP_STRUCT ran{}, start{}, end{};
    TimeToTimeStamp(now, &ran);
    TimeToTimeStamp(from, &start);
    TimeToTimeStamp(to, &end);
    CODBCConn& db = *q.GetConnection();
    kAddResult.Execute(db, run.scheduleId, code, ran, start, end);
    // The schedule was claimed by this front end alone: its newest result is this one.
    const int32_t resultId = kNewestResult.One(db, run.scheduleId).value_or(0);
    if (const ReportKind* kind = FindKind(run.reportType, run.reportObject))
        StoreRows(q, resultId, kind->layout, rows);

    kMarkRun.Execute(db, ran, code, run.scheduleId);

    // A failed run has no rows to keep; its owner and recipients still hear of it.
    const std::string file =
        code == kResultSuccess && (run.saveFile || (run.mailResult && run.attachFile))
            ? SaveResultFile(q, cache, run, resultId)
            : std::string();
    Announce(q, run, resultId, code, now, file);
    return code;
}
