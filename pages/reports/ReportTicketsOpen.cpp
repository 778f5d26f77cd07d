// The open tickets report: the group counts first, then at most the line limit of tickets in group
// order, each group followed by its total and the listing by the grand total. Agents other than
// administrators see by category or owner only the tickets of boxes they may view.
#include "pages/reports/ReportTicketsOpen.h"

#include <optional>

#include "db/Statement.h"
#include "domain/TicketReadRule.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/DateText.h"
#include "pages/reports/ReportTicketsOpen.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// What differs between the three groupings (the pieces are those of the statement file).
struct Grouping {
    const char* title;
    SqlText groupColumn;
    SqlText idColumn;
    // Opens the condition on the chosen ids: Slots follows it with one placeholder per id and then
    // kClose, so the three pieces have to fit together as one condition.
    SqlText idFilter;
    SqlText groupJoin;
    // Fills the slot behind each counted row's matched flag; WriteRows adds a row without that
    // flag to the grand total but gives it no group and no listing.
    SqlText matched;
    const char* all;
    const char* multiple;
    // Has to name the columns in the order WriteDetail writes them: the group's own text first,
    // the other two texts after "Updated".
    const char* csvHeader;
    const char* element;  // the element of the group's own text
};

// By grouping: ticket box, ticket category, owner.
const Grouping kGroupings[] = {
    {"Open Tickets by TicketBox", kBoxName, kBoxId, kBoxFilter, kBoxJoin, kBoxMatched,
     "All TicketBoxes", "Multiple TicketBoxes",
     "TicketBox,ID,Subject,Created,State,Notes,Updated,Category,Owner,Days Created,Days "
     "Updated",
     "TicketBox"},
    {"Open Tickets by Ticket Category", kCategoryName, kCategoryId, kCategoryFilter, kCategoryJoin,
     kCategoryMatched, "All Ticket Categories", "Multiple Ticket Categories",
     "Category,ID,Subject,Created,State,Notes,Updated,TicketBox,Owner,Days Created,Days "
     "Updated",
     "Category"},
    {"Open Tickets by Owner", kOwnerName, kOwnerId, kOwnerFilter, kOwnerJoin, kOwnerMatched,
     "All Owners", "Multiple Owners",
     "Owner,ID,Subject,Created,State,Notes,Updated,TicketBox,Category,Days Created,Days "
     "Updated",
     "Owner"}};

const Grouping& Of(TicketGrouping grouping) {
    return ForGrouping(kGroupings, grouping);
}

std::string DateTimeText(const std::optional<TIMESTAMP_STRUCT>& when) {
    CORVString text;
    GetDateTimeString(when, &text, true, true);
    return text.str();
}

}  // namespace

// The grouping is read even without a line limit in the request, because the options form takes
// its title and picker from it. Everything else keeps its initial value in that case.
void CReportTicketsOpen::ParseOptions() {
    m_grouping = GroupingFromType(ReportType());
    if (!HasMaxLines()) return;
    TakeIdCollection(kIdsField.Read(*m_request).ids, m_ids, m_scope);
    ReadMaxLines();
    ReadDateRange();
    // With no ids and a scope other than -1 there is nothing to run. Slots would treat the empty
    // list as no filter, while WriteRows asks for an administrator only when the scope is -1.
    m_run = !m_ids.empty() || m_scope == -1;
}

void CReportTicketsOpen::AddOptionsForm() {
    AddChosenRangeForm(Of(m_grouping).title, "Reporting/Open_Tickets.htm", m_grouping, m_scope);
}

void CReportTicketsOpen::WriteReport() {
    WriteHeader();
    WriteRows();
}

void CReportTicketsOpen::WriteHeader() {
    if (!IsCSV()) {
        const Grouping& g = Of(m_grouping);
        std::string selection;
        if (m_scope == -1) {
            selection = g.all;
        } else if (m_ids.size() == 1) {
            GetGroupingName(m_grouping, m_ids[0], selection);
        } else {
            selection = g.multiple;
        }
        WriteSubTitle(selection);
    }
    AddTextElement("Results", "");
}

// Fills the slots shared by the counting and the detail statement. The caller must bind exactly as
// many ids as listed says, since that number decides how many placeholders are written; 0 leaves
// the id condition out and so selects every group.
CSqlBuilder CReportTicketsOpen::Slots(size_t listed, int top) {
    const Grouping& g = Of(m_grouping);
    CSqlBuilder slots;
    slots.Text("groupColumn", g.groupColumn)
        .Text("idColumn", g.idColumn)
        .Text("groupJoin", g.groupJoin)
        .Text("matched", g.matched)
        .Integer("top", top)
        .Fragment("readable", ReadableFragment());
    if (listed > 0)
        slots.Text("filter", g.idFilter).Placeholders("list", listed).Text("close", kClose);
    else
        slots.Text("filter", "").Text("list", "").Text("close", "");
    return slots;
}

