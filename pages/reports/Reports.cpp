// The report base: run sequence, CSV download through a private temporary file, summary-period
// columns and labels, the per-period row loop with its line limit, and the print frame page.
#include "pages/reports/Reports.h"

#include <climits>

#include "foundation/BaseUtils.h"
#include "foundation/CsvText.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/reports/Reports.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Chart rows take their colour by position, so reordering entries recolours existing charts. The
// size below is derived from the array, so adding or dropping a colour changes the wrap-around
// without any other edit here.
const char* const kPalette[] = {"#FF9966", "#C2A00E", "#71A214", "#3399CC", "#CC99FF",
                                "#FF9999", "#00CC99", "#A00000", "#0000A0", "#FFFF00",
                                "#00FF00", "#FF0000", "#0000FF", "#800080", "#FFA000",
                                "#00FFFF", "#008080", "#FF00A0", "#CCCCCC"};
constexpr int kPaletteSize = sizeof(kPalette) / sizeof(kPalette[0]);

// Indexed from 0 while month numbers start at 1, so a reader subtracts one: month 3 is at index 2,
// "March".
const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// The order has to match the 1 to 7 numbering that GetWeekdayName accepts, Sunday being 1.
const char* const kWeekdayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

std::string DateText(const TIMESTAMP_STRUCT& when) {
    CORVString text;
    GetDateTimeString(&when, sizeof(TIMESTAMP_STRUCT), &text, true, false);
    return text.str();
}

}  // namespace

std::string SubTitleRange(const TIMESTAMP_STRUCT& start, const TIMESTAMP_STRUCT& end) {
    // Only the years are compared, and both ends must be open: 1900 to 9999 gives "[All Dates]",
    // while 1900 to 2020 still prints its two dates.
    if (start.year <= 1900 && end.year >= 9999) return " [All Dates]";
    return " [" + DateText(start) + " - " + DateText(end) + "]";
}

const char* GetChartColor(int index) {
    // In C++ the remainder keeps the sign of the index, so -1 gives -1 and needs the palette size
    // added to land on slot 18. Index 20 gives slot 1.
    int slot = index % kPaletteSize;
    if (slot < 0) slot += kPaletteSize;
    return kPalette[slot];
}

TicketGrouping GroupingFromType(const std::string& type) {
    // The comparison is exact and case-sensitive, so "TicketBox" or a missing parameter ends up
    // grouped by owner.
    if (type == "ticketbox") return TicketGrouping::kTicketBox;
    if (type == "ticketcategory") return TicketGrouping::kTicketCategory;
    return TicketGrouping::kOwner;
}

int GroupingObjectType(TicketGrouping grouping) {
    // The entries must stand in the numeric order of TicketGrouping, because ForGrouping uses the
    // enumerator itself as the index.
    static const int kTypes[] = {kObjectTicketBox, kObjectTicketCategory, kObjectAgent};
    return ForGrouping(kTypes, grouping);
}

CReport::CReport(CISAPIData* request) : CXMLDataClass(request) {
    RequireAccess(kObjectStandardReports, 0, kAccessView);
    // ReadDateRange later fills in just the date parts, so this time of day survives and the range
    // takes in the whole last day. m_start keeps its zeroed time, midnight.
    m_end.hour = 23;
    m_end.minute = 59;
    m_end.second = 59;
}

// Run sequence ------------------------------------------------------------------------------------

int CReport::RunReport(PageEntry_t& entry) {
    static const CActionMap<CReport, PageEntry_t&> kActions{{"download", &CReport::CreateTempFile}};
    try {
        // The action comes first because a download sets m_csvMode, which decides below whether a
        // form is built and where WriteReport's lines go.
        kActions.Dispatch(*this, kDownloadField.Read(*m_request).action, entry);
        ParseOptions();
        if (!m_csvMode) AddOptionsForm();
        // m_run starts out false, so a page shows its form alone unless something such as its
        // ParseOptions sets the flag.
        if (m_run) WriteReport();
    } catch (...) {
        // Nothing half-written is ever sent: the runtime answers with its error page instead.
        m_csv.Discard();
        // Rethrows the original exception with its type intact; CloseFile below is then skipped.
        throw;
    }
    // Also reached in page mode, where no file was created, so closing must tolerate that.
    CloseFile();
    return 0;
}

