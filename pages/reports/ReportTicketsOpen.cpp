// The open tickets report: the group counts first, then at most the line limit of tickets in group
// order, each group followed by its total and the listing by the grand total. Agents other than
// administrators see by category or owner only the tickets of boxes they may view.
#include "pages/reports/ReportTicketsOpen.h"

#include "db/ODBCQuery.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"

namespace {

// What differs between the three groupings.
struct Grouping {
    const char* title;
    const char* groupColumn;
    const char* idColumn;
    const char* groupJoin;  // the counted groups ("x") joined to their names
    const char* all;
    const char* multiple;
    const char* csvHeader;
    const char* element;  // the element of the group's own text
};

// By grouping: ticket box, ticket category, owner.
const Grouping kGroupings[] = {
    {"Open Tickets by TicketBox", "tb.Name", "t.TicketBoxID",
     "INNER JOIN TicketBoxes tb ON x.GroupID=tb.TicketBoxID ", "All TicketBoxes",
     "Multiple TicketBoxes",
     "TicketBox,ID,Subject,Created,State,Notes,Updated,Category,Owner,Days Created,Days "
     "Updated",
     "TicketBox"},
    {"Open Tickets by Ticket Category", "tc.Description", "t.TicketCategoryID",
     "INNER JOIN TicketCategories tc ON x.GroupID=tc.TicketCategoryID ", "All Ticket Categories",
     "Multiple Ticket Categories",
     "Category,ID,Subject,Created,State,Notes,Updated,TicketBox,Owner,Days Created,Days "
     "Updated",
     "Category"},
    {"Open Tickets by Owner", "a.Name", "t.OwnerID",
     "LEFT OUTER JOIN Agents a ON x.GroupID = a.AgentID ", "All Owners", "Multiple Owners",
     "Owner,ID,Subject,Created,State,Notes,Updated,TicketBox,Category,Days Created,Days "
     "Updated",
     "Owner"}};

const Grouping& Of(TicketGrouping grouping) {
    return ForGrouping(kGroupings, grouping);
}

// Agents without general view rights on ticket boxes see a box only through an explicit grant.
constexpr const char* kGrantedBox =
    "EXISTS (SELECT TOP 1 AccessControlID FROM AccessControl WHERE ObjectID = tb.ObjectID AND "
    "AccessLevel >=2 AND (AgentID=%d OR GroupID IN (SELECT GroupID FROM AgentGroupings WHERE "
    "AgentID=%d)))";

// A history row of these actions (read marks) is no update of the ticket.
constexpr const char* kLastUpdate =
    "(SELECT TOP 1 (DateTime) FROM TicketHistory WHERE TicketID=t.TicketID AND TicketActionID <> "
    "9 AND TicketActionID <> 12 ORDER BY DateTime DESC)";

std::string DateTimeText(const TIMESTAMP_STRUCT& when, SQLLEN indicator) {
    CORVString text;
    GetDateTimeString(&when, indicator, &text, true, true);
    return text.str();
}

std::string Text(const char* buffer, SQLLEN indicator) {
    return indicator == SQL_NULL_DATA ? std::string() : std::string(buffer);
}

}  // namespace