// Builds the agent's read rule on first use and keeps it. Slots puts its text into the statement
// and Readable binds its values, so both must come from this one fragment for placeholders and
// values to agree; the repeated detail queries reuse it too.
const CSqlFragment& CReportTicketsOpen::ReadableFragment() {
    if (!m_readable)
        m_readable =
            domain::ReadableTickets(SessionReader(), {kReadBoxColumn, kReadCategoryColumn});
    return *m_readable;
}

SqlValues CReportTicketsOpen::Readable() {
    return ReadableFragment().Values();
}

void CReportTicketsOpen::WriteRows() {
    if (IsCSV()) WriteFile(std::string(Of(m_grouping).csvHeader) + "\r\n");
    // The whole listing takes an administrator; otherwise each chosen group is checked for view
    // access before the first query.
    if (m_scope == -1) {
        RequireAdmin();
    } else {
        for (int32_t id : m_ids) RequireAccess(GroupingObjectType(m_grouping), id, kAccessView);
    }
    const IdSpan listed = m_scope != -1 ? IdSpan(m_ids) : IdSpan();
    // The ids of each group, in group order.
    std::vector<std::vector<int32_t>> groupIds;
    int total = 0;
    int rank = 0;
    for (const GroupIdCount& counted :
         kGroupIds.All(Db(), Slots(listed.size(), 0), m_start, m_end, listed, Readable())) {
        // Added before the matched test, so the grand total also covers rows that belong to no
        // listed group.
        total += counted.count;
        if (!counted.matched) continue;
        // Rows of one group must arrive next to each other, as a change of rank starts a new
        // group. The empty test is needed for the first row, whose rank may equal the initial 0.
        // m_groups and groupIds grow together, so one index serves both.
        if (groupIds.empty() || counted.rank != rank) {
            // The fallback names here must equal those given to the detail rows below, "None" for
            // a missing owner and an empty text otherwise, because WriteGroupTotal finds a group
            // by its text.
            const bool noOwner = !counted.name && m_grouping == TicketGrouping::kOwner;
            m_groups.push_back({noOwner ? std::string("None") : counted.name.value_or(""), 0});
            groupIds.emplace_back();
            rank = counted.rank;
        }
        m_groups.back().count += counted.count;
        groupIds.back().push_back(counted.id);
    }

    // One row beyond the limit tells that it is reached. The counts tell which groups hold the
    // rows wanted; a ticket whose state or category row is gone counts without being listed, so
    // a short answer goes on with the groups after.
    const size_t wanted = static_cast<size_t>(TopCount());
    std::vector<Detail> rows;
    // Each pass takes at least one group, since nothing is held at its start, so the loop ends.
    // Example: 51 rows wanted and groups counting 30, 25 and 10. The first pass takes two groups
    // (55 held); if only 49 rows come back, the second asks the third group for the 2 still
    // wanted.
    for (size_t next = 0; next < groupIds.size() && rows.size() < wanted;) {
        std::vector<int32_t> ids;
        for (size_t held = 0; next < groupIds.size() && rows.size() + held < wanted; ++next) {
            // Each group was made together with its first id, so the list is not empty when the
            // query runs; an empty one would drop the filter in Slots.
            ids.insert(ids.end(), groupIds[next].begin(), groupIds[next].end());
            held += static_cast<size_t>(m_groups[next].count);
        }
        for (const DetailRow& found :
             kDetails.All(Db(), Slots(ids.size(), static_cast<int>(wanted - rows.size())), m_start,
                          m_end, ids, Readable())) {
            Detail row;
            row.box = found.box.value_or("");
            row.ticketId = found.ticketId;
            row.subject = found.subject.value_or("");
            row.created = DateTimeText(found.created);
            row.state = found.state.value_or("");
            row.notes = found.notes >= 1 ? "Yes" : "No";
            row.updated = DateTimeText(found.updated);
            row.category = found.category.value_or("");
            row.owner = found.owner.value_or("None");
            // A ticket without any update has no days since its last one.
            row.daysCreated = found.daysCreated ? std::to_string(*found.daysCreated) : "";
            row.daysUpdated = found.daysUpdated ? std::to_string(*found.daysUpdated) : "";
            rows.push_back(std::move(row));
        }
    }
    // The extra row only proves that more exist and is cut off. Group totals still come from the
    // counts: with a limit of 50, a group of 200 tickets shows 50 lines and a total of 200.
    const bool limited = rows.size() > static_cast<size_t>(m_maxLines);
    if (limited) rows.resize(m_maxLines);

    std::string previous;
    for (const Detail& row : rows) {
        const std::string& group = GroupText(row);
        // A group's total is due when the first row of the next group appears; the last group has
        // no successor and gets its total after the loop.
        if (!previous.empty() && previous != group) WriteGroupTotal(previous);
        WriteDetail(row);
        previous = group;
    }
    if (limited) WriteLimitNotice("Max row limit reached", "Max line limit reached");
    if (!rows.empty()) {
        WriteGroupTotal(previous);
        // Counts every ticket of the selection, including groups the line limit kept out of the
        // listing.
        WriteGrandTotal(total);
    } else if (IsCSV() && !limited) {
        WriteFile("No results returned\r\n");
    }
}

