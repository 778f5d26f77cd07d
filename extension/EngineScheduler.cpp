// The stand-in's scheduled work and its thread.
#include "extension/EngineScheduler.h"

#include <strings.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "extension/EngineScheduler.sql.h"
#include "extension/ScheduledReportRun.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "pages/framework/ListCache.h"
#include "pages/framework/ServerParameters.h"
#include "pages/reports/ScheduleReport.h"

namespace {

constexpr auto kRoundInterval = std::chrono::seconds(30);

// "h:mm AM" as the maintenance page stores it.
bool ParseTimeOfDay(const std::string& text, int& hour, int& minute) {
    int h = 0, m = 0;
    char half[3] = {};
    if (std::sscanf(text.c_str(), "%d:%d %2s", &h, &m, half) != 3 || h < 1 || h > 12 || m < 0 ||
        m > 59)
        return false;
    const bool pm = strcasecmp(half, "PM") == 0;
    if (!pm && strcasecmp(half, "AM") != 0) return false;
    hour = h % 12 + (pm ? 12 : 0);
    minute = m;
    return true;
}

std::string MinuteText(time_t when) {
    tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

bool ParseMinuteText(const std::string& text, time_t& out) {
    tm local{};
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday,
                    &local.tm_hour, &local.tm_min) != 5)
        return false;
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    local.tm_isdst = -1;
    out = mktime(&local);
    return out != -1;
}

// The stored next run and the setting it belongs to; false when there is no row.
bool ReadNextRun(CODBCQuery& q, std::string& value, time_t& when, std::string& setting) {
    if (!QueryServerParameter(*q.GetConnection(), SP_MAINTENANCE_NEXT_RUN, value)) return false;
    const size_t bar = value.find('|');
    setting = bar == std::string::npos ? "" : value.substr(bar + 1);
    if (!ParseMinuteText(value.substr(0, bar), when)) when = 0;
    return true;
}

// Moves the stored value from `from` to `to`; true when this call moved it.
bool MoveNextRun(CODBCQuery& q, const std::string& from, const std::string& to) {
    return kMoveParameter.Execute(*q.GetConnection(), to, SP_MAINTENANCE_NEXT_RUN, from) > 0;
}

}  // namespace

CEngineScheduler::CEngineScheduler(Clock clock) : m_clock(std::move(clock)) {}
CEngineScheduler::~CEngineScheduler() = default;

time_t CEngineScheduler::NextDaily(time_t after, int hour, int minute) {
    tm local{};
    localtime_r(&after, &local);
    for (int day = 0;; ++day) {
        tm at = local;
        at.tm_mday += day;
        at.tm_hour = hour;
        at.tm_min = minute;
        at.tm_sec = 0;
        at.tm_isdst = -1;
        const time_t when = mktime(&at);
        if (when > after) return when;
    }
}

bool CEngineScheduler::ClaimMaintenance(CODBCQuery& q, time_t now) {
    std::string enabled, setting;
    if (!QueryServerParameter(*q.GetConnection(), SP_DAILY_MAINTENANCE, enabled) ||
        std::atoi(enabled.c_str()) == 0)
        return false;
    QueryServerParameter(*q.GetConnection(), SP_MAINTENANCE_TIME, setting);
    int hour = 0, minute = 0;
    if (!ParseTimeOfDay(setting, hour, minute)) return false;

    std::string stored, storedSetting;
    time_t due = 0;
    const bool exists = ReadNextRun(q, stored, due, storedSetting);
    // A time set since the last round counts from that round, so that a setting saved just
    // before its time still runs today.
    const time_t since = m_lastRound.value_or(now);
    if (!exists || due == 0 || storedSetting != setting) {
        const std::string first = MinuteText(NextDaily(since, hour, minute)) + "|" + setting;
        if (!exists) {
            try {
                kAddParameter.Execute(*q.GetConnection(), SP_MAINTENANCE_NEXT_RUN, first);
            } catch (const ODBCError_t&) {
                return false;  // another front end made the row at the same moment
            }
        } else if (!MoveNextRun(q, stored, first)) {
            return false;
        }
        if (!ReadNextRun(q, stored, due, storedSetting)) return false;
    }
    if (due > now) return false;
    // Due (or missed while down): one run, and the next one after now.
    return MoveNextRun(q, stored, MinuteText(NextDaily(now, hour, minute)) + "|" + setting);
}

