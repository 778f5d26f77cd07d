// The stand-in's scheduled work and its thread.
#include "platform/EngineScheduler.h"

#include <strings.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "db/ODBCQuery.h"
#include "foundation/DebugLog.h"
#include "pages/framework/ServerParameters.h"

namespace {

// The engine's own bookkeeping row: when the daily maintenance runs next and the time setting
// that was computed from, "YYYY-MM-DD HH:MM|h:mm AM". Front ends claim a run by moving it on.
constexpr int32_t kMaintenanceNextRun = 96;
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
    if (!QueryServerParameter(q, kMaintenanceNextRun, value)) return false;
    const size_t bar = value.find('|');
    setting = bar == std::string::npos ? "" : value.substr(bar + 1);
    if (!ParseMinuteText(value.substr(0, bar), when)) when = 0;
    return true;
}

// Moves the stored value from `from` to `to`; true when this call moved it.
bool MoveNextRun(CODBCQuery& q, const std::string& from, const std::string& to) {
    q.Initialize();
    q.BindParam(to.c_str());
    q.BindParam(kMaintenanceNextRun);
    q.BindParam(from.c_str());
    return q.Execute(
               "UPDATE ServerParameters SET DataValue=? WHERE ServerParameterID=? AND "
               "DataValue=?") == 0;
}

}  // namespace

CEngineScheduler::CEngineScheduler(Clock clock) : m_clock(std::move(clock)) {}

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
    if (!QueryServerParameter(q, SP_DAILY_MAINTENANCE, enabled) || std::atoi(enabled.c_str()) == 0)
        return false;
    QueryServerParameter(q, SP_MAINTENANCE_TIME, setting);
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
            q.Initialize();
            q.BindParam(kMaintenanceNextRun);
            q.BindParam(first.c_str());
            try {
                q.Execute(
                    "INSERT INTO ServerParameters (ServerParameterID,DataValue) VALUES (?,?)");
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

CEngineScheduler::Outcome CEngineScheduler::RunDue(CODBCQuery& q, IEngineService& engine) {
    const time_t now = m_clock();
    Outcome outcome;
    if (ClaimMaintenance(q, now)) {
        TheDebugLog().Write("CEngineScheduler::RunDue - the daily maintenance is due");
        outcome.maintenanceRan = true;
        engine.RunDBMaintenance(&outcome.maintenanceResult);
    }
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