// Returns a reference into the row, so the row must outlive its use; the caller copies the text
// before moving on.
const std::string& CReportTicketsOpen::GroupText(const Detail& row) const {
    switch (m_grouping) {
        case TicketGrouping::kTicketBox:
            return row.box;
        case TicketGrouping::kTicketCategory:
            return row.category;
        default:
            return row.owner;
    }
}

void CReportTicketsOpen::WriteDetail(const Detail& row) {
    if (IsCSV()) {
        // The fields in the order of the grouping's heading: its own text, then the other two.
        std::string first = row.box, second = row.category, third = row.owner;
        if (m_grouping == TicketGrouping::kTicketCategory) {
            first = row.category;
            second = row.box;
        } else if (m_grouping == TicketGrouping::kOwner) {
            first = row.owner;
            second = row.box;
            third = row.category;
        }
        std::string line;
        // Eleven fields, as in the heading. The id and the two day counts stand unquoted, and a
        // missing day count leaves its field empty.
        FormatString(line, "\"%s\",%d,\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",%s,%s\r\n",
                     CsvEscaped(first).c_str(), row.ticketId, CsvEscaped(row.subject).c_str(),
                     row.created.c_str(), CsvEscaped(row.state).c_str(), row.notes.c_str(),
                     row.updated.c_str(), CsvEscaped(second).c_str(), CsvEscaped(third).c_str(),
                     row.daysCreated.c_str(), row.daysUpdated.c_str());
        WriteFile(line);
        return;
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Row", nullptr, false, true);
    doc.EnterElement();
    AddTextElement("TicketBox", row.box);
    AddTextElement("TicketID", std::to_string(row.ticketId));
    AddTextElement("Subject", row.subject);
    AddTextElement("DateCreated", row.created);
    AddTextElement("State", row.state);
    AddTextElement("Notes", row.notes);
    AddTextElement("DateUpdated", row.updated);
    AddTextElement("Category", row.category);
    AddTextElement("Owner", row.owner);
    AddTextElement("DaysCreated", row.daysCreated);
    AddTextElement("DaysUpdated", row.daysUpdated);
    doc.LeaveElement();
}

void CReportTicketsOpen::WriteGroupTotal(const std::string& group) {
    for (const GroupCount& counted : m_groups) {
        // Matching is by name alone, and the loop runs on after a hit: groups sharing a name each
        // get a total line here.
        if (counted.name != group) continue;
        const std::string text = counted.name + " Total";
        if (IsCSV()) {
            std::string line;
            FormatString(line, "\"%s\",%d,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n",
                         CsvEscaped(text).c_str(), counted.count);
            WriteFile(line);
            continue;
        }
        CXMLDocument& doc = PageDoc();
        doc.AddElement("Row", nullptr, false, true);
        doc.EnterElement();
        AddTextElement(Of(m_grouping).element, text);
        // In total rows the ticket id column carries the count, for example "Support Total" with
        // 12.
        AddTextElement("TicketID", std::to_string(counted.count));
        for (const char* empty : {"Subject", "DateCreated", "State", "Notes", "DateUpdated"})
            AddTextElement(empty, "");
        for (const char* other : {"TicketBox", "Category", "Owner"})
            if (std::string(other) != Of(m_grouping).element) AddTextElement(other, "");
        AddTextElement("DaysCreated", "");
        AddTextElement("DaysUpdated", "");
        // Marks the row as a group total; the grand total carries 2, and detail rows do not have
        // the element.
        AddTextElement("IsTBTotal", "1");
        doc.LeaveElement();
    }
}

void CReportTicketsOpen::WriteGrandTotal(int count) {
    if (IsCSV()) {
        std::string line;
        FormatString(line, "\"Grand Total\",%d,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n",
                     count);
        WriteFile(line);
        return;
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Row", nullptr, false, true);
    doc.EnterElement();
    // Held as a std::string so that the comparison below is by text and not by pointer.
    const std::string element = Of(m_grouping).element;
    for (const char* name : {"Owner", "TicketBox", "Category"})
        AddTextElement(name, element == name ? "Grand Total" : "");
    AddTextElement("TicketID", std::to_string(count));
    for (const char* empty :
         {"Subject", "DateCreated", "State", "Notes", "DateUpdated", "DaysCreated", "DaysUpdated"})
        AddTextElement(empty, "");
    AddTextElement("IsTBTotal", "2");
    doc.LeaveElement();
}
