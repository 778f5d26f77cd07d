// CReport: the base of the report pages (the run sequence, the switch to a CSV download through a
// private temporary file, summary periods with their labels, the line limit and the options-form
// writers), the chart palette, and CPrintReport, the printable frame of a report.
#pragma once

#include <sqltypes.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/ODBCConn.h"
#include "db/SqlBuilder.h"
#include "db/Statement.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/reports/CsvFile.h"

class CListCache;
class CORVString;
class CXMLDocument;

// Summary periods of the per-period reports.
enum : int {
    kPeriodHour = 0,
    kPeriodDay = 1,
    kPeriodWeek = 2,
    kPeriodMonth = 3,
    kPeriodYear = 4,
};

// The colour of chart row `index`: a 19-colour palette, repeated.
const char* GetChartColor(int index);

// The dates of a subtitle, " [start - end]" in short dates; " [All Dates]" for the range the
// options form's "All Dates" asks for (the first and the last date there are), whose dates say
// nothing to the reader.
std::string SubTitleRange(const TIMESTAMP_STRUCT& start, const TIMESTAMP_STRUCT& end);

// How the ticket reports group their tickets, chosen by the URL parameter "type": "ticketbox",
// "ticketcategory", anything else by owner.
enum class TicketGrouping { kTicketBox = 0, kTicketCategory = 1, kOwner = 2 };
TicketGrouping GroupingFromType(const std::string& type);
// The entry of a grouping in a table of three: ticket box, ticket category, owner.
template <class T>
const T& ForGrouping(const T (&table)[3], TicketGrouping grouping) {
    return table[static_cast<int>(grouping)];
}
// The access object type of a grouping's objects (ticket boxes, ticket categories, agents).
int GroupingObjectType(TicketGrouping grouping);

// A chart row of a report page: Row with its Color, the label as Cell and (script-escaped)
// NameEsc, then one Cell per value. quotesEscaped is EscapeJavaScript's choice for the label.
void AddChartRow(CXMLDocument& doc, int index, const std::string& label,
                 const std::vector<std::string>& values, bool quotesEscaped);

// The date parts of a summary period: a row of a per-period statement has them, then the value.
// The statement selects DATEPART(year, ...) and the month, week, day, hour and weekday parts each
// multiplied by its flag ({month}, {week}, {day}, {hour}, {dw}), and groups and orders by those
// six columns (by position): the parts a period does not use are 0 and group nothing apart, and
// the column count stays the same for every period.
struct PeriodParts {
    int32_t year = 0, month = 0, week = 0, day = 0, hour = 0, weekday = 0;
};
struct PeriodRow {
    PeriodParts period;
    int32_t value = 0;  // NULL (an average over nothing) reads as 0
    auto Columns() {
        return std::tie(period.year, period.month, period.week, period.day, period.hour,
                        period.weekday, value);
    }
};
using PeriodStatement = CStatement<PeriodRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)>;

// The choices the report forms and the schedule form offer from the database, in display order,
// texts as stored: a message source without a description is named by its address, user and
// port.
struct ReportChoice {
    int32_t id = 0;
    std::string text;
    auto Columns() { return std::tie(id, text); }
};
enum class ReportChoices {
    kTicketCategories,
    kRoutingRules,
    kStdResponseCategories,
    kMessageSources
};
// kStdResponseCategories leaves out "Uncategorized" (0) and "Drafts" (1): forms add those.
std::vector<ReportChoice> ReadReportChoices(CODBCConn& db, ReportChoices list);
// The ticket boxes or agents the page's agent may view, in the order of the cached id list,
// with their cached names (unescaped); ids without a cached name are left out. The id list's
// lock is held while rights and names are looked up, in the order the access cache itself takes
// its locks (id list, rights, names).
enum class ViewableList { kTicketBoxes, kAgents };
std::vector<ReportChoice> ReadViewableChoices(CXMLDataClass& page, CListCache& cache,
                                              ViewableList list);

class CReport : public CXMLDataClass {
public:
    // One of the page's name look-ups (GetAgentName, GetTicketBoxName, ...).
    using NameGetter = bool (CXMLDataClass::*)(int id, std::string& out);

    // Requires view access (2) on the standard reports; throws access denied otherwise.
    explicit CReport(CISAPIData* request);

    // The run sequence of RunReport.
    int Run(PageEntry_t& entry) override { return RunReport(entry); }

