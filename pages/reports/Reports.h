// CReport: the base of the report pages (the run sequence, the switch to a CSV download through a
// private temporary file, summary periods with their labels, the line limit and the options-form
// writers), the chart palette, and CPrintReport, the printable frame of a report.
#pragma once

#include <sqltypes.h>

#include <functional>
#include <string>

#include "archive/UniqueFd.h"
#include "pages/framework/XMLDataClass.h"

class CORVString;

// Object type of the access checks of every report page.
constexpr int kObjectStandardReports = 7;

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

class CReport : public CXMLDataClass {
public:
    // Requires view access (2) on the standard reports; throws access denied otherwise.
    explicit CReport(CISAPIData* request);

    // Switches the page to a CSV download: requires level 3 on the standard reports, creates
    // the private temporary file and turns the registry row into a temporary-file download.
    void CreateTempFile(PageEntry_t& entry);
    // Appends the text to the temporary file.
    void WriteFile(const std::string& text);
    void CloseFile();
    bool IsCSV() const { return m_csvMode; }
    const std::string& TempPath() const { return m_tempPath; }

    // The DATEPART list of the summary period over `column`; binds the matching period fields
    // as the next result columns of the worker's statement.
    void GetDatePartColumns(CORVString& out, const char* column);
    // The label of the period the last fetched row belongs to.
    void GetPeriodLabel(CORVString& out) const;
    // 1 Sunday ... 7 Saturday; any other number throws 771.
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

    int m_summaryPeriod = kPeriodDay;
    int m_maxLines = 250;
    int m_periodYear = 0;
    int m_periodMonth = 0;
    int m_periodWeek = 0;
    int m_periodDay = 0;
    int m_periodHour = 0;
    int m_periodWeekday = 0;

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
    // Sets an attribute on the field just written.
    void SetFieldAttribute(const char* name, int value);

    // "START_DATE" and "END_DATE" (both required) into the date parts of m_start and m_end.
    void ReadDateRange();
    // The line limit from "MAX_LINES" (required).
    void ReadMaxLines();
    // A TOP count of one row more than the limit.
    int TopCount() const;
    // SubTitle: the selection text, then " [start - end]", angle brackets escaped.
    void WriteSubTitle(const std::string& selection);
    // A child of the page's root; an empty text gives an empty element.
    void AddTextElement(const char* name, const std::string& text);

    // The fused query and rows of the per-period reports: buildSql makes the statement text
    // from the DATEPART list over `column`; the statement selects the period columns and one
    // integer value and takes the start and end dates as its two parameters. valueText
    // formats the value of a row.
    void WritePeriodRows(const char* column,
                         const std::function<std::string(const std::string&)>& buildSql,
                         std::string (*valueText)(int value));

    bool m_run = false;
    int m_datePreset = 0;
    TIMESTAMP_STRUCT m_start{};
    TIMESTAMP_STRUCT m_end{};

private:
    bool m_csvMode = false;
    std::string m_tempPath;
    CUniqueFd m_tempFile;
};

class CPrintReport : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t& entry) override;
};
