// The standard-response usage report: uses per response in the date range under the same
// conditions as their total, so that the shares add up to 100.
#include "pages/reports/ReportStdUsage.h"

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/reports/ReportStdUsage.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// Reads a category, a date range and two include options, then writes one line per standard
// response with its uses and its share. WriteHeader runs before WriteRows, and both add the
// category column only when all categories are chosen, so header and lines keep the same width.
// The total comes from its own query and is not summed from the lines. Output goes either to a CSV
// file or into the page document.
constexpr const char* kTitle = "Standard Response Usage";

}  // namespace

void CReportStdUsage::ParseOptions() {
    const std::optional<int> category = kCategoryField.Read(*m_request).category;
    // No category means the form was not sent: m_run stays unset and the date range is not read,
    // so the form appears with its defaults.
    if (!category) return;
    m_category = *category;
    m_run = true;
    const IncludeForm include = kIncludeForm.Read(*m_request);
    m_allResponses = include.zero.has_value();
    m_includeAuto = include.automatic.has_value();
    ReadDateRange();
}

void CReportStdUsage::AddOptionsForm() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("REPORT_OPTIONS", nullptr, false, true);
    doc.EnterElement();
    BeginRow();
    AddStdCategoryField(m_category);
    EndFirstRow(4);
    BeginRow();
    AddCheckField("include_zero", m_allResponses, "Include Unused Responses");
    SetFieldAttribute("COLSPAN", 2);
    EndRow();
    BeginRow();
    AddCheckField("include_auto", m_includeAuto, "Include Auto Replies");
    SetFieldAttribute("COLSPAN", 2);
    EndRow();
    AddFillerRow("100%");
    EndOptionsForm();
    // This page names itself after its form.
    AddTextElement("Title", kTitle);
    AddTextElement("HelpPath", "Reporting/std_usage.htm");
}

void CReportStdUsage::WriteReport() {
    WriteHeader();
    WriteRows();
}

void CReportStdUsage::WriteHeader() {
    // With a single category the name would be the same on each line, so the page shows it once in
    // the sub-title instead.
    const bool withCategory = m_category == -1;
    if (IsCSV()) {
        WriteFile(withCategory
                      ? "\"Standard Response\",\"Times Used\",\"Percentage\",\"Category\"\r\n"
                      : "\"Standard Response\",\"Times Used\",\"Percentage\"\r\n");
    } else {
        std::string selection = "All Categories";
        if (!withCategory) {
            selection.clear();
            GetStdResponseCategoryName(m_category, selection);
        }
        WriteSubTitle(selection);
        for (const char* head : {"Standard Response", "Times Used", "Percentage"})
            AddTextElement("Column", head);
        if (withCategory) AddTextElement("Column", "Category");
    }
    AddTextElement("Results", "");
}

void CReportStdUsage::WriteRows() {
    // Uses recorded for agent 0 are the engine's automatic replies.
    CSqlBuilder slots;
    // Category 0 is a real choice, the uncategorized responses, so the test must include it; only
    // negative values leave the filter out.
    const bool oneCategory = m_category >= 0;
    slots.Text("auto", m_includeAuto ? SqlText("") : kNoAutomatic);
    if (oneCategory)
        slots.Text("cat", kCategoryIs).Integer("catId", m_category);
    else
        slots.Text("cat", "").Text("catId", "");
    // Takes the same slots as the query for used responses, so both count under the same
    // automatic-reply and category conditions. No value counts as 0.
    const int total = kTotal.One(Db(), slots, m_start, m_end).value_or(0);

    std::vector<Usage> rows;
    if (m_allResponses) {
        // This statement has a slot for a whole where clause in place of the added condition, so
        // it needs its own builder.
        CSqlBuilder all;
        all.Text("auto", m_includeAuto ? SqlText("") : kNoAutomatic);
        if (oneCategory)
            all.Text("where", kWhereCategoryIs).Integer("catId", m_category);
        else
            all.Text("where", "").Text("catId", "");
        rows = kAllResponses.All(Db(), all, m_start, m_end);
    } else {
        rows = kUsed.All(Db(), slots, m_start, m_end);
    }

    const bool withCategory = m_category == -1;
    int written = 0;
    for (const Usage& row : rows) {
        const std::string usesText = std::to_string(row.uses);
        std::string percent;
        // Multiplying by 100.0 first avoids integer division: 3 uses of 8 give 37.50. A total of 0
        // gives 0.00 for each line instead of dividing by zero.
        FormatString(percent, "%.2f", total == 0 ? 0.0 : row.uses * 100.0 / total);
        std::string categoryName;
        // A category without a name leaves its cell empty, but the cell is still written so that
        // the columns line up.
        if (withCategory && !GetStdResponseCategoryName(row.categoryId, categoryName))
            categoryName.clear();
        std::vector<std::string> values = {usesText, percent};
        if (withCategory) values.push_back(categoryName);
        WriteChartLine(written, row.subject, values);
        ++written;
    }
    if (IsCSV() && written == 0) WriteFile("No results returned\r\n");
}
