// The ticket box details report: the detail counts are cut at the line limit; box totals and the
// grand total always count every ticket the agent may read.
#include "pages/reports/ReportTicketBoxDetails.h"

#include <optional>

#include "db/Statement.h"
#include "domain/TicketReadRule.h"
#include "foundation/BaseUtils.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/reports/ReportTicketBoxDetails.sql.h"
#include "runtime/ISAPIData.h"

// Reads sums per ticket box and owner and folds them into three levels: detail lines, box totals
// and a grand total. All three are complete before the first line is written, which is why the
// line limit can shorten the details without changing a total. The folding compares each row with
// the one before it, so it relies on the rows of one box, and of one owner within it, arriving
// together.
void CReportTicketBoxDetails::ParseOptions() {
    m_type = ReportTypeNumber();
    if (HasMaxLines()) ReadCountOptions(kBoxIdsField.Read(*m_request).ids);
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
    const IdSpan listed = AddCountSlots(slots, kBoxesIn);
    std::vector<TicketCountRow> details;
    std::vector<TicketCountRow> totals;
    TicketCountRow grand;
    int boxRank = 0;
    int ownerRank = 0;
    // Both statements yield the same kind of rows, but their parameters differ in number and
    // order. The kept sums serve only a reader who may see all categories, and only when the range
    // holds most tickets.
    const std::vector<BoxOwnerSums> all =
        SessionReader().allCategories && RangeHoldsMostTickets()
            ? kKeptSums.All(Db(), slots, listed, listed, m_start, listed, m_end, listed)
            : kSums.All(Db(), slots, m_start, m_end, listed);
    for (const BoxOwnerSums& sums : all) {
        // Added before the box test, so a row without a box still counts in the grand total
        // although it gets no line.
        grand.Add(sums.open, sums.closed, sums.total);
        if (!sums.box) continue;
        // The test for an empty list starts the first box whatever its rank is.
        if (totals.empty() || sums.boxRank != boxRank) {
            totals.push_back({});
            totals.back().name = sums.name.value_or("");
            boxRank = sums.boxRank;
            // Forgets the last box's owner: if one box ends with owner rank 1 and the next begins
            // with rank 1, the next still gets its own detail line.
            ownerRank = 0;
        }
        if (details.empty() || sums.ownerRank != ownerRank) {
            details.push_back({});
            details.back().name = totals.back().name;
            details.back().owner = sums.owner;
            ownerRank = sums.ownerRank;
        }
        totals.back().Add(sums.open, sums.closed, sums.total);
        details.back().Add(sums.open, sums.closed, sums.total);
    }

    std::string previous;
    // A box's total is written when the first row of the next box arrives. Rows A/x, A/y, B/z give
    // x, y, the total of A, then z; the total of B and the grand total follow after the loop.
    const int written = WriteLimitedRows(details, [&](const TicketCountRow& row) {
        const std::string& box = *row.name;
        if (!previous.empty() && previous != box) WriteBoxTotal(previous, totals);
        WriteLine(box, row.owner.value_or("None"), row, 0);
        previous = box;
    });
    // With no detail line there is nothing to total, so both closing lines are left out.
    if (written > 0) {
        WriteBoxTotal(previous, totals);
        WriteLine("Grand Total", "", grand, 2);
    }
}

void CReportTicketBoxDetails::WriteBoxTotal(const std::string& box,
                                            const std::vector<TicketCountRow>& totals) {
    for (const TicketCountRow& row : totals)
        if (*row.name == box) WriteLine(box + " Total", "", row, 1);
}

void CReportTicketBoxDetails::WriteLine(const std::string& box, const std::string& owner,
                                        const TicketCountRow& counts, int kind) {
    // A box's total line names "Totals" as its owner in the file only.
    WriteCountLine({{"TicketBox", box}, {"Owner", IsCSV() && kind == 1 ? "Totals" : owner}}, counts,
                   kind);
}
