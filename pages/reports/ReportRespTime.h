// CReportRespTime: the average time, in hours, from the receipt of an inbound message to the
// reply to it, by the period of the message's receipt.
#pragma once

#include "pages/reports/KindPeriodReport.h"

class CReportRespTime : public CKindPeriodReport {
public:
    explicit CReportRespTime(CISAPIData* request);

protected:
    void WriteReport() override;
};
