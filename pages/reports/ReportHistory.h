// CReportHistory: the messages exchanged in a date range for an agent, a ticket box, a ticket
// category or a contact, inbound, outbound or both in date order, as a list or a CSV download.
#pragma once

#include <string>

#include "pages/reports/Reports.h"

class CReportHistory : public CReport {
public:
    using CReport::CReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    void RequireHistoryAccess();
    // The slots of the history statements: the chosen object or contact, and the read rule of
    // the agent.
    CSqlBuilder Slots(int contactId);
    void WriteRows();
    void WriteHeader();

    int m_historyType = 0;
    int m_objectId = 0;
    int m_msgFilter = 0;
    std::string m_title;
    std::string m_contact;
};
