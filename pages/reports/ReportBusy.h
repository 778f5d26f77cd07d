// CReportBusy: when mail arrives: inbound messages per hour of the day or per day of the week over
// a date range, for one ticket box or all of them, with each bucket's share of the total.
#pragma once

#include <utility>
#include <vector>

#include "pages/reports/Reports.h"

class CReportBusy : public CReport {
public:
    using CReport::CReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    void WriteHeader();
    void RunQuery();
    void WriteRows();

    std::vector<std::pair<int, int>> m_buckets;  // (hour or weekday, count) in query order
    int m_total = 0;
    bool m_hourMode = false;
    int m_ticketBoxId = -1;
    const char* m_title = "";
};
