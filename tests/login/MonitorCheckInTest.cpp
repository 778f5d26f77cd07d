// The front end announces itself in its Servers row: up while the host runs, down after a clean
// stop, with the time of the last check-in.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LiveSystem.h"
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

}  // namespace
