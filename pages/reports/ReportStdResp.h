// CReportStdResp: how the standard responses spread over their categories or their authors,
// one row per category or author with its share, ready for a chart.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pages/reports/Reports.h"

class CReportStdResp : public CReport {
public:
    using CReport::CReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    void CollectByCategory();
    void CollectByAuthor();
    // The unassigned row: put first when it counts anything or zero rows are wanted.
    // The count of responses without a known category or author, as a row before the others.
    void AddUnassigned(int32_t count);
    void WriteRows();

    bool m_byCategory = false;
    bool m_includeZero = false;
    bool m_includeUnassigned = false;
    std::vector<std::pair<int, int>> m_rows;
    int m_total = 0;
    std::string m_title;
};