// CSV download ------------------------------------------------------------------------------------

void CReport::CreateTempFile(PageEntry_t& entry) {
    // Checked before anything is created, so a refused user leaves no file behind. The constructor
    // asked only for view access.
    RequireAccess(kObjectStandardReports, 0, kAccessChange);
    m_csv.Create(entry);
    // Set only once the file exists: if Create throws, the page is still in page mode when the
    // exception reaches RunReport.
    m_csvMode = true;
}

void CReport::WriteFile(const std::string& text) {
    m_csv.Write(text);
}

void CReport::CloseFile() {
    m_csv.Close();
}

// Summary periods ---------------------------------------------------------------------------------

void CReport::AddPeriodSlots(CSqlBuilder& slots) const {
    // Flags of month, week, day, hour and weekday; the year is always a part.
    static const int kFlags[][5] = {
        {1, 0, 1, 1, 0},  // hour
        {1, 0, 1, 0, 1},  // day, with its weekday
        {0, 1, 0, 0, 0},  // week
        {1, 0, 0, 0, 0},  // month
        {0, 0, 0, 0, 0},  // year
    };
    // The period can come straight from the request and is about to index a table of five rows, so
    // anything outside 0 to 4 has to stop here.
    if (m_summaryPeriod < kPeriodHour || m_summaryPeriod > kPeriodYear)
        ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    const int* flags = kFlags[m_summaryPeriod];
    // The CSV label has no weekday, so the download does not group by one.
    const bool weekday = flags[4] && !m_csvMode;
    // A part whose flag is 0 reads as 0 in every row and so splits nothing. With the week period,
    // 31 March and 1 April of the same week share one row because the month is switched off.
    slots.Integer("month", flags[0])
        .Integer("week", flags[1])
        .Integer("day", flags[2])
        .Integer("hour", flags[3])
        .Integer("dw", weekday ? 1 : 0);
}

void CReport::GetPeriodLabel(CORVString& out) const {
    // Works on m_period, which must hold the current row's parts before the call. An unknown
    // period leaves the output text as it was.
    switch (m_summaryPeriod) {
        case kPeriodHour:
            // The hour is padded to two places with a blank, so hour 9 gives "5/3/2024  9:00" with
            // two spaces.
            out.Format("%d/%d/%d %2d:00", m_period.month, m_period.day, m_period.year,
                       m_period.hour);
            break;
        case kPeriodDay:
            // Must agree with AddPeriodSlots: in a download the weekday part is 0, which
            // GetWeekdayName would reject with an exception.
            if (m_csvMode) {
                out.Format("%d/%d/%d", m_period.month, m_period.day, m_period.year);
            } else {
                CORVString weekday;
                GetWeekdayName(weekday, m_period.weekday);
                out.Format("%d/%d/%d - %s", m_period.month, m_period.day, m_period.year,
                           weekday.c_str());
            }
            break;
        case kPeriodWeek:
            out.Format("Week %d of %d", m_period.week, m_period.year);
            break;
        case kPeriodMonth:
            // A month outside 1 to 12 gives an empty name, so the label is just a space and the
            // year instead of a read past the table.
            out.Format(
                "%s %d",
                m_period.month >= 1 && m_period.month <= 12 ? kMonthNames[m_period.month - 1] : "",
                m_period.year);
            break;
        case kPeriodYear:
            out.Format("%d", m_period.year);
            break;
        default:
            break;
    }
}

void CReport::GetWeekdayName(CORVString& out, int weekday) {
    // This also rejects 0, the value a row carries when its statement did not group by weekday.
    if (weekday < 1 || weekday > 7) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    out = kWeekdayNames[weekday - 1];
}

// Shared steps of the pages -----------------------------------------------------------------------

bool CReport::HasMaxLines() const {
    return kMaxLinesGiven.Read(*m_request).lines.has_value();
}

