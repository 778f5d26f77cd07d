// The open ticket age report: open tickets counted by whole units of age since they were opened,
// youngest first; agents other than administrators count only tickets of their own categories.
#include "pages/reports/ReportOpenTicketAge.h"

#include "db/Statement.h"
#include "domain/TicketReadRule.h"
#include "foundation/BaseUtils.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "pages/framework/AccessCache.h"
#include "pages/reports/ReportOpenTicketAge.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// One bucket unit: the age expression and the labels of buckets 0, 1 and n.
struct AgeUnit {
    SqlText age;
    const char* none;
    const char* one;
    const char* many;
};

const AgeUnit kUnits[] = {
    {kAgeHours, "less than an hour", "1 hour", "%d hours"},
    {kAgeDays, "less than a day", "1 day", "%d days"},
    {kAgeWeeks, "less than a week", "1 week", "%d weeks"},
    {kAgeMonths, "less than a month", "1 month", "%d months"},
    {kAgeYears, "less than a year", "1 year", "%d years"},
};

// Texts of a grouping: the sub-title's start, its "all" text and its suffix.
struct GroupingTexts {
    const char* unknown;
    const char* all;
    const char* suffix;
    SqlText filter;  // followed by the chosen object's id
};

// By grouping: ticket box, ticket category, owner.
const GroupingTexts kGroupings[] = {
    {"Unknown TicketBox", "All TicketBoxes", " - TicketBox", kBoxIs},
    {"Unknown Ticket Category", "All Ticket Categories", " - Ticket Category", kCategoryIs},
    {"Unknown Agent", "All Agents", " - Agent", kOwnerIs}};

const GroupingTexts& Texts(TicketGrouping grouping) {
    return ForGrouping(kGroupings, grouping);
}

}  // namespace

void CReportOpenTicketAge::ParseOptions() {
    // Only a box or a category report has a picker of its own; any other type is by owner.
    m_grouping = GroupingFromType(ReportType());
    if (const std::optional<int> picked =
            FirstPicked({Picker::kTicketBox, Picker::kAgent, Picker::kCategory})) {
        m_objectId = *picked;
        m_run = true;
        ReadSummaryPeriod();
        ReadMaxLines();
    }
}

void CReportOpenTicketAge::AddOptionsForm() {
    BeginOptionsForm("Open Ticket Age", "Reporting/Open_Ticket_Totals.htm", false);
    BeginRow();
    AddGroupingField(m_grouping, m_objectId);
    AddSummaryPeriodField("Report By:", m_summaryPeriod);
    AddMaxLinesField(m_maxLines);
    EndRow();
    EndOptionsForm();
}

void CReportOpenTicketAge::WriteReport() {
    WriteHeader();
    WriteRows();
}

void CReportOpenTicketAge::WriteHeader() {
    if (IsCSV()) {
        WriteFile("Ticket Age, Number of Tickets\r\n");
    } else {
        const GroupingTexts& texts = Texts(m_grouping);
        std::string text = texts.unknown;
        if (m_objectId == -1) {
            text = texts.all;
        } else {
            std::string name;
            if (GetGroupingName(m_grouping, m_objectId, name)) text = name;
            text += texts.suffix;
        }
        AddTextElement("SubTitle", text);
        AddTextElement("Column", "Ticket Age");
        AddTextElement("Column", "Number of Tickets");
    }
    AddTextElement("Results", "");
}

void CReportOpenTicketAge::WriteRows() {
    CSqlBuilder slots;
    if (m_objectId <= 0) {
        RequireAdmin();
        slots.Text("filter", "").Text("id", "");
    } else {
        // The pickers offer only objects the agent may view; a typed id is held to the same.
        RequireAccess(GroupingObjectType(m_grouping), m_objectId, kAccessView);
        slots.Text("filter", Texts(m_grouping).filter).Integer("id", m_objectId);
    }
    if (m_summaryPeriod < kPeriodHour || m_summaryPeriod > kPeriodYear)
        ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    const AgeUnit& unit = kUnits[m_summaryPeriod];
    slots.Integer("top", TopCount()).Text("age", unit.age);

    const CSqlFragment readable =
        domain::ReadableTickets(SessionReader(), {kBoxColumn, kCategoryColumn});
    slots.Fragment("readable", readable);
    const std::vector<AgeCount> rows = kAges.All(Db(), slots, readable.Values());
    WriteLimitedChartLines(
        rows, [&](const AgeCount& row, std::string& label, std::vector<std::string>& values) {
            CORVString text;
            if (row.bucket == 0)
                text = unit.none;
            else if (row.bucket == 1)
                text = unit.one;
            else
                text.Format(unit.many, row.bucket);
            label = text.str();
            values = {std::to_string(row.count)};
        });
}
