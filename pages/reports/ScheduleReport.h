// CScheduleReport: the schedule form of a standard report with its saving, and the lists of an
// agent's own and of all schedules with delete. Agents other than administrators see, change and
// delete only the schedules they own.
#pragma once

#include <string>

class CODBCConn;

#include "db/records/ReportScheduled.h"
#include "pages/framework/XMLDataClass.h"

// Object type of the access checks of the schedule pages.
constexpr int kObjectScheduledReports = 8;

// The outcome of a scheduled run as the result lists name it: "Unknown", "Success" or "Fail".
const char* ResultName(int code);
// The report folder without trailing backslashes; throws 771 when it is not configured, so that
// nothing is deleted while the result files could not be found.
std::string ReportFolder();
// Deletes one stored result's rows and file (a missing file is ignored); the result's own row
// stays for the caller.
void DeleteResultRowsAndFile(CODBCConn& db, const std::string& folder, int resultId);

class CScheduleReport : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    ~CScheduleReport() override = default;

    int Run(PageEntry_t& entry) override;

    void ShowForm();
    void WriteForm();
    void ReadForm();
    void CheckDescription(int scheduleId);
    void InsertSchedule();
    void UpdateSchedule(int scheduleId);
    void DeleteSchedule(int scheduleId);
    void ListOwnSchedules();
    void ListAllSchedules();
    // Fills the next run from now (local time) and the row's frequency fields.
    void ComputeNextRun(const TIMESTAMP_STRUCT& now);

    // 0 Sunday ... 6 Saturday.
    static int GetDayOfWeek(int month, int day, int year);
    // February always 28; out-of-range months 30.
    static int GetDaysInMonth(int month);

    void ListTicketStates();
    void ListAgents();
    void ListTicketBoxes();
    void ListRoutingRules();
    void ListResponseCategories();
    void ListMessageSources();
    void ListTicketCategories();

    TReportScheduled m_row;
    bool m_adminView = false;
    int m_nextYear = 0;
    int m_nextMonth = 0;
    int m_nextDay = 0;

private:
    // Throws access denied unless the agent owns the schedule or is an administrator.
    void RequireOwner(int ownerId);
    void ReadTargetFields();
};
