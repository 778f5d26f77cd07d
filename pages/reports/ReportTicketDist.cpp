// The ticket distribution report: ticket counts per group id, then the groups of the cached list
// that the agent may see, in the list's order; groups hidden from the agent count nowhere.
#include "pages/reports/ReportTicketDist.h"

#include <optional>

#include "db/Statement.h"
#include "domain/TicketReadRule.h"
#include "foundation/BaseUtils.h"
#include "foundation/ORVString.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "pages/reports/ReportTicketDist.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// Counts the tickets of a chosen state per ticket box, category or owner and writes each group's
// count and share. CountTickets returns a map from group id to count, TakeGroups turns it into the
// lines and the total, and WriteRows computes the shares from both. The steps must run in that
// order, because a share needs the finished total. The grouping chosen in ParseOptions selects the
// texts, the counted column, the cached id list and the kind of access tested.
struct Grouping {
    const char* title;
    const char* zeroLabel;
    const char* head;
};

// By grouping: ticket box, ticket category, owner.
const Grouping kGroupings[] = {
    {"Ticket Distribution by TicketBox", "Include TicketBoxes with 0 Tickets", "TicketBox"},
    {"Ticket Distribution by Ticket Category", "Include Ticket Categories with 0 Tickets",
     "Ticket Category"},
    {"Ticket Distribution by Owner", "Include Agents with 0 Tickets", "Agent"}};

const Grouping& Of(TicketGrouping grouping) {
    return ForGrouping(kGroupings, grouping);
}

// Indexed with the numeric value of the grouping, so the order here must follow that of
// TicketGrouping.
const CColumnList kGroupColumns{kByTicketBox, kByCategory, kByOwner};

}  // namespace

void CReportTicketDist::ParseOptions() {
    m_grouping = GroupingFromType(ReportType());
    const std::optional<int> state = kStateField.Read(*m_request).state;
    // Without a state the form was not sent: the include options stay off and the report does not
    // run.
    if (!state) return;
    m_ticketState = *state;
    const IncludeForm include = kIncludeForm.Read(*m_request);
    m_includeZero = include.zero.has_value();
    m_includeUnowned = include.unowned.has_value();
    m_includeNotAssigned = include.notAssigned.has_value();
    m_run = true;
}

void CReportTicketDist::AddOptionsForm() {
    BeginOptionsForm(Of(m_grouping).title, "Reporting/Ticket_Distribution.htm", false);
    BeginRow();
    AddTicketStateField(m_ticketState, false);
    AddCheckField("include_zero", m_includeZero, Of(m_grouping).zeroLabel);
    // Each of these options is offered only for the grouping in which TakeGroups heeds it.
    if (m_grouping == TicketGrouping::kOwner)
        AddCheckField("include_unowned", m_includeUnowned, "Include tickets that are not owned");
    else if (m_grouping == TicketGrouping::kTicketCategory)
        AddCheckField("include_notassigned", m_includeNotAssigned,
                      "Include the Unassigned Ticket Category");
    EndRow();
    EndOptionsForm();
}

void CReportTicketDist::WriteReport() {
    TakeGroups(CountTickets());
    WriteRows();
}

std::map<int, int> CReportTicketDist::CountTickets() {
    const bool byOwner = m_grouping == TicketGrouping::kOwner;
    CSqlBuilder slots;
    slots.Column("by", kGroupColumns, static_cast<int>(m_grouping));
    // Each case fills both slots; only the default puts a number into the second one, because the
    // other conditions are complete texts.
    switch (m_ticketState) {
        case -1:
            // Every ticket, in the trash or not; unsaved new tickets are no tickets yet.
            slots.Text("stateId", "").Text("state", kEveryTicket);
            break;
        case 2:
            // By owner, open tickets are counted with a condition of their own.
            slots.Text("stateId", "").Text("state", byOwner ? kOwnedOpen : kOpen);
            break;
        case 5:
            slots.Text("stateId", "").Text("state", kTrashed);
            break;
        // Any other number is compared as a state id.
        default:
            slots.Text("state", kStateIs).Integer("stateId", m_ticketState);
            break;
    }
    // Limits the counting to the tickets this reader may see. The fragment brings its own values,
    // which are passed along when the statement runs.
    const CSqlFragment readable = domain::ReadableTickets(SessionReader());
    slots.Fragment("readable", readable);
    const std::vector<GroupCount> rows = kCount.All(Db(), slots, readable.Values());
    std::map<int, int> counts;
    // Rows without a group id are dropped, since there is no group to show them under.
    for (const GroupCount& row : rows)
        if (row.id) counts[*row.id] = row.count;
    return counts;
}

