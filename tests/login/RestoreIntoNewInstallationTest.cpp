// Moving an installation: a backup of installation A restored through the pages of installation
// B, whose key file and database are its own, with "RestoreSettings" on. The result page names
// the mail-server password to enter again (and the next operation's result page says nothing of
// it), and B still starts and reaches its own database.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LiveSystem.h"
#include "backup/BackupDriver.h"
#include "db/ODBCConn.h"
#include "foundation/Cipher.h"
#include "foundation/Registry.h"

namespace {

namespace fs = std::filesystem;

// Each installation on a database of its own: SQLite files, or PostgreSQL databases.
class RestoreIntoNewInstallation : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!GetParam()) return;
        for (const char* which : {"a", "b"}) {
            m_names.push_back(std::string("orvmove") + which + "_" + std::to_string(getpid()));
            m_options.push_back({LiveSystem::CreatePgDatabase(m_names.back()), ""});
            if (m_options.back().pgsql.empty()) GTEST_SKIP() << "ORV_TEST_PG is not set";
        }
    }
    void TearDown() override {
        for (const std::string& name : m_names) LiveSystem::DropPgDatabase(name);
    }
    LiveSystem::Options Of(size_t which) const {
        return which < m_options.size() ? m_options[which] : LiveSystem::Options{};
    }

    std::vector<std::string> m_names;
    std::vector<LiveSystem::Options> m_options;
};

TEST_P(RestoreIntoNewInstallation, SecretsAreNamedAndTheTargetKeepsItsOwnDatabase) {
    const fs::path scratch = fs::temp_directory_path() / ("orv-moved-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const std::string backup = "moved.BAK";
    {
        LiveSystem a(Of(0));
        a.Exec(
            "INSERT INTO MessageSources (RemoteAddress,AuthUserName,AuthPassword,Description) "
            "VALUES ('127.0.0.1','mrose','" +
            EncipherForColumn("tanstaaf", ReadCipherKey()) + "','Support inbox')");
        CODBCConn db;
        db.Connect();
        ASSERT_EQ(WriteBackup(db, (scratch / backup).string(), nullptr).outcome, kMaintOk);
    }

    LiveSystem b(Of(1));
    std::string login;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", login);
    b.SetConfigDWORD("RestoreSettings", 1);
    fs::copy_file(scratch / backup, fs::path(b.RunFolder()) / "backup" / backup);
    fs::remove_all(scratch);

    std::string session = b.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(session.empty());
    const HttpAnswer started = b.PostMaintenance(
        session, "dbbackups.orv", "<Action>restore</Action><SELECTID>" + backup + "</SELECTID>");
    ASSERT_EQ(started.status, 200) << started.body;
    std::string results = b.AwaitMaintenance(session);
    ASSERT_NE(results.find("Code=\"4\""), std::string::npos) << results;
    EXPECT_NE(results.find("<Reenter Name=\"Password of the incoming mail server Support inbox\""),
              std::string::npos)
        << results;
    EXPECT_EQ(b.QueryInt("SELECT COUNT(*) FROM MessageSources WHERE AuthPassword<>''"), 0);

    // A plain backup afterwards: its result is its own, with no secrets to enter again.
    ASSERT_EQ(b.PostMaintenance(session, "dbbackups.orv", "<Action>backup</Action>").status, 200);
    results = b.AwaitMaintenance(session);
    ASSERT_NE(results.find("Code=\"4\""), std::string::npos) << results;
    EXPECT_EQ(results.find("Reenter"), std::string::npos) << results;

    // B's own database login stays, and B starts again on it with the restored agents.
    std::string after;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", after);
    EXPECT_EQ(after, login);
    b.RestartHost();
    EXPECT_FALSE(b.Login("admin", LiveSystem::kAdminPassword).empty());
    EXPECT_EQ(b.QueryInt("SELECT COUNT(*) FROM MessageSources"), 1);
}

INSTANTIATE_TEST_SUITE_P(Databases, RestoreIntoNewInstallation, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "PostgreSQL" : "SQLite");
                         });

}  // namespace