    // Switches the page to a CSV download: requires level 3 on the standard reports, creates
    // the private temporary file and turns the registry row into a temporary-file download.
    void CreateTempFile(PageEntry_t& entry);
    // Appends the text to the temporary file.
    void WriteFile(const std::string& text);
    void CloseFile();
    bool IsCSV() const { return m_csvMode; }
    // A CSV line of the fields, each quoted (quotes doubled).
    static std::string CsvLine(const std::vector<std::string>& fields);
    const std::string& TempPath() const { return m_csv.Path(); }

    // Fills the period flags of a per-period statement for the summary period; an unknown period
    // throws kErrInvalid.
    void AddPeriodSlots(CSqlBuilder& slots) const;
    // The label of the period m_period.
    void GetPeriodLabel(CORVString& out) const;
    // 1 Sunday ... 7 Saturday; any other number throws kErrInvalid.
    static void GetWeekdayName(CORVString& out, int weekday);

    // Options-form fields: each adds one FORM_FIELD to the current ROW and leaves the document
    // on that ROW with the field as its child position.
    void AddSummaryPeriodField(const char* label, int selected);
    void AddDateRangeField(int selected);
    void AddMaxLinesField(int value);
    void AddMessageTypeField(int selected);
    void AddActionTypeField(int selected);
    void AddSortByField(int selected);
    void AddSortDirectionField(int selected);
    void AddTicketBoxField(int selectedId);
    void AddAgentField(int selectedId);
    void AddTicketCategoryField(int selectedId);
    void AddRoutingRuleField(int selectedId);
    void AddStdCategoryField(int selectedId);
    void AddMessageSourceField(int selectedId);
    void AddTicketStateField(int selectedId, bool submitOnChange);
    // The picker of a grouping's objects: ticket boxes, ticket categories or agents.
    void AddGroupingField(TicketGrouping grouping, int selectedId);
    // The name of a grouping's object; false when there is none to show (an unknown category is
    // still "Unassigned", agent 0 the "Routing Engine").
    bool GetGroupingName(TicketGrouping grouping, int id, std::string& out);
    // A TYPE "CHECK" field named `name`, with its label.
    void AddCheckField(const char* name, bool checked, const char* label);

    int m_summaryPeriod = kPeriodDay;
    int m_maxLines = 250;
    PeriodParts m_period;

protected:
    // The run sequence every report page shares: "Action" = "download" switches to CSV,
    // then ParseOptions, the form (XML only), and WriteReport when the run flag is set. A
    // failure in CSV mode removes the temporary file before it propagates.
    int RunReport(PageEntry_t& entry);
    virtual void ParseOptions() = 0;
    virtual void AddOptionsForm() = 0;
    // The header, query and rows in the page's own order; called only when m_run is set.
    virtual void WriteReport() = 0;

    // Form skeleton: Title, HelpPath (and CanSched for a page that can be scheduled) and an
    // entered REPORT_OPTIONS; rows are entered in turn.
    void BeginOptionsForm(const char* title, const char* helpPath, bool fullLabels,
                          bool canSchedule = false);
    void BeginRow(const char* height = nullptr);
    void EndRow();
    // A row holding one TYPE "NONE" field that fills the rest of the form.
    void AddFillerRow(const char* height);
    void EndOptionsForm();
    // Ends the first row with the date range, which spans rowSpan rows beside the fields below.
    void EndFirstRow(int rowSpan);
    // Rows of their own: the summary period ("Summary Period:"), the line limit.
    void AddSummaryPeriodRow();
    void AddMaxLinesRow();
    // The line limit's row, a filler and the end of the form.
    void EndLimitedForm();
    // The form of the reports over chosen objects in a date range: the grouping's picker, the
    // date range beside it, the line limit below, then a filler.
    void AddChosenRangeForm(const char* title, const char* helpPath, TicketGrouping grouping,
                            int selectedId);
    // Sets an attribute on the field just written.
    void SetFieldAttribute(const char* name, int value);

