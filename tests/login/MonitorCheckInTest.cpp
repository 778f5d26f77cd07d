// The front end announces itself in its Servers row: up while the host runs, down after a clean
// stop, with the time of the last check-in. A check-in waits for nobody: while a restore holds
// the database or the row, it comes again later and reports no failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "LiveSystem.h"
#include "OnEachDatabase.h"
#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"

namespace {

constexpr const char* kStatus = "SELECT WebStatus FROM Servers WHERE ServerID=1";
constexpr const char* kCheckIn = "SELECT WebCheckIn FROM Servers WHERE ServerID=1";

// The monitor starts with the extension; its first check-in follows within moments.
int WaitForStatus(LiveSystem& live, int wanted) {
    int status = -1;
    for (int i = 0; i < 100 && (status = live.QueryInt(kStatus)) != wanted; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return status;
}

TEST(MonitorCheckIn, ServersRowShowsTheFrontEndUpWhileItRunsAndDownAfterAStop) {
    LiveSystem live;
    ASSERT_EQ(WaitForStatus(live, 1), 1);
    TIMESTAMP_STRUCT up{}, now{};
    ASSERT_TRUE(live.QueryTime(kCheckIn, up));
    GetTimeStamp(&now);
    EXPECT_LT(SecondsBetween(&up, &now), 60);

    live.StopHost();
    EXPECT_EQ(live.QueryInt(kStatus), 0);
    TIMESTAMP_STRUCT down{};
    ASSERT_TRUE(live.QueryTime(kCheckIn, down));
    GetTimeStamp(&now);
    EXPECT_LT(SecondsBetween(&down, &now), 60);

    live.StartHost();
    EXPECT_EQ(WaitForStatus(live, 1), 1) << "a restart checks in again";
}

class MonitorCheckInDuringRestore : public OnEachDatabase {};

// Everything the engine's log holds (its files in the run folder's log folder).
std::string EngineLog(const LiveSystem& live) {
    std::string all;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(live.RunFolder() + "/logs", ec)) {
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

// A transaction that holds the front end's Servers row, as a running restore does (on SQLite
// the whole database): the host's last check-in on its way down does not wait for it.
TEST_P(MonitorCheckInDuringRestore, TheCheckInWaitsForNobody) {
    LiveSystem live(m_options);
    ASSERT_EQ(WaitForStatus(live, 1), 1);
    CODBCConn restore;
    restore.Connect();
    CODBCQuery q(&restore);
    CDbTransaction held(q);
    q.Initialize(1, 0);
    q.Execute("UPDATE Servers SET WebStatus=WebStatus WHERE ServerID=1");

    std::atomic<bool> stopped{false};
    std::thread stop([&] {
        live.StopHost();
        stopped = true;
    });
    for (int i = 0; i < 100 && !stopped; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(stopped.load()) << "the host's check-in waited for the restore";
    held.Rollback();
    stop.join();
    EXPECT_EQ(EngineLog(live).find("CheckIn"), std::string::npos) << EngineLog(live);
    live.Exec("UPDATE Servers SET WebStatus=0 WHERE ServerID=1");
    live.StartHost();
    EXPECT_EQ(WaitForStatus(live, 1), 1) << "the next check-in gets through";
}

INSTANTIATE_TEST_SUITE_P(Databases, MonitorCheckInDuringRestore, ::testing::Bool(), DatabaseName);

}  // namespace