void CReportTicketsOpen::ParseOptions() {
    std::string type;
    m_request->GetURLString("type", type, true);
    m_grouping = GroupingFromType(type);
    if (!HasURLParam("MAX_LINES")) return;
    ReadIdCollection("IDCollection", m_ids, m_scope);
    m_request->GetURLInt("DATE_RANGE_SEL", m_datePreset, true);
    ReadMaxLines();
    ReadDateRange();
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

void CReportTicketsOpen::BuildAccessFilter(bool detailQuery, std::string& join,
                                           std::string& condition) {
    join.clear();
    condition.clear();
    if (SessionIsAdmin() || m_grouping == TicketGrouping::kTicketBox) return;
    join = detailQuery ? "INNER JOIN Objects o ON tb.ObjectID=o.ObjectID "
                       : "INNER JOIN TicketBoxes tb ON t.TicketBoxID=tb.TicketBoxID INNER JOIN "
                         "Objects o ON tb.ObjectID=o.ObjectID ";
    std::string granted;
    FormatString(granted, kGrantedBox, SessionAgentID(), SessionAgentID());
    if (GetAccessLevel(kObjectTicketBox, 0) >= kAccessView)
        condition = " AND (UseDefaultRights=1 OR (UseDefaultRights=0 AND " + granted + "))";
    else
        condition = " AND (UseDefaultRights=0 AND " + granted + ")";
}

std::string CReportTicketsOpen::Conditions(const std::string& accessCondition) const {
    std::string text =
        "WHERE t.DateCreated BETWEEN ? AND ? AND t.IsDeleted = 0 AND "
        "t.TicketStateID > 1";
    if (m_scope != -1) text += IdCondition(Of(m_grouping).idColumn, m_ids);
    return text + accessCondition + " ";
}

void CReportTicketsOpen::BindConditionParameters() {
    BindDateRange();
    if (m_scope != -1) BindIds(m_ids);
}

void CReportTicketsOpen::ReadGroupCounts() {
    const Grouping& g = Of(m_grouping);
    std::string join, condition;
    BuildAccessFilter(false, join, condition);
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    char name[1024] = {};
    SQLLEN nameLen = 0;
    int32_t count = 0;
    query.BindCol(name, sizeof name, &nameLen);
    query.BindCol(count);
    BindConditionParameters();
    // Counted per id first (one index holds what that needs), then summed per name: two boxes
    // of the same name are one group.
    const std::string sql =
        std::string("SELECT ") + g.groupColumn + ", SUM(x.TicketCount) FROM (SELECT " + g.idColumn +
        " AS GroupID, COUNT(1) AS TicketCount FROM Tickets t " + join + Conditions(condition) +
        "GROUP BY " + g.idColumn + ") x " + g.groupJoin + "GROUP BY " + g.groupColumn +
        " ORDER BY " + g.groupColumn;
    query.Execute(sql.c_str());
    while (query.Fetch() == 0) {
        const bool noOwner = nameLen == SQL_NULL_DATA && m_grouping == TicketGrouping::kOwner;
        m_groups.push_back({noOwner ? std::string("None") : Text(name, nameLen), count});
    }
}

int CReportTicketsOpen::ReadGrandTotal() {
    std::string join, condition;
    BuildAccessFilter(false, join, condition);
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    int32_t count = 0;
    query.BindCol(count);
    BindConditionParameters();
    const std::string sql = "SELECT COUNT(1) FROM Tickets t " + join + Conditions(condition);
    query.Execute(sql.c_str());
    return query.Fetch() == 0 ? count : -1;
}

void CReportTicketsOpen::WriteRows() {
    if (IsCSV()) WriteFile(std::string(Of(m_grouping).csvHeader) + "\r\n");
    if (m_scope == -1) {
        RequireAdmin();
    } else {
        for (int32_t id : m_ids) RequireAccess(GroupingObjectType(m_grouping), id, kAccessView);
    }
    ReadGroupCounts();

    const Grouping& g = Of(m_grouping);
    std::string join, condition;
    BuildAccessFilter(true, join, condition);
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    char box[1024] = {}, subject[1024] = {}, state[256] = {}, category[1024] = {}, owner[1024] = {};
    SQLLEN boxLen = 0, subjectLen = 0, stateLen = 0, categoryLen = 0, ownerLen = 0;
    SQLLEN createdLen = 0, updatedLen = 0, daysCreatedLen = 0, daysUpdatedLen = 0;
    int32_t ticketId = 0, notes = 0, daysCreated = 0, daysUpdated = 0;
    TIMESTAMP_STRUCT created{}, updated{};
    query.BindCol(box, sizeof box, &boxLen);
    query.BindCol(ticketId);
    query.BindCol(subject, sizeof subject, &subjectLen);
    query.BindCol(created, &createdLen);
    query.BindCol(state, sizeof state, &stateLen);
    query.BindCol(notes);
    query.BindCol(updated, &updatedLen);
    query.BindCol(category, sizeof category, &categoryLen);
    query.BindCol(owner, sizeof owner, &ownerLen);
    query.BindCol(daysCreated, &daysCreatedLen);
    query.BindCol(daysUpdated, &daysUpdatedLen);
    BindConditionParameters();
    // The tickets of the listing are chosen first from the narrow columns alone (an index holds
    // them), then read whole; the order is the same both times.
    std::string joins;
    FormatString(joins,
                 "INNER JOIN TicketBoxes tb ON t.TicketBoxID=tb.TicketBoxID INNER JOIN "
                 "TicketStates ts ON t.TicketStateID=ts.TicketStateID INNER JOIN TicketCategories "
                 "tc ON t.TicketCategoryID=tc.TicketCategoryID %sLEFT OUTER JOIN Agents a ON "
                 "t.OwnerID = a.AgentID ",
                 join.c_str());
    std::string sql;
    FormatString(sql,
                 "SELECT tb.Name, t.TicketID, t.Subject, t.DateCreated, ts.Description, (SELECT "
                 "COUNT(1) FROM TicketNotes WHERE TicketID=t.TicketID), %s, tc.Description, "
                 "a.Name, DATEDIFF(day, t.DateCreated, getdate()), DATEDIFF(day, %s, getdate()) "
                 "FROM Tickets t INNER JOIN (SELECT TOP %d t.TicketID FROM Tickets t %s%sORDER BY "
                 "%s, t.TicketID) chosen ON t.TicketID=chosen.TicketID %sORDER BY %s, t.TicketID",
                 kLastUpdate, kLastUpdate, TopCount(), joins.c_str(), Conditions(condition).c_str(),
                 g.groupColumn, joins.c_str(), g.groupColumn);
    query.Execute(sql.c_str());

    // The rows are read whole first: the totals below run statements of their own.
    std::vector<Detail> rows;
    bool limited = false;
    while (query.Fetch() == 0) {
        if (static_cast<int>(rows.size()) == m_maxLines) {
            limited = true;
            break;
        }
        Detail row;
        row.box = Text(box, boxLen);
        row.ticketId = ticketId;
        row.subject = Text(subject, subjectLen);
        row.created = DateTimeText(created, createdLen);
        row.state = Text(state, stateLen);
        row.notes = notes >= 1 ? "Yes" : "No";
        row.updated = DateTimeText(updated, updatedLen);
        row.category = Text(category, categoryLen);
        row.owner = ownerLen == SQL_NULL_DATA ? std::string("None") : std::string(owner);
        // A ticket without any update has no days since its last one.
        row.daysCreated = daysCreatedLen == SQL_NULL_DATA ? "" : std::to_string(daysCreated);
        row.daysUpdated = daysUpdatedLen == SQL_NULL_DATA ? "" : std::to_string(daysUpdated);
        rows.push_back(std::move(row));
    }

    std::string previous;
    for (const Detail& row : rows) {
        const std::string& group = GroupText(row);
        if (!previous.empty() && previous != group) WriteGroupTotal(previous);
        WriteDetail(row);
        previous = group;
    }
    if (limited) WriteLimitNotice("Max row limit reached", "Max line limit reached");
    if (!rows.empty()) {
        WriteGroupTotal(previous);
        const int total = ReadGrandTotal();
        if (total >= 0) WriteGrandTotal(total);
    } else if (IsCSV() && !limited) {
        WriteFile("No results returned\r\n");
    }
}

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
        AddTextElement("TicketID", std::to_string(counted.count));
        for (const char* empty : {"Subject", "DateCreated", "State", "Notes", "DateUpdated"})
            AddTextElement(empty, "");
        for (const char* other : {"TicketBox", "Category", "Owner"})
            if (std::string(other) != Of(m_grouping).element) AddTextElement(other, "");
        AddTextElement("DaysCreated", "");
        AddTextElement("DaysUpdated", "");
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
