// One run of a scheduled report as the engine makes it: the live report page of the schedule's
// standard report runs on an in-memory request as the schedule's owner, with the schedule's
// target, summary period and row limit over the period before the run, and its rows are stored
// as the result the results pages read; the schedule's switches then say who hears of it.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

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
    // What becomes of the result besides being stored.
    std::string description;
    bool alertOwner = false;  // an alert of event 11 naming the result, in the owner's inbox
    bool mailResult = false;  // a mail to mailTo (the recipients as the owner typed them)
    std::string mailTo;
    bool attachFile = false;  // the mail carries the result file
    bool saveFile = false;    // the result file is kept in the report folder
};

// Stores the result (ReportResults and its rows) and the schedule's last run; the result code:
// 1 success, 2 failure (the report could not run, e.g. its owner lost the right to it). Then the
// result of a success is kept as a CSV file in the report folder when the schedule keeps or
// mails it (a folder that is missing or does not take the file is logged; the result stays
// without a file), the owner is alerted and the recipients mailed, as the schedule asks.
int RunScheduledReport(CODBCQuery& q, CListCache& cache, const ScheduledRun_t& run, time_t now);
