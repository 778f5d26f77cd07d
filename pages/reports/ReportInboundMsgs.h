// CReportInboundMsgs: inbound messages received per summary period, over all messages or those of
// one ticket box, agent, routing rule, message source or ticket category; its options are what a
// scheduled report of it stores.
#pragma once

#include <string>

#include "pages/reports/Reports.h"

class CReportInboundMsgs : public CReport {
public:
    using CReport::CReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    void WriteHeader();
    void RunQuery();

    int m_kind = 0;
    int m_objectId = -1;
    std::string m_title;
};
