// The ticket box details report: the detail counts are cut at the line limit; box totals and the
// grand total always count every ticket the agent may read.
#include "pages/reports/ReportTicketBoxDetails.h"

#include <optional>
#include <tuple>

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"

namespace {

// The counts per box and owner id, in the order of the names. One pass over an index gives the
// detail lines, the box totals and the grand total: ids whose names the database holds equal
// share a rank (boxRank by box name, ownerRank by box and owner name) and are summed into one
// line. The tickets of a box that is gone count in the grand total only.
struct BoxOwnerSums {
    std::optional<int32_t> box;
    std::optional<std::string> name;
    std::optional<std::string> owner;
    int32_t boxRank = 0;
    int32_t ownerRank = 0;
    int32_t open = 0;
    int32_t closed = 0;
    int32_t total = 0;
    auto Columns() { return std::tie(box, name, owner, boxRank, ownerRank, open, closed, total); }
};
// {filter}{list}{close}: the listed boxes, or all three empty; {readable}: the tickets the
// agent may read.
const CStatement<BoxOwnerSums(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, IdSpan)> kSums{
    "ReportTicketBoxDetails.Sums",
    "SELECT tb.TicketBoxID, tb.Name, a.Name, DENSE_RANK() OVER (ORDER BY tb.Name), DENSE_RANK() "
    "OVER (ORDER BY tb.Name, a.Name), x.OpenCount, x.ClosedCount, x.AllCount FROM (SELECT "
    "t.TicketBoxID, t.OwnerID, SUM(CASE WHEN t.TicketStateID > 1 THEN 1 ELSE 0 END) AS "
    "OpenCount, SUM(CASE WHEN t.TicketStateID = 1 THEN 1 ELSE 0 END) AS ClosedCount, COUNT(*) AS "
    "AllCount FROM Tickets t WHERE t.DateCreated BETWEEN ? AND ? AND t.IsDeleted = "
    "0{filter}{list}{close}{readable} GROUP BY t.TicketBoxID, t.OwnerID) x LEFT OUTER JOIN "
    "TicketBoxes tb ON x.TicketBoxID = tb.TicketBoxID LEFT OUTER JOIN Agents a ON x.OwnerID = "
    "a.AgentID ORDER BY tb.Name, a.Name",
    CSqlBuilder()
        .Text("filter", " AND t.TicketBoxID IN (")
        .Placeholders("list", 2)
        .Text("close", ")")
        .Text("readable", " AND t.TicketBoxID IN (1,2)")};

}  // namespace

void CReportTicketBoxDetails::ParseOptions() {
    m_request->GetURLInt("type", m_type, false);
    if (HasURLParam("MAX_LINES")) ReadCountOptions("TBIDCollection");
}

void CReportTicketBoxDetails::AddOptionsForm() {
    AddChosenRangeForm("TicketBox Details", "Reporting/TicketBox_Details.htm",
                       TicketGrouping::kTicketBox, m_selected);
}

void CReportTicketBoxDetails::WriteReport() {
    std::string one;
    if (m_ids.size() == 1) GetTicketBoxName(m_ids[0], one);
    WriteCountHeader("All TicketBoxes", one, "Multiple TicketBoxes");

    if (IsCSV()) WriteFile("TicketBox,Owner,Open,Closed,Total,Percent Closed\r\n");
    RequireCountAccess(kObjectTicketBox);
    CSqlBuilder slots;
    const IdSpan listed = AddCountSlots(slots, " AND t.TicketBoxID IN (");
    std::vector<TicketCountRow> details;
    std::vector<TicketCountRow> totals;
    TicketCountRow grand;
    int boxRank = 0;
    int ownerRank = 0;
    for (const BoxOwnerSums& sums : kSums.All(Db(), slots, m_start, m_end, listed)) {
        grand.Add(sums.open, sums.closed, sums.total);
        if (!sums.box) continue;
        if (totals.empty() || sums.boxRank != boxRank) {
            totals.push_back({});
            totals.back().name = sums.name.value_or("");
            boxRank = sums.boxRank;
            ownerRank = 0;
        }
        if (details.empty() || sums.ownerRank != ownerRank) {
            details.push_back({});
            details.back().name = totals.back().name;
            details.back().owner = sums.owner.value_or("");
            details.back().ownerIsNull = !sums.owner;
            ownerRank = sums.ownerRank;
        }
        totals.back().Add(sums.open, sums.closed, sums.total);
        details.back().Add(sums.open, sums.closed, sums.total);
    }

    std::string previous;
    const int written = WriteLimitedRows(details, [&](const TicketCountRow& row) {
        if (!previous.empty() && previous != row.name) WriteBoxTotal(previous, totals);
        WriteLine(row.name, row.ownerIsNull ? "None" : row.owner, row, 0);
        previous = row.name;
    });
    if (written > 0) {
        WriteBoxTotal(previous, totals);
        WriteLine("Grand Total", "", grand, 2);
    }
}

void CReportTicketBoxDetails::WriteBoxTotal(const std::string& box,
                                            const std::vector<TicketCountRow>& totals) {
    for (const TicketCountRow& row : totals)
        if (row.name == box) WriteLine(box + " Total", "", row, 1);
}

void CReportTicketBoxDetails::WriteLine(const std::string& box, const std::string& owner,
                                        const TicketCountRow& counts, int kind) {
    // A box's total line names "Totals" as its owner in the file only.
    WriteCountLine({{"TicketBox", box}, {"Owner", IsCSV() && kind == 1 ? "Totals" : owner}}, counts,
                   kind);
}
