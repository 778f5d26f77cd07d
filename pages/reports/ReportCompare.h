// CReportCompare: ticket boxes or agents compared by the outbound messages they sent in a date
// range, each with its share of the total.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pages/reports/Reports.h"

class CReportCompare : public CReport {
public:
    using CReport::CReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    void WriteRows();

    bool m_ticketBoxMode = false;
    bool m_includeZero = false;
    std::string m_title;
    std::vector<std::pair<int, int>> m_results;
    int m_total = 0;
};
