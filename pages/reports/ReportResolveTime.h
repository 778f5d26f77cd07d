// CReportResolveTime: the average time, in hours, that closed tickets which came in by mail stayed
// open, by the period of their creation.
#pragma once

#include "pages/reports/KindPeriodReport.h"

class CReportResolveTime : public CKindPeriodReport {
public:
    explicit CReportResolveTime(CISAPIData* request);

protected:
    void WriteReport() override;
};
