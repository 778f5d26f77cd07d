// CReportOpenTicketAge: how long the open tickets have been open, counted into age buckets of one
// unit (hours to years), over all tickets or those of one ticket box, category or owner.
#pragma once

#include <string>

#include "pages/reports/Reports.h"

class CReportOpenTicketAge : public CReport {
public:
    using CReport::CReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    void WriteHeader();
    void WriteRows();

    TicketGrouping m_grouping = TicketGrouping::kOwner;
    int m_objectId = -1;
};