std::string CReport::ReportType() const {
    return kTypeField.Read(*m_request).type;
}

int CReport::ReportTypeNumber() const {
    return kTypeNumberField.Read(*m_request).type;
}

void CReport::ReadDateRange() {
    // Seeded with the current preset, so a request without one keeps the value m_datePreset
    // already had.
    DateStartForm start{m_datePreset};
    kDateStartForm.ReadInto(*m_request, start);
    m_datePreset = start.preset;
    CORVString(start.start).GetDate(m_start);
    CORVString(kDateEndField.Read(*m_request).end).GetDate(m_end);
}

void CReport::ReadMaxLines() {
    m_maxLines = kMaxLinesField.Read(*m_request).lines;
    // A negative limit would reach the database as a negative TOP count.
    if (m_maxLines < 0) m_maxLines = 0;
}

std::optional<int> CReport::FirstPicked(std::initializer_list<Picker> pickers) const {
    const Pickers given = kPickerForm.Read(*m_request);
    // Listed in the order of the Picker enumerators, which serve as indexes below; a new picker
    // needs its entry at the same position.
    const std::optional<int> byPicker[] = {given.ticketBox, given.agent, given.routingRule,
                                           given.category, given.source};
    // The caller's order decides, not the form's: asked for agent then ticket box with both given,
    // the agent wins. Presence is what counts, so an id of 0 is a valid pick.
    for (const Picker picker : pickers)
        if (const std::optional<int>& id = byPicker[static_cast<int>(picker)]) return id;
    return std::nullopt;
}

void CReport::ReadSummaryPeriod() {
    m_summaryPeriod = kSummaryPeriodField.Read(*m_request).period;
}

int CReport::TopCount() const {
    // The extra row lets the row loops notice that more exists: a limit of 250 asks for 251, and
    // row 251 brings the notice. INT_MAX is returned as it is, since adding one would overflow.
    return m_maxLines >= INT_MAX ? INT_MAX : (m_maxLines < 0 ? 0 : m_maxLines) + 1;
}

void CReport::AddTextElement(const char* name, const std::string& text) {
    PageDoc().AddElement(name, text.empty() ? nullptr : text.c_str(), false, true);
}

void AddChartRow(CXMLDocument& doc, int index, const std::string& label,
                 const std::vector<std::string>& values, bool quotesEscaped) {
    CXMLScope row(doc, "Row");
    row.Attr("Color", GetChartColor(index));
    doc.AddElement("Cell", label, false, true);
    // Escaping works on a copy, so the Cell above keeps the label as given.
    CORVString escaped(label);
    escaped.EscapeJavaScript(quotesEscaped);
    doc.AddElement("NameEsc", escaped.str(), false, true);
    for (const std::string& value : values) doc.AddElement("Cell", value, false, true);
}

// The leading :: in the body is needed: without it the name would resolve to this member, which
// hides the free function.
void CReport::AddChartRow(int index, const std::string& label,
                          const std::vector<std::string>& values) {
    ::AddChartRow(PageDoc(), index, label, values, true);
}

void CReport::WriteChartLine(int index, const std::string& label,
                             const std::vector<std::string>& values) {
    if (!m_csvMode) {
        AddChartRow(index, label, values);
        return;
    }
    // The label becomes the first field of the line; the index matters only for the colour of a
    // page row.
    std::vector<std::string> fields = {label};
    fields.insert(fields.end(), values.begin(), values.end());
    WriteFile(CsvLine(fields));
}

std::string CReport::CsvLine(const std::vector<std::string>& fields) {
    std::string line;
    // The separator depends on whether the line is still empty. Even an empty first field leaves
    // two quotes in it, so {"", "b"} correctly becomes "","b".
    for (const std::string& field : fields)
        line += (line.empty() ? "\"" : ",\"") + CsvEscaped(field) + "\"";
    return line + "\r\n";
}

