// CReportTicketDist: how the tickets of one state (or of all states) are spread at this moment
// over the ticket boxes, categories or owners that the agent may see, with each group's share.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "pages/reports/Reports.h"

class CReportTicketDist : public CReport {
public:
    using CReport::CReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    std::map<int, int> CountTickets();
    void TakeGroups(const std::map<int, int>& counts);
    void WriteRows();

    TicketGrouping m_grouping = TicketGrouping::kOwner;
    bool m_includeZero = false;
    bool m_includeUnowned = false;
    bool m_includeNotAssigned = false;
    int m_ticketState = 2;  // -1: every state
    int m_total = 0;
    std::vector<std::pair<int, int>> m_lines;  // (group id, count) in writing order
};
