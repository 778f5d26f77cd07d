// The standard-response usage report: uses per response in the date range under the same
// conditions as their total, so that the shares add up to 100.
#include "pages/reports/ReportStdUsage.h"

#include "db/ODBCQuery.h"
#include "foundation/BaseUtils.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"

namespace {

constexpr const char* kTitle = "Standard Response Usage";

}  // namespace

void CReportStdUsage::ParseOptions() {
    if (!m_request->GetURLInt("STDCAT", m_category, true)) return;
    m_run = true;
    m_allResponses = HasURLParam("include_zero");
    m_includeAuto = HasURLParam("include_auto");
    m_request->GetURLInt("DATE_RANGE_SEL", m_datePreset, true);
    ReadDateRange();
}

void CReportStdUsage::AddOptionsForm() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("REPORT_OPTIONS", nullptr, false, true);
    doc.EnterElement();
    BeginRow();
    AddStdCategoryField(m_category);
    AddDateRangeField(m_datePreset);
    SetFieldAttribute("ROWSPAN", 4);
    EndRow();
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

int CReportStdUsage::CountUses(const std::string& conditions) {
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    int32_t total = 0;
    query.BindCol(total);
    BindDateRange();
    const std::string sql =
        "SELECT COUNT(*) FROM StandardResponseUsage as U INNER JOIN StandardResponses as S on "
        "S.StandardResponseID = U.StandardResponseID WHERE U.DateUsed BETWEEN ? AND ? " +
        conditions;
    query.Execute(sql.c_str());
    return query.Fetch() == 0 ? total : 0;
}

void CReportStdUsage::WriteRows() {
    std::string category;
    if (m_category >= 0) FormatString(category, "AND S.StdResponseCatID=%d ", m_category);
    // Uses recorded for agent 0 are the engine's automatic replies.
    const std::string autoReplies = m_includeAuto ? "" : "AND U.AgentID != 0";
    const int total = CountUses(category + autoReplies);

    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    char subject[1024] = {};
    SQLLEN subjectLen = 0;
    int32_t categoryId = 0, uses = 0;
    query.BindCol(subject, sizeof subject, &subjectLen);
    query.BindCol(categoryId);
    query.BindCol(uses);
    BindDateRange();
    std::string sql;
    if (m_allResponses) {
        std::string where;
        if (m_category >= 0) FormatString(where, "WHERE S.StdResponseCatID=%d", m_category);
        FormatString(sql,
                     "SELECT Subject,StdResponseCatID, (SELECT Count(*) FROM StandardResponseUsage "
                     "as U WHERE StandardResponseID = S.StandardResponseID AND DateUsed BETWEEN ? "
                     "AND ? %s) FROM StandardResponses as S %s ORDER BY 3 DESC, "
                     "S.StandardResponseID",
                     autoReplies.c_str(), where.c_str());
    } else {
        FormatString(sql,
                     "SELECT S.Subject, StdResponseCatID, COUNT(*) FROM StandardResponseUsage as U "
                     "INNER JOIN StandardResponses as S on S.StandardResponseID = "
                     "U.StandardResponseID WHERE U.DateUsed BETWEEN ? AND ? %s%s GROUP BY "
                     "U.StandardResponseID, S.Subject, StdResponseCatID ORDER BY COUNT(*) DESC, "
                     "U.StandardResponseID",
                     category.c_str(), autoReplies.c_str());
    }
    query.Execute(sql.c_str());

    const bool withCategory = m_category == -1;
    int written = 0;
    while (query.Fetch() == 0) {
        const std::string name = subjectLen == SQL_NULL_DATA ? "" : subject;
        const std::string usesText = std::to_string(uses);
        std::string percent;
        FormatString(percent, "%.2f", total == 0 ? 0.0 : uses * 100.0 / total);
        std::string categoryName;
        if (withCategory && !GetStdResponseCategoryName(categoryId, categoryName))
            categoryName.clear();
        std::vector<std::string> values = {usesText, percent};
        if (withCategory) values.push_back(categoryName);
        WriteChartLine(written, name, values);
        ++written;
    }
    if (IsCSV() && written == 0) WriteFile("No results returned\r\n");
}
