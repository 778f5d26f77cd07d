// CReportCompare: ticket boxes or agents compared by the outbound messages they sent in a date
// range, each with its share of the total.
#pragma once

#include <string>

#include "pages/reports/Reports.h"

class CReportCompare : public CReport {
public:
    using CReport::CReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    bool m_ticketBoxMode = false;
    bool m_includeZero = false;
    std::string m_title;
};
