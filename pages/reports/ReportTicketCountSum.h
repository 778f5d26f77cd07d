// CReportTicketCountSum: tickets created in a date range per ticket box, category or owner, open,
// closed and in all with the share closed, and a grand total.
#pragma once

#include <string>

#include "pages/reports/TicketCounts.h"

class CReportTicketCountSum : public CTicketCountReport {
public:
    using CTicketCountReport::CTicketCountReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    TicketGrouping m_grouping = TicketGrouping::kOwner;
};
