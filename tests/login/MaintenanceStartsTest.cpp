// Starting the engine's maintenance work through the pages over loopback: "Back up now" posted
// the moment a restore has started is refused with its reason, and once the restore is done a
// backup runs and its file is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "OnEachDatabase.h"

namespace {

namespace fs = std::filesystem;

class MaintenanceStarts : public OnEachDatabase {
protected:
    static HttpAnswer Post(LiveSystem& live, const std::string& session, const std::string& form) {
        return live.PostMaintenance(session, "dbbackups.orv", form);
    }
    // The status page's code once the operation has ended ("4" done, "5" failed).
    static std::string Outcome(LiveSystem& live, std::string session) {
        const std::string results = live.AwaitMaintenance(session);
        for (const char* code : {"4", "5"})
            if (results.find(std::string("<Results Code=\"") + code) != std::string::npos)
                return code;
        return results;
    }
    static size_t Backups(const LiveSystem& live) {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(live.RunFolder() + "/backup"))
            n += e.path().extension() == ".BAK";
        return n;
    }
};

TEST_P(MaintenanceStarts, BackUpNowDuringARestoreIsRefusedNotDropped) {
    LiveSystem live(m_options);
    const std::string admin = live.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(admin.empty());
    const std::string started = "<DBMaintenance Running=\"1\" NextURL=\"dbbackups.orv";
    ASSERT_NE(Post(live, admin, "<Action>backup</Action>").body.find(started), std::string::npos);
    ASSERT_EQ(Outcome(live, admin), "4");
    ASSERT_EQ(Backups(live), 1u);
    std::string name;
    for (const auto& e : fs::directory_iterator(live.RunFolder() + "/backup"))
        name = e.path().filename().string();

    const HttpAnswer restore =
        Post(live, admin, "<Action>restore</Action><SELECTID>" + name + "</SELECTID>");
    const HttpAnswer backup = Post(live, admin, "<Action>backup</Action>");
    ASSERT_NE(restore.body.find(started), std::string::npos) << restore.body;
    // Refused by the operations' lock, or, once the restore holds the database, by the
    // maintenance notice: either way with its reason, never answered as started.
    EXPECT_EQ(backup.body.find(started), std::string::npos) << backup.body;
    EXPECT_NE(backup.body.find("<complete>false</complete>"), std::string::npos) << backup.body;
    EXPECT_TRUE((backup.body.find("<code>1540</code>") != std::string::npos &&
                 backup.body.find("<message>Another database maintenance operation is running") !=
                     std::string::npos) ||
                backup.body.find("<code>1542</code>") != std::string::npos)
        << backup.body;
    EXPECT_EQ(Outcome(live, admin), "4") << "the restore's own outcome";
    EXPECT_EQ(Backups(live), 1u);

    ASSERT_NE(Post(live, admin, "<Action>backup</Action>").body.find(started), std::string::npos);
    EXPECT_EQ(Outcome(live, admin), "4");
    EXPECT_EQ(Backups(live), 2u);
}

INSTANTIATE_TEST_SUITE_P(Databases, MaintenanceStarts, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "PostgreSQL" : "SQLite");
});

}  // namespace
