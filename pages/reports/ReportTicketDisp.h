// CReportTicketDisp: per ticket box, how tickets came in (created, moved in, reopened, restored)
// and went out (closed, deleted, moved out) during a date range, from the ticket history.
#pragma once

#include <string>

#include "pages/reports/Reports.h"

class CReportTicketDisp : public CReport {
public:
    using CReport::CReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    void WriteHeader();
    void WriteRows();

    bool m_byTicketBox = false;  // decides only the sub-title
    int m_ticketBoxId = -1;      // -1 or 0: every ticket box
    bool m_includeZero = false;
};
