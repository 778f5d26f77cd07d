// One run of a scheduled report as the engine makes it: the live report page of the schedule's
// standard report runs on an in-memory request as the schedule's owner, with the schedule's
// target, summary period and row limit over the period before the run, and its rows are stored
// as the result the results pages read.
#pragma once

#include <cstdint>
#include <ctime>

class CODBCQuery;
class CListCache;

struct ScheduledRun_t {
    int32_t scheduleId = 0;
    int32_t ownerId = 0;
    int32_t reportType = 0;    // ReportStandard.ReportTypeID
    int32_t reportObject = 0;  // ReportStandard.ReportObjectID
    int32_t runFreq = 0;       // the period covered: 0 a day, 1 a week, 2 a month, else a year
    int32_t sumPeriod = 0;
    int32_t maxResults = 0;
    int32_t targetId = 0;
    int32_t ticketStateId = 0;
    bool flag1 = false, flag2 = false;
};

// Stores the result (ReportResults and its rows) and the schedule's last run; the result code:
// 1 success, 2 failure (the report could not run, e.g. its owner lost the right to it).
int RunScheduledReport(CODBCQuery& q, CListCache& cache, const ScheduledRun_t& run, time_t now);
