// CDatabaseMutex: taken by another process, it is refused and seen by probes until that process
// dies, however it dies; the maintenance locks are apart from each other, and a holder's own
// probe does not see its hold. On SQLite the lock is a file beside the database file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "db/DatabaseMutex.h"
#include "tests/support/TestDb.h"

namespace {

// A child that holds the maintenance task lock until it is killed; answers once it holds it.
pid_t StartHolder() {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        char ok = '0';
        try {
            CMaintenanceTaskMutex held;
            if (held.Lock(5000)) ok = '1';
            (void)!::write(ready[1], &ok, 1);
            for (;;) ::pause();
        } catch (...) {
            (void)!::write(ready[1], &ok, 1);
        }
        ::_exit(1);
    }
    char ok = '0';
    (void)!::read(ready[0], &ok, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return ok == '1' ? child : -1;
}

class DatabaseMutex : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG not set";
        m_db = std::make_unique<CTestDb>(GetParam());
    }
    std::unique_ptr<CTestDb> m_db;
};

TEST_P(DatabaseMutex, HeldByAnotherProcessUntilItDies) {
    const pid_t holder = StartHolder();
    ASSERT_GT(holder, 0);
    CMaintenanceTaskMutex task;
    EXPECT_FALSE(task.Lock(0));
    EXPECT_TRUE(task.IsLocked());

    // The hold is a lock of its own; probes see another's hold, never their own.
    CDBMaintenanceMutex hold, probe;
    EXPECT_FALSE(probe.IsLocked());
    ASSERT_TRUE(hold.Lock(0));
    EXPECT_FALSE(hold.IsLocked());
    EXPECT_TRUE(probe.IsLocked());
    EXPECT_TRUE(probe.IsLocked());  // a probe gives back what it took to look
    hold.Unlock();
    EXPECT_FALSE(probe.IsLocked());

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The database ends the dead process's session as soon as it sees the connection gone.
    EXPECT_TRUE(task.Lock(5000));
    EXPECT_TRUE(task.IsOwned());
    if (GetParam() == CTestDb::Kind::SQLite)
        EXPECT_TRUE(
            std::filesystem::exists(m_db->Folder() + "/helpdesk.sqlite.maintenance-task.lock"));
}

INSTANTIATE_TEST_SUITE_P(Databases, DatabaseMutex,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {
                             return std::string(CTestDb::KindName(info.param));
                         });

}  // namespace
