// The ticket box details report: the detail counts are cut at the line limit; box totals and the
// grand total come from queries of their own, so they always count every ticket the agent may
// read.
#include "pages/reports/ReportTicketBoxDetails.h"

#include "foundation/BaseUtils.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"

namespace {

// The counted rows ("x") joined to their boxes (and owners): details per box and owner, cut at
// the line limit; the totals per box; the grand total.
#define BOXES_JOIN "INNER JOIN TicketBoxes tb ON x.TicketBoxID = tb.TicketBoxID"
const TicketCountShape kDetails{true,
                                " tb.Name, a.Name,",
                                "t.TicketBoxID, t.OwnerID, ",
                                " GROUP BY t.TicketBoxID, t.OwnerID",
                                " AND t.TicketBoxID IN (",
                                BOXES_JOIN " LEFT OUTER JOIN Agents a ON x.OwnerID = a.AgentID",
                                "GROUP BY tb.Name, a.Name ORDER BY tb.Name, a.Name"};
const TicketCountShape kBoxTotals{false,
                                  " tb.Name, '',",
                                  "t.TicketBoxID, ",
                                  " GROUP BY t.TicketBoxID",
                                  " AND t.TicketBoxID IN (",
                                  BOXES_JOIN,
                                  "GROUP BY tb.Name ORDER BY tb.Name"};
#undef BOXES_JOIN
const TicketCountShape kGrandTotal{
    false, " 'Grand Total', ' ',", "", "", " AND t.TicketBoxID IN (", "", ""};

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
    const std::vector<TicketCountRow> details = FetchCounts(kDetails);
    const std::vector<TicketCountRow> totals = FetchCounts(kBoxTotals);
    const std::vector<TicketCountRow> grand = FetchCounts(kGrandTotal);

    std::string previous;
    const int written = WriteLimitedRows(details, [&](const TicketCountRow& row) {
        if (!previous.empty() && previous != row.name) WriteBoxTotal(previous, totals);
        WriteLine(row.name, row.ownerIsNull ? "None" : row.owner, row, 0);
        previous = row.name;
    });
    if (written > 0) {
        WriteBoxTotal(previous, totals);
        for (const TicketCountRow& row : grand) WriteLine("Grand Total", "", row, 2);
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
