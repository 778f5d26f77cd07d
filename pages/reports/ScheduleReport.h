// CScheduleReport: the schedule form of a standard report with its saving, and the lists of an
// agent's own and of all schedules with delete. Agents other than administrators see, change and
// delete only the schedules they own.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

class CODBCConn;

#include "pages/framework/XMLDataClass.h"
#include "pages/reports/ReportResults.h"

class CScheduleReport : public CXMLDataClass {
public:
    // One schedule as stored: Columns() is the form's select list, Settings() what a save writes.
    struct Schedule_t {
        int32_t id = 0;
        std::string description;
        int32_t reportId = 0;
        bool isCustom = false;
        bool isEnabled = false;
        int32_t ownerId = 0;
        std::optional<TIMESTAMP_STRUCT> dateCreated, dateEdited;
        int32_t createdBy = 0;
        int32_t editedBy = 0;
        std::optional<TIMESTAMP_STRUCT> lastRunTime;
        int32_t lastResultCode = 0;
        std::optional<TIMESTAMP_STRUCT> nextRunTime;
        int32_t runFreq = 0;
        int32_t runOn = 0;
        bool runSun = false, runMon = false, runTue = false, runWed = false, runThur = false,
             runFri = false, runSat = false;
        int32_t runAtHour = 0;
        int32_t runAtMin = 0;
        int32_t sumPeriod = 0;
        int32_t maxResults = 0;
        bool sendAlertToOwner = false;
        bool sendResultToEmail = false;
        std::string resultEmailTo;
        bool includeResultFile = false;
        bool saveResultToFile = false;
        int32_t keepNumResultFile = 0;
        bool allowConsolidation = false;
        int32_t targetId = 0;
        bool flag1 = false, flag2 = false;
        int32_t ticketStateId = 0;

        auto Columns() {
            return std::tie(id, description, reportId, isCustom, isEnabled, ownerId, dateCreated,
                            dateEdited, createdBy, editedBy, lastRunTime, lastResultCode,
                            nextRunTime, runFreq, runOn, runSun, runMon, runTue, runWed, runThur,
                            runFri, runSat, runAtHour, runAtMin, sumPeriod, maxResults,
                            sendAlertToOwner, sendResultToEmail, resultEmailTo, includeResultFile,
                            saveResultToFile, keepNumResultFile, allowConsolidation, targetId,
                            flag1, flag2, ticketStateId);
        }
        auto Settings() const {
            return std::tie(description, reportId, isCustom, isEnabled, ownerId, editedBy,
                            nextRunTime, runFreq, runOn, runSun, runMon, runTue, runWed, runThur,
                            runFri, runSat, runAtHour, runAtMin, sumPeriod, maxResults,
                            sendAlertToOwner, sendResultToEmail, resultEmailTo, includeResultFile,
                            saveResultToFile, keepNumResultFile, allowConsolidation, targetId,
                            flag1, flag2, ticketStateId);
        }
    };

    using CXMLDataClass::CXMLDataClass;
    ~CScheduleReport() override = default;

    int Run(PageEntry_t& entry) override;

    void ShowForm();
    void WriteForm();
    void ReadForm();
    void CheckDescription(int scheduleId);
    // The actions on the chosen schedule: a new one takes no id; an update and a delete need one.
    void InsertSchedule(int chosenId);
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

    // The form's pick lists: ticket states, then the agents, ticket boxes, routing rules,
    // response categories, message sources and ticket categories the agent may choose.
    void ListPickLists();

    Schedule_t m_row;
    bool m_adminView = false;
    int m_nextYear = 0;
    int m_nextMonth = 0;
    int m_nextDay = 0;

private:
    // Throws access denied unless the agent owns the schedule or is an administrator.
    void RequireOwner(int ownerId);
    void ReadTargetFields();
};
