// CViewResults: the stored results of a scheduled report: the list of a schedule's results, one
// result rebuilt as a report page or as "report.csv", and the delete of listed results. Agents
// other than administrators reach only the results of schedules they own.
#pragma once

#include <string>
#include <vector>

#include "archive/UniqueFd.h"
#include "db/records/ReportResultRows.h"
#include "db/records/ReportResults.h"
#include "db/records/ReportScheduled.h"
#include "db/records/ReportStandard.h"
#include "pages/framework/XMLDataClass.h"

class CViewResults : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    ~CViewResults() override = default;

    int Run(PageEntry_t& entry) override;

    void CreateTempFile(PageEntry_t& entry);
    void ListResults();
    void ShowDetails(PageEntry_t& entry);
    void WriteHeader();
    void WriteRows();
    void DeleteResults();
    void WriteFile(const std::string& text);
    void CloseTempFile();

    TReportResults m_result;
    TReportScheduled m_schedule;
    TReportStandard m_standard;
    TReportResultRows m_fetch;
    std::vector<TReportResultRows> m_rows;
    bool m_csvMode = false;

private:
    // Throws access denied unless the schedule's owner is the agent or he is an administrator.
    void RequireScheduleOwner(int scheduleId);

    CUniqueFd m_tempFile;
    std::string m_tempPath;
};
