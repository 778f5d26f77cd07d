// The shared options and counting statement of the ticket count reports.
#include "pages/reports/TicketCounts.h"

#include <algorithm>
#include <optional>

#include "db/Statement.h"
#include "domain/TicketReadRule.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/reports/TicketCounts.sql.h"
#include "runtime/ISAPIData.h"

// The share is worked out from the running sums, not averaged over the parts: adding 1 closed of 2
// and then 1 closed of 6 ends at 2 of 8, which is 25 percent.
void TicketCountRow::Add(int moreOpen, int moreClosed, int moreTotal) {
    open += moreOpen;
    closed += moreClosed;
    total += moreTotal;
    // The test on total keeps the division from running on zero. Integer division cuts the
    // fraction off, so 2 closed of 3 gives 66.
    percentClosed = closed > 0 && total > 0 ? closed * 100 / total : 0;
}

void CTicketCountReport::ReadCountOptions(const std::vector<int>& list) {
    // Without a picked ticket box in the request the earlier selection stays. It must be settled
    // before TakeIdCollection and the run flag use it.
    m_selected = FirstPicked({Picker::kTicketBox}).value_or(m_selected);
    TakeIdCollection(list, m_ids, m_selected);
    ReadMaxLines();
    ReadDateRange();
    m_run = !m_ids.empty() || m_selected == -1;
}

void CTicketCountReport::WriteCountHeader(const std::string& all, const std::string& one,
                                          const std::string& multiple) {
    // An empty id list also reads as the multiple title unless every group is selected. CSV output
    // skips the sub-title.
    if (!IsCSV()) WriteSubTitle(m_selected == -1 ? all : m_ids.size() == 1 ? one : multiple);
    AddTextElement("Results", "");
}

void CTicketCountReport::RequireCountAccess(int objectType) {
    // The selection of every group carries no ids to check one by one, so the administrator test
    // takes the place of the loop.
    if (m_selected == -1) {
        RequireAdmin();
        return;
    }
    // The first listed object without view rights ends the request, so a mixed list is refused as
    // a whole.
    for (int32_t id : m_ids) RequireAccess(objectType, id, kAccessView);
}

IdSpan CTicketCountReport::AddCountSlots(CSqlBuilder& slots, SqlText filter) {
    const bool listed = m_selected != -1 && !m_ids.empty();
    if (listed)
        slots.Text("filter", filter).Placeholders("list", m_ids.size()).Text("close", kClose);
    else
        slots.Text("filter", "").Text("list", "").Text("close", "");
    // The agent goes into the text as a number: the statement takes no values of its own.
    slots.Fragment("readable",
                   domain::ReadableTickets(SessionReader(), {kBoxColumn, kCategoryColumn}, true));
    // The returned span must match the placeholders made above: three listed ids make three
    // markers and bind three values, and the unlisted case makes none and binds none.
    return listed ? IdSpan(m_ids) : IdSpan();
}

std::vector<TicketCountRow> CTicketCountReport::FetchCounts(const TicketCountShape& shape) {
    CSqlBuilder slots;
    if (shape.top)
        slots.Text("top", kTop).Integer("topCount", TopCount());
    else
        slots.Text("top", "").Text("topCount", "");
    const IdSpan ids = AddCountSlots(slots, shape.filter);
    slots.Text("columns", shape.columns)
        .Text("ids", shape.ids)
        .Text("groupBy", shape.groupBy)
        .Text("joins", shape.joins)
        .Text("rest", shape.rest)
        .Text("kept", shape.kept);

    // ReadsAll is tested first, so a reader limited to some tickets never costs the query for the
    // date span.
    const bool kept = SessionReader().ReadsAll() && RangeHoldsMostTickets();
    std::vector<TicketCountRow> rows;
    // The two statements bind differently: the kept one takes the ids four times around the two
    // dates, the plain one takes both dates and then the ids once. Both yield the same Sums, so
    // the loop serves either.
    for (const Sums& sums : kept ? kKeptCounts.All(Db(), slots, ids, ids, m_start, ids, m_end, ids)
                                 : kCounts.All(Db(), slots, m_start, m_end, ids)) {
        TicketCountRow row;
        row.name = sums.name;
        row.owner = sums.owner;
        row.Add(sums.open, sums.closed, sums.total);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool CTicketCountReport::RangeHoldsMostTickets() {
    if (m_rangeHoldsMost) return *m_rangeHoldsMost;
    // False is stored before the query so that the early return for no tickets is remembered too
    // and the query is not asked again.
    m_rangeHoldsMost = false;
    const std::optional<DateSpan> span = kDateSpan.One(Db());
    if (!span || !span->first || !span->last) return false;  // no tickets: either way is cheap
    // Tickets are taken as spread evenly over their dates: a wrong guess costs time, not counts.
    const int64_t first = TimeStampToTime(*span->first);
    const int64_t last = TimeStampToTime(*span->last);
    // This is the overlap of the range with the tickets' dates. It turns negative when they do not
    // meet, which then counts as not most.
    const int64_t within =
        std::min(last, TimeStampToTime(m_end)) - std::max(first, TimeStampToTime(m_start));
    // Doubling avoids a division. With tickets from day 0 to day 100 and a range from day 40 to
    // day 200, the overlap is 60 and 120 > 100 holds; exactly half does not.
    m_rangeHoldsMost = 2 * within > last - first;
    return *m_rangeHoldsMost;
}

void CTicketCountReport::WriteCountLine(
    const std::vector<std::pair<const char*, std::string>>& texts, const TicketCountRow& counts,
    int kind) {
    if (IsCSV()) {
        std::string line;
        // Each text brings its own trailing comma, so the numbers can follow directly, as in
        // "Sales",3,1,4,25. The kind is not written in CSV.
        for (const auto& [name, text] : texts) line += "\"" + CsvEscaped(text) + "\",";
        std::string numbers;
        FormatString(numbers, "%d,%d,%d,%d\r\n", counts.open, counts.closed, counts.total,
                     counts.percentClosed);
        WriteFile(line + numbers);
        return;
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Row", nullptr, false, true);
    // The elements below become children of the Row only between EnterElement and LeaveElement, so
    // the two calls must stay paired.
    doc.EnterElement();
    for (const auto& [name, text] : texts) AddTextElement(name, text);
    AddTextElement("Open", std::to_string(counts.open));
    AddTextElement("Closed", std::to_string(counts.closed));
    AddTextElement("Total", std::to_string(counts.total));
    AddTextElement("PctClosed", std::to_string(counts.percentClosed));
    AddTextElement("IsTBTotal", std::to_string(kind));
    doc.LeaveElement();
}