void CReportTicketDist::TakeGroups(const std::map<int, int>& counts) {
    CListCache& cache = *m_request->m_cache;
    // Taken by reference, so that the lock and the ids below belong to the same shared list.
    CRefIdList& list = m_grouping == TicketGrouping::kTicketBox        ? cache.m_TicketBoxIDs
                       : m_grouping == TicketGrouping::kTicketCategory ? cache.m_TicketCategoryIDs
                                                                       : cache.m_AgentIDs;
    const int objectType = GroupingObjectType(m_grouping);
    {
        CListReadLock idsLock(list.m_Lock);
        for (int32_t id : list.m_IDs) {
            // Id 0 stands for the unassigned category here; skipping it before the total is raised
            // keeps its tickets out of the shares as well.
            if (m_grouping == TicketGrouping::kTicketCategory && id == 0 && !m_includeNotAssigned)
                continue;
            if (GetAccessLevel(objectType, id) <= kAccessAssign) continue;
            // Only find is used on the map: it is constant, and a group without tickets simply has
            // no entry, which counts as 0.
            const auto found = counts.find(id);
            const int count = found == counts.end() ? 0 : found->second;
            m_total += count;
            // A line is dropped only when its count is 0, so the total still equals the sum of the
            // lines. Counts 3, 0 and 1 without zero rows give two lines and a total of 4.
            if (m_includeZero || count > 0) m_lines.emplace_back(id, count);
        }
    }
    if (m_grouping == TicketGrouping::kOwner && m_includeUnowned) {
        const auto unowned = counts.find(0);
        // Tickets without an owner come last, under id 0. They get a line only if the query
        // returned that group, even when zero rows are wanted.
        if (unowned != counts.end()) {
            m_total += unowned->second;
            m_lines.emplace_back(0, unowned->second);
        }
    }
}

void CReportTicketDist::WriteRows() {
    const char* head = Of(m_grouping).head;
    if (IsCSV()) {
        WriteFile(std::string("\"") + head + "\",\"Tickets\",\"Percentage\"\r\n");
    } else {
        std::string state;
        // The test for -1 comes first, so no name is looked up for it; a state without a name also
        // reads "All".
        if (m_ticketState == -1 || !GetTicketStateName(m_ticketState, state)) state = "All";
        AddTextElement("SubTitle", state + " Tickets");
        for (const char* column : {head, "Tickets", "Percentage"}) AddTextElement("Column", column);
    }
    int written = 0;
    for (const auto& [id, count] : m_lines) {
        std::string name = "Not Owned";
        // The lookup writes into a separate string, so a failed one cannot spoil the default name
        // set above.
        std::string found;
        if (GetGroupingName(m_grouping, id, found)) name = found;
        std::string percent;
        // Counts 3 and 1 of a total of 4 give 75.00 and 25.00; a total of 0 gives 0.00 instead of
        // a division by zero.
        FormatString(percent, "%.2f", m_total == 0 ? 0.0 : count * 100.0 / m_total);
        WriteChartLine(written, name, {std::to_string(count), percent});
        ++written;
    }
    if (IsCSV() && written == 0) WriteFile("No results returned\r\n");
    AddTextElement("Results", "");
}
