// CReportStdUsage: how often each standard response was used in a date range, most used first,
// with its share of all uses; optionally with the unused responses and the automatic replies.
#pragma once

#include "pages/reports/Reports.h"

class CReportStdUsage : public CReport {
public:
    using CReport::CReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    void WriteHeader();
    void WriteRows();

    int m_category = -1;  // -1 all, 0 uncategorized, 1 drafts
    bool m_allResponses = false;
    bool m_includeAuto = false;
};