namespace {

struct DueSchedule {
    ScheduledRun_t run;
    CScheduleReport::Schedule_t times;
};

// The enabled schedules whose next run has come, with what running them needs.
std::vector<DueSchedule> DueSchedules(CODBCQuery& q, const TIMESTAMP_STRUCT& now) {
    std::vector<DueSchedule> due;
    for (const DueRow& row : kDueSchedules.All(*q.GetConnection(), now)) {
        DueSchedule& schedule = due.emplace_back();
        ScheduledRun_t& run = schedule.run;
        run.scheduleId = row.scheduleId;
        run.ownerId = row.ownerId;
        run.reportType = row.reportType;
        run.reportObject = row.reportObject;
        run.runFreq = row.runFreq;
        run.sumPeriod = row.sumPeriod;
        run.maxResults = row.maxResults;
        run.targetId = row.targetId;
        run.ticketStateId = row.ticketStateId;
        run.flag1 = row.flag1;
        run.flag2 = row.flag2;
        run.description = row.description;
        run.alertOwner = row.alertOwner;
        run.mailResult = row.mailResult;
        run.mailTo = row.mailTo;
        run.attachFile = row.attachFile;
        run.saveFile = row.saveFile;
        CScheduleReport::Schedule_t& t = schedule.times;
        t.runFreq = row.runFreq;
        t.runOn = row.runOn;
        t.runSun = row.runSun;
        t.runMon = row.runMon;
        t.runTue = row.runTue;
        t.runWed = row.runWed;
        t.runThur = row.runThur;
        t.runFri = row.runFri;
        t.runSat = row.runSat;
        t.runAtHour = row.runAtHour;
        t.runAtMin = row.runAtMin;
    }
    return due;
}

// The schedule's next run after now, as the schedule page computes it on a save. The page's rule
// can give a time that has passed (the last day of the month, today): then the next one is
// looked for from the following days.
TIMESTAMP_STRUCT FollowingRun(const CScheduleReport::Schedule_t& times, time_t now) {
    CScheduleReport schedule(nullptr);
    schedule.m_row = times;
    for (int day = 0; day < 400; ++day) {
        TIMESTAMP_STRUCT from{};
        TimeToTimeStamp(now + int64_t(day) * 86400, &from);
        if (day > 0) from.hour = from.minute = from.second = 0;
        schedule.ComputeNextRun(from);
        const TIMESTAMP_STRUCT& next = *schedule.m_row.nextRunTime;
        if (TimeStampToTime(next) > now) return next;
    }
    return *schedule.m_row.nextRunTime;
}

}  // namespace

void CEngineScheduler::RunDueReports(CODBCQuery& q, time_t now, std::vector<int>& ran) {
    TIMESTAMP_STRUCT stamp{};
    TimeToTimeStamp(now, &stamp);
    const std::vector<DueSchedule> due = DueSchedules(q, stamp);
    if (due.empty()) return;
    if (!m_cache) m_cache = std::make_unique<CListCache>();
    m_cache->MarkAllStale();
    m_cache->ReloadStale(*q.GetConnection());
    for (const DueSchedule& schedule : due) {
        // Claimed by moving the next run past now while it is still due: a front end that
        // looks a moment later finds it not due any more.
        const TIMESTAMP_STRUCT next = FollowingRun(schedule.times, now);
        if (kClaimSchedule.Execute(*q.GetConnection(), next, schedule.run.scheduleId, stamp) == 0)
            continue;
        TheDebugLog().Write(("CEngineScheduler - running scheduled report " +
                             std::to_string(schedule.run.scheduleId))
                                .c_str());
        RunScheduledReport(q, *m_cache, schedule.run, now);
        ran.push_back(schedule.run.scheduleId);
    }
}

CEngineScheduler::Outcome CEngineScheduler::RunDue(CODBCQuery& q, IEngineService& engine) {
    const time_t now = m_clock();
    Outcome outcome;
    if (ClaimMaintenance(q, now)) {
        TheDebugLog().Write("CEngineScheduler::RunDue - the daily maintenance is due");
        outcome.maintenanceRan = true;
        engine.RunDBMaintenance(&outcome.maintenanceResult);
    }
    RunDueReports(q, now, outcome.reportsRun);
    m_lastRound = now;
    return outcome;
}

namespace {

struct LocalSchedules {
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};
LocalSchedules g_schedules;

void ScheduleRounds() {
    CEngineScheduler scheduler;
    std::unique_ptr<CODBCQuery> q;
    for (;;) {
        {
            std::unique_lock guard(g_schedules.lock);
            if (g_schedules.wake.wait_for(guard, kRoundInterval,
                                          [] { return g_schedules.stopping; }))
                return;
        }
        try {
            std::shared_ptr<IEngineService> engine;
            if (TheEngineProvider()->Create(engine) != kEngineOk || !engine) continue;
            if (!q) q = std::make_unique<CODBCQuery>();
            scheduler.RunDue(*q, *engine);
        } catch (const std::exception& e) {
            // The database may be away for a while; the next round tries again.
            TheDebugLog().Write(
                (std::string("CEngineScheduler - round failed: ") + e.what()).c_str());
            q.reset();
        }
    }
}

}  // namespace

void StartLocalSchedules() {
    std::lock_guard guard(g_schedules.lock);
    if (g_schedules.thread.joinable()) return;
    g_schedules.stopping = false;
    g_schedules.thread = std::thread(ScheduleRounds);
}

void StopLocalSchedules() {
    {
        std::lock_guard guard(g_schedules.lock);
        if (!g_schedules.thread.joinable()) return;
        g_schedules.stopping = true;
    }
    g_schedules.wake.notify_all();
    g_schedules.thread.join();
}