    // Whether the URL carries "MAX_LINES", whatever its value: the options form was sent.
    bool HasMaxLines() const;
    // The page's variant: the URL parameter "type", "" without it.
    std::string ReportType() const;
    // The page's variant as a number: "type", required.
    int ReportTypeNumber() const;
    // The form's preset "DATE_RANGE_SEL" (if given) into m_datePreset, "START_DATE" and
    // "END_DATE" (both required) into the date parts of m_start and m_end.
    void ReadDateRange();
    // The line limit from "MAX_LINES" (required).
    void ReadMaxLines();
    // The summary period from "SUMMARY_PERIOD_SEL" (required).
    void ReadSummaryPeriod();
    // The object pickers of the options forms, in the order of the form's fields.
    enum class Picker { kTicketBox, kAgent, kRoutingRule, kCategory, kSource };
    // The id of the first of pickers the URL gives, in the order given.
    std::optional<int> FirstPicked(std::initializer_list<Picker> pickers) const;
    // A TOP count of one row more than the limit.
    int TopCount() const;
    // The selection text, then its SubTitleRange, angle brackets escaped; WriteSubTitle writes
    // it as SubTitle.
    std::string SubTitleText(const std::string& selection) const;
    void WriteSubTitle(const std::string& selection);
    // A child of the page's root; an empty text gives an empty element.
    void AddTextElement(const char* name, const std::string& text);
    // A chart row: Row with its Color, the label as Cell and (script-escaped) NameEsc, then one
    // Cell per value.
    void AddChartRow(int index, const std::string& label, const std::vector<std::string>& values);
    // One result line: in CSV every field quoted (quotes doubled), else a chart row.
    void WriteChartLine(int index, const std::string& label,
                        const std::vector<std::string>& values);
    // A share report's table: the column heads (the object's head, valueHead, "Percentage"),
    // then per (object id, count) row the object's name (unknownName where nameOf knows none),
    // the count and its share of total in percent; a download without rows says "No results
    // returned". Then the empty Results.
    void WriteShareRows(const char* head, const char* valueHead,
                        const std::vector<std::pair<int, int>>& rows, int total, NameGetter nameOf,
                        const char* unknownName);
    // The line-limit notice: a line of the CSV file, or an Information element.
    void WriteLimitNotice(const char* csvText, const char* pageText);
    // The text with its double quotes doubled, for a quoted CSV field.
    static std::string CsvEscaped(const std::string& text);

    // Walks a list of ids as the options forms send it (a declared std::vector<int> field, read
    // by the one strict rule): -1 chooses every object and sets `selected` to -1, any other id
    // sets it to 0 and is appended to `ids`. So the last item decides between all objects and
    // the listed ones.
    static void TakeIdCollection(const std::vector<int>& list, std::vector<int32_t>& ids,
                                 int& selected);

    // The chart lines of the rows, at most the line limit of them; line(row, label, values)
    // gives the label and values of a row. The first row beyond the limit gives way to the
    // notice "Maximum line limit reached"; a download without any row says "No results
    // returned".
    template <class Row, class Line>
    void WriteLimitedChartLines(const std::vector<Row>& rows, const Line& line) {
        size_t next = 0;
        WriteLimitedLines([&] { return next < rows.size(); },
                          [&](std::string& label, std::vector<std::string>& values) {
                              line(rows[next++], label, values);
                          });
    }
    // Each row through write, at most the line limit of them: the first row beyond gives way to
    // the notice "Max row limit reached" ("Max line limit reached" on the page); a download
    // without rows says "No results returned". A limit of 0 stops at the first row, which is no
    // empty result. Returns the number of rows written.
    template <class Row, class Write>
    int WriteLimitedRows(const std::vector<Row>& rows, const Write& write) {
        int written = 0;
        for (const Row& row : rows) {
            if (written == m_maxLines) {
                WriteLimitNotice("Max row limit reached", "Max line limit reached");
                break;
            }
            write(row);
            ++written;
        }
        if (IsCSV() && rows.empty()) WriteFile("No results returned\r\n");
        return written;
    }
    // All rows of a statement that starts "SET ROWCOUNT": the connection's row limit is
    // cleared again however the call ends, so that it holds for this statement alone.
    template <class Row, class... Params, class... Args>
    std::vector<Row> AllUnderRowCount(const CStatement<Row(Params...)>& statement,
                                      const CSqlBuilder& slots, const Args&... args) {
        struct Reset {
            CODBCConn& db;
            ~Reset() { db.SetRowLimit(0); }
        } reset{Db()};
        return statement.All(Db(), slots, args...);
    }
    // The rows of a per-period report: the statement (with the period parts of PeriodRow) runs
    // over the date range with the given slots and the period's flags; valueText formats the
    // value of a row.
    void WritePeriodRows(const PeriodStatement& statement, CSqlBuilder slots,
                         const std::function<std::string(int value)>& valueText);

    bool m_run = false;
    int m_datePreset = 0;
    TIMESTAMP_STRUCT m_start{};
    TIMESTAMP_STRUCT m_end{};

private:
    // The line loop of both: more says whether a row is left; line reads it.
    void WriteLimitedLines(
        const std::function<bool()>& more,
        const std::function<void(std::string& label, std::vector<std::string>& values)>& line);

    bool m_csvMode = false;
    CCsvFile m_csv;
};

class CPrintReport : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t& entry) override;
};