void CReport::WriteShareRows(const char* head, const char* valueHead,
                             const std::vector<std::pair<int, int>>& rows, int total,
                             NameGetter nameOf, const char* unknownName) {
    if (m_csvMode) {
        WriteFile(CsvLine({head, valueHead, "Percentage"}));
    } else {
        AddTextElement("Column", head);
        AddTextElement("Column", valueHead);
        AddTextElement("Column", "Percentage");
    }
    int written = 0;
    for (const auto& [id, count] : rows) {
        std::string name;
        if (!(this->*nameOf)(id, name)) name = unknownName;
        // Shares are measured against the total passed in, not the sum of the rows, so they need
        // not add up to 100. A count of 1 out of 3 prints as 33.33, and a zero total gives 0.00
        // instead of dividing by zero.
        const double share =
            total == 0 ? 0.0 : static_cast<double>(static_cast<long double>(count) / total * 100);
        std::string percent;
        FormatString(percent, "%.2f", share);
        WriteChartLine(written, name, {std::to_string(count), percent});
        ++written;
    }
    if (m_csvMode && written == 0) WriteFile("No results returned\r\n");
    AddTextElement("Results", "");
}

void CReport::WriteLimitNotice(const char* csvText, const char* pageText) {
    if (m_csvMode)
        WriteFile(std::string(csvText) + "\r\n");
    else
        AddTextElement("Information", pageText);
}

std::string CReport::CsvEscaped(const std::string& text) {
    return CsvCellText(text);
}

void CReport::TakeIdCollection(const std::vector<int>& list, std::vector<int32_t>& ids,
                               int& selected) {
    // The ids are collected even when -1 is among them: {5, -1} leaves 5 in the list with selected
    // -1, while {-1, 5} ends with selected 0. Callers should therefore look at selected before the
    // ids. An empty list changes neither.
    for (int id : list) {
        if (id == -1) {
            selected = -1;
        } else {
            selected = 0;
            ids.push_back(id);
        }
    }
}

std::string CReport::SubTitleText(const std::string& selection) const {
    return selection + SubTitleRange(m_start, m_end);
}

void CReport::WriteSubTitle(const std::string& selection) {
    AddTextElement("SubTitle", SubTitleText(selection));
}

void CReport::WritePeriodRows(const PeriodStatement& statement, CSqlBuilder slots,
                              const std::function<std::string(int value)>& valueText) {
    // Runs before the query, so an unknown period throws without touching the database.
    AddPeriodSlots(slots);
    WriteLimitedChartLines(
        statement.All(Db(), slots, m_start, m_end),
        [&](const PeriodRow& row, std::string& label, std::vector<std::string>& values) {
            // GetPeriodLabel reads the member, not the row, so this has to come first.
            m_period = row.period;
            CORVString period;
            GetPeriodLabel(period);
            label = period.str();
            values = {valueText(row.value)};
        });
}

void CReport::WriteLimitedLines(
    const std::function<bool()>& more,
    const std::function<void(std::string& label, std::vector<std::string>& values)>& line) {
    int written = 0;
    // Kept apart from the written count because a limit of 0 with rows waiting writes none, yet
    // must show the limit notice and not "No results returned".
    bool fetched = false;
    while (more()) {
        fetched = true;
        // Tested only once a further row is known to exist. With a limit of 2, two rows end the
        // loop without a notice, while a third brings it and is never formatted.
        if (written == m_maxLines) {
            WriteLimitNotice("Maximum line limit reached", "Maximum line limit reached");
            break;
        }
        std::string label;
        std::vector<std::string> values;
        // This call has to consume the row, since more() only looks; otherwise the same row would
        // repeat up to the limit.
        line(label, values);
        WriteChartLine(written++, label, values);
    }
    if (m_csvMode && !fetched) WriteFile("No results returned\r\n");
}

// Print frame -------------------------------------------------------------------------------------

int CPrintReport::Run(PageEntry_t&) {
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    CORVString text;
    GetDateTimeString(&now, sizeof(now), &text, true, true);
    CXMLDocument& doc = PageDoc();
    doc.AddElement("PrintReport", nullptr, false, true);
    // GetChild refers to the element just added, so nothing may be added to the document between
    // these two calls.
    doc.SetAttribute(doc.GetChild(), "Date", text.str());
    return 0;
}
