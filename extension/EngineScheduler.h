// The engine stand-in's clock: it runs the daily database maintenance at the time the
// maintenance page set, through the same engine call as "run now", and each enabled scheduled
// report at its next run time (extension/ScheduledReportRun.h). Every front end on the database
// runs a scheduler; the one whose conditional update moves the stored next run on runs the work,
// the others find it moved and leave it. A time missed while no front end ran is made up once
// at the next round, not once per missed day.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/EngineService.h"

class CODBCQuery;
class CListCache;

class CEngineScheduler {
public:
    using Clock = std::function<time_t()>;
    explicit CEngineScheduler(Clock clock = [] { return std::time(nullptr); });
    ~CEngineScheduler();

    struct Outcome {
        bool maintenanceRan = false;
        int maintenanceResult = 0;
        std::vector<int> reportsRun;  // schedule ids, in the order run
    };
    // One round at the clock's time: runs what is due on the given statement's connection.
    Outcome RunDue(CODBCQuery& q, IEngineService& engine);

    // The next daily time hour:minute strictly after `after` (local time).
    static time_t NextDaily(time_t after, int hour, int minute);

private:
    bool ClaimMaintenance(CODBCQuery& q, time_t now);
    void RunDueReports(CODBCQuery& q, time_t now, std::vector<int>& ran);

    Clock m_clock;
    std::optional<time_t> m_lastRound;
    std::unique_ptr<CListCache> m_cache;  // names and rights the reports read
};

// The process's scheduler thread while the local stand-in is the engine: a round about every
// half minute on a connection of its own.
void StartLocalSchedules();
void StopLocalSchedules();
