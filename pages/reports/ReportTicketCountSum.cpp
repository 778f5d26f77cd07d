// The ticket count summary: one line of counts per group, then the grand total over the same
// tickets.
#include "pages/reports/ReportTicketCountSum.h"

#include "foundation/BaseUtils.h"
#include "foundation/XMLDocument.h"
#include "pages/reports/ReportTicketCountSum.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// Writes a count line per ticket box, category or owner, driven by a table whose rows hold the
// titles, the query parts and the CSV header of one grouping. ParseOptions settles the grouping,
// and the form and the report then take their texts and queries from the same table row. In each
// row the two query shapes share their filter and kept counts; the grand one leaves out the ids,
// the group-by and the joins, so it counts the same tickets without splitting them.
struct Grouping {
    const char* title;
    TicketCountShape groups;
    TicketCountShape grand;
    const char* all;
    const char* multiple;
    const char* csvHeader;
};

// By grouping: ticket box, ticket category, owner.
const Grouping kGroupings[] = {
    {"Ticket Count Summary by TicketBox",
     {false, kBoxColumns, kBoxIds, kBoxGroupBy, kBoxFilter, kBoxJoins, kBoxRest,
      kKeptByBoxAndOwner},
     {false, kGrandTotalColumns, "", "", kBoxFilter, "", "", kKeptByBoxAndOwner},
     "All TicketBoxes",
     "Multiple TicketBoxes",
     "TicketBox,Open,Closed,Total,Percent Closed\r\n"},
    {"Ticket Count Summary by Ticket Category",
     {false, kCategoryColumns, kCategoryIds, kCategoryGroupBy, kCategoryFilter, kCategoryJoins,
      kCategoryRest, kKeptByCategory},
     {false, kGrandTotalColumns, "", "", kCategoryFilter, "", "", kKeptByCategory},
     "All Ticket Categories",
     "Multiple Ticket Categories",
     "Ticket Category,Open,Closed,Total,Percent Closed\r\n"},
    {"Ticket Count Summary by Owner",
     {false, kOwnerColumns, kOwnerIds, kOwnerGroupBy, kOwnerFilter, kOwnerJoins, kOwnerRest,
      kKeptByBoxAndOwner},
     {false, kGrandTotalColumns, "", "", kOwnerFilter, "", "", kKeptByBoxAndOwner},
     "All Owners",
     "Multiple Owners",
     "Owner,Open,Closed,Total,Percent Closed\r\n"}};

const Grouping& Of(TicketGrouping grouping) {
    return ForGrouping(kGroupings, grouping);
}

}  // namespace

void CReportTicketCountSum::ParseOptions() {
    m_grouping = GroupingFromType(ReportType());
    // Ids and range are read only when the line limit was sent; otherwise the members keep their
    // defaults.
    if (HasMaxLines()) ReadCountOptions(kIdsField.Read(*m_request).ids);
}

void CReportTicketCountSum::AddOptionsForm() {
    AddChosenRangeForm(Of(m_grouping).title, "Reporting/Ticket_Count_Summary.htm", m_grouping,
                       m_selected);
}

void CReportTicketCountSum::WriteReport() {
    const Grouping& g = Of(m_grouping);
    std::string one;
    // A name is looked up only for exactly one chosen id; in other cases it stays empty and the
    // texts for all or multiple groups are there to serve.
    if (m_ids.size() == 1) GetGroupingName(m_grouping, m_ids[0], one);
    WriteCountHeader(g.all, one, g.multiple);

    if (IsCSV()) WriteFile(g.csvHeader);
    RequireCountAccess(GroupingObjectType(m_grouping));
    const std::vector<TicketCountRow> groups = FetchCounts(g.groups);
    // A separate query rather than a sum of the written lines, so the line limit does not lower
    // the grand total.
    const std::vector<TicketCountRow> grand = FetchCounts(g.grand);

    const int written = WriteLimitedRows(groups, [&](const TicketCountRow& row) {
        // Tickets without an owner have no agent's name.
        WriteCountLine({{"Name", row.name.value_or("None")}}, row, 0);
    });
    // Without a group line the grand total is left out too.
    if (written > 0)
        for (const TicketCountRow& row : grand) WriteCountLine({{"Name", "Grand Total"}}, row, 2);
}
