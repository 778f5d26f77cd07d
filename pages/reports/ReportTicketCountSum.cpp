// The ticket count summary: one line of counts per group, then the grand total over the same
// tickets.
#include "pages/reports/ReportTicketCountSum.h"

#include "foundation/BaseUtils.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"

namespace {

struct Grouping {
    const char* title;
    const char* column;
    const char* filterColumn;  // also what the tickets are counted by
    const char* join;
    const char* all;
    const char* multiple;
    const char* csvHeader;
};

// By grouping: ticket box, ticket category, owner.
const Grouping kGroupings[] = {
    {"Ticket Count Summary by TicketBox", "tb.Name", "t.TicketBoxID",
     "INNER JOIN TicketBoxes tb ON x.TicketBoxID=tb.TicketBoxID", "All TicketBoxes",
     "Multiple TicketBoxes", "TicketBox,Open,Closed,Total,Percent Closed\r\n"},
    {"Ticket Count Summary by Ticket Category", "tc.Description", "t.TicketCategoryID",
     "INNER JOIN TicketCategories tc ON x.TicketCategoryID=tc.TicketCategoryID",
     "All Ticket Categories", "Multiple Ticket Categories",
     "Ticket Category,Open,Closed,Total,Percent Closed\r\n"},
    {"Ticket Count Summary by Owner", "a.Name", "t.OwnerID",
     "LEFT OUTER JOIN Agents a ON x.OwnerID=a.AgentID", "All Owners", "Multiple Owners",
     "Owner,Open,Closed,Total,Percent Closed\r\n"}};

const Grouping& Of(TicketGrouping grouping) {
    return ForGrouping(kGroupings, grouping);
}

}  // namespace

void CReportTicketCountSum::ParseOptions() {
    std::string type;
    m_request->GetURLString("type", type, true);
    m_grouping = GroupingFromType(type);
    if (HasURLParam("MAX_LINES")) ReadCountOptions("IDCollection");
}

void CReportTicketCountSum::AddOptionsForm() {
    AddChosenRangeForm(Of(m_grouping).title, "Reporting/Ticket_Count_Summary.htm", m_grouping,
                       m_selected);
}

void CReportTicketCountSum::WriteReport() {
    const Grouping& g = Of(m_grouping);
    std::string one;
    if (m_ids.size() == 1) GetGroupingName(m_grouping, m_ids[0], one);
    WriteCountHeader(g.all, one, g.multiple);

    if (IsCSV()) WriteFile(g.csvHeader);
    RequireCountAccess(GroupingObjectType(m_grouping));
    std::vector<TicketCountRow> groups, grand;
    FetchCounts(std::string("SELECT ") + g.column + ", '',", g.filterColumn, g.join, g.filterColumn,
                std::string("GROUP BY ") + g.column + " ORDER BY " + g.column, groups);
    FetchCounts("SELECT 'Grand Total', ' ',", "", "", g.filterColumn, "", grand);

    int written = 0;
    for (const TicketCountRow& row : groups) {
        if (written == m_maxLines) {
            WriteLimitNotice("Max row limit reached", "Max line limit reached");
            break;
        }
        // Tickets without an owner have no agent's name.
        WriteCountLine({{"Name", row.nameIsNull ? "None" : row.name}}, row, 0);
        ++written;
    }
    if (written > 0) {
        for (const TicketCountRow& row : grand) WriteCountLine({{"Name", "Grand Total"}}, row, 2);
    } else if (IsCSV() && groups.empty()) {
        WriteFile("No results returned\r\n");
    }
}
