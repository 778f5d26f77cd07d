// CReportOutboundMsgs: outbound messages sent per summary period, over all messages or those of
// one ticket box, ticket category or agent, with or without the engine's automatic responses.
#pragma once

#include "pages/reports/KindPeriodReport.h"

class CReportOutboundMsgs : public CKindPeriodReport {
public:
    explicit CReportOutboundMsgs(CISAPIData* request);

protected:
    void WriteReport() override;
};
