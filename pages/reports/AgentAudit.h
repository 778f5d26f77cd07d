// CAgentAudit: the agent activity log in a date range for all or chosen agents and activities,
// sorted by date, agent or activity, as a list or a CSV download.
#pragma once

#include <string>
#include <vector>

#include "pages/reports/Reports.h"

class CAgentAudit : public CReport {
public:
    using CReport::CReport;
    int Run(PageEntry_t& entry) override;

    // The name of a logged activity; "" for an unknown id.
    static const char* ActivityName(int activityId);
    // A comma list as the form sends it, by the one strict rule: a damaged list is refused
    // whole (kErrInvalid naming the field).
    static std::vector<int> ParseCollection(const std::string& text, const char* fieldName);

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    void WriteRows();
    void WriteHeader();

    int m_auditType = 0;
    int m_agentSelector = 0;
    int m_actionSelector = 0;
    int m_sortBy = 0;
    int m_sortDirection = 0;
    std::string m_agentIdText;
    std::string m_actionIdText;
    std::vector<int> m_agents;
    std::vector<int> m_actions;
    std::string m_title;
};
