// The shared options and counting statement of the ticket count reports.
#include "pages/reports/TicketCounts.h"

#include <optional>
#include <tuple>

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"
#include "domain/TicketReadRule.h"

namespace {

struct Sums {
    std::optional<std::string> name;
    std::optional<std::string> owner;
    int32_t open = 0;  // sums over no rows (the grand total of an empty range) are NULL: 0
    int32_t closed = 0;
    int32_t total = 0;
    auto Columns() { return std::tie(name, owner, open, closed, total); }
};

// {top}{topCount}: "TOP " and the count, or both empty; {filter}{list}{close}: the listed ids'
// condition, or all three empty; {readable}: the tickets the agent may read. The rest are the
// shape's texts.
const CStatement<Sums(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, IdSpan)> kCounts{
    "TicketCounts.Sums",
    "SELECT {top}{topCount}{columns} SUM(x.OpenCount), SUM(x.ClosedCount), SUM(x.AllCount) FROM "
    "(SELECT {ids}SUM(CASE WHEN t.TicketStateID > 1 THEN 1 ELSE 0 END) AS OpenCount, SUM(CASE "
    "WHEN t.TicketStateID = 1 THEN 1 ELSE 0 END) AS ClosedCount, COUNT(*) AS AllCount FROM "
    "Tickets t WHERE t.DateCreated BETWEEN ? AND ? AND t.IsDeleted = 0{filter}{list}{close}"
    "{readable}{groupBy}) x {joins} {rest}",
    CSqlBuilder()
        .Text("top", "TOP ")
        .Integer("topCount", 251)
        .Text("columns", " tb.Name, a.Name,")
        .Text("ids", "t.TicketBoxID, t.OwnerID, ")
        .Text("filter", " AND t.TicketBoxID IN (")
        .Placeholders("list", 2)
        .Text("close", ")")
        .Text("readable", " AND t.TicketBoxID IN (1,2)")
        .Text("groupBy", " GROUP BY t.TicketBoxID, t.OwnerID")
        .Text("joins",
              "INNER JOIN TicketBoxes tb ON x.TicketBoxID = tb.TicketBoxID LEFT OUTER JOIN "
              "Agents a ON x.OwnerID = a.AgentID")
        .Text("rest", "GROUP BY tb.Name, a.Name ORDER BY tb.Name, a.Name")};

}  // namespace

void TicketCountRow::Add(int moreOpen, int moreClosed, int moreTotal) {
    open += moreOpen;
    closed += moreClosed;
    total += moreTotal;
    percentClosed = closed > 0 && total > 0 ? closed * 100 / total : 0;
}

void CTicketCountReport::ReadCountOptions(const char* listName) {
    m_request->GetURLInt("TICKETBOX", m_selected, true);
    ReadIdCollection(listName, m_ids, m_selected);
    m_request->GetURLInt("DATE_RANGE_SEL", m_datePreset, true);
    ReadMaxLines();
    ReadDateRange();
    m_run = !m_ids.empty() || m_selected == -1;
}

void CTicketCountReport::WriteCountHeader(const std::string& all, const std::string& one,
                                          const std::string& multiple) {
    if (!IsCSV()) WriteSubTitle(m_selected == -1 ? all : m_ids.size() == 1 ? one : multiple);
    AddTextElement("Results", "");
}

void CTicketCountReport::RequireCountAccess(int objectType) {
    if (m_selected == -1) {
        RequireAdmin();
        return;
    }
    for (int32_t id : m_ids) RequireAccess(objectType, id, kAccessView);
}

IdSpan CTicketCountReport::AddCountSlots(CSqlBuilder& slots, SqlText filter) {
    const bool listed = m_selected != -1 && !m_ids.empty();
    if (listed)
        slots.Text("filter", filter).Placeholders("list", m_ids.size()).Text("close", ")");
    else
        slots.Text("filter", "").Text("list", "").Text("close", "");
    // The agent goes into the text as a number: the statement takes no values of its own.
    slots.Fragment("readable",
                   ReadableTickets(SessionReader(), {"t.TicketBoxID", "t.TicketCategoryID"}, true));
    return listed ? IdSpan(m_ids) : IdSpan();
}

std::vector<TicketCountRow> CTicketCountReport::FetchCounts(const TicketCountShape& shape) {
    CSqlBuilder slots;
    if (shape.top)
        slots.Text("top", "TOP ").Integer("topCount", TopCount());
    else
        slots.Text("top", "").Text("topCount", "");
    const IdSpan ids = AddCountSlots(slots, shape.filter);
    slots.Text("columns", shape.columns)
        .Text("ids", shape.ids)
        .Text("groupBy", shape.groupBy)
        .Text("joins", shape.joins)
        .Text("rest", shape.rest);

    std::vector<TicketCountRow> rows;
    for (const Sums& sums : kCounts.All(Db(), slots, m_start, m_end, ids)) {
        TicketCountRow row;
        row.nameIsNull = !sums.name;
        row.ownerIsNull = !sums.owner;
        row.name = sums.name.value_or("");
        row.owner = sums.owner.value_or("");
        row.Add(sums.open, sums.closed, sums.total);
        rows.push_back(std::move(row));
    }
    return rows;
}

void CTicketCountReport::WriteCountLine(
    const std::vector<std::pair<const char*, std::string>>& texts, const TicketCountRow& counts,
    int kind) {
    if (IsCSV()) {
        std::string line;
        for (const auto& [name, text] : texts) line += "\"" + CsvEscaped(text) + "\",";
        std::string numbers;
        FormatString(numbers, "%d,%d,%d,%d\r\n", counts.open, counts.closed, counts.total,
                     counts.percentClosed);
        WriteFile(line + numbers);
        return;
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Row", nullptr, false, true);
    doc.EnterElement();
    for (const auto& [name, text] : texts) AddTextElement(name, text);
    AddTextElement("Open", std::to_string(counts.open));
    AddTextElement("Closed", std::to_string(counts.closed));
    AddTextElement("Total", std::to_string(counts.total));
    AddTextElement("PctClosed", std::to_string(counts.percentClosed));
    AddTextElement("IsTBTotal", std::to_string(kind));
    doc.LeaveElement();
}
