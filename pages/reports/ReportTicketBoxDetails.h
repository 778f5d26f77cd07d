// CReportTicketBoxDetails: tickets created in a date range per ticket box and owner, open, closed
// and in all, each box closed by its total line and the whole by a grand total.
#pragma once

#include <string>
#include <vector>

#include "pages/reports/TicketCounts.h"

class CReportTicketBoxDetails : public CTicketCountReport {
public:
    using CTicketCountReport::CTicketCountReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    // Row kinds: 0 detail, 1 a box's total, 2 the grand total.
    void WriteLine(const std::string& box, const std::string& owner, const TicketCountRow& counts,
                   int kind);
    void WriteBoxTotal(const std::string& box, const std::vector<TicketCountRow>& totals);

    int m_type = 0;  // read because links carry it; it selects nothing
};
