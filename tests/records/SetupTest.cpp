// The setup program end to end: a fresh installation, then setup again over it, on SQLite (and
// on PostgreSQL when ORV_TEST_PG is set); the second run keeps the password and adds nothing.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "OrvVersion.h"
#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/records/Schema.h"
#include "db/rows/Rows.h"
#include "foundation/Registry.h"
#include "tests/records/RecordDb.h"

namespace fs = std::filesystem;

namespace {

// Runs orvsetup with the arguments and returns its exit code; its output goes into `out`.
int RunSetup(const std::string& args, std::string& out) {
    fs::path exe = fs::path(ORV_BINARY_DIR) / "setup" / "orvsetup";
    if (!fs::exists(exe)) {
        out = "orvsetup is not built: " + exe.string();
        return -1;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        popen((exe.string() + " " + args + " 2>&1").c_str(), "r"), pclose);
    std::array<char, 512> buf{};
    out.clear();
    while (fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
    int status = pclose(pipe.release());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Setup : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        m_run = fs::temp_directory_path() /
                ("orv-setup-" + std::to_string(getpid()) + "-" + BackendName(GetParam()));
        fs::remove_all(m_run);
        if (GetParam() == TestBackend::PostgreSQL) {
            const char* pg = std::getenv("ORV_TEST_PG");
            if (!pg || !*pg) GTEST_SKIP() << "ORV_TEST_PG is not set";
            // A database of its own, so that other tests' tables do not count.
            CODBCConn c;
            c.Connect(pg);
            CODBCQuery q(c);
            m_pgDb = "orvsetup_" + std::to_string(getpid());
            q.Initialize(1, 0);
            q.Execute(("DROP DATABASE IF EXISTS " + m_pgDb).c_str());
            q.Initialize(1, 0);
            q.Execute(("CREATE DATABASE " + m_pgDb).c_str());
            std::string conn = pg;
            size_t at = conn.find("Database=");
            size_t end = conn.find(';', at);
            m_args = "--pgsql '" + conn.replace(at, end - at, "Database=" + m_pgDb) + "'";
        }
        unsetenv("ORV_CONFIG");
    }
    void TearDown() override {
        fs::remove_all(m_run);
        unsetenv("ORV_CONFIG");
    }

    fs::path m_run;
    std::string m_args;
    std::string m_pgDb;
};

TEST_P(Setup, FreshThenAgainLeavesOneConsistentInstallation) {
    std::string out;
    ASSERT_EQ(RunSetup("--run " + m_run.string() + " " + m_args +
                           " --admin-password 'Start-Pw-1' --demo-tickets 30",
                       out),
              0)
        << out;
    EXPECT_NE(out.find("110 tables, 348 built-in rows added"), std::string::npos) << out;
    EXPECT_EQ(out.find("Start-Pw-1"), std::string::npos) << "a given password is never printed";

    struct stat st {};
    ASSERT_EQ(stat((m_run / "tidewell.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::file_size(m_run / "tidewell.key"), 16u);
    for (const char* dir : {"logs", "attachments/inbound", "attachments/outbound",
                            "attachments/notes", "quarantine", "reports"})
        EXPECT_TRUE(fs::is_directory(m_run / dir)) << dir;

    // The login page and the configuration report show the build that set the folder up; a
    // folder an older build left behind is upgraded by the next run.
    setenv("ORV_CONFIG", (m_run / "tidewell.conf").c_str(), 1);
    std::string version;
    ASSERT_EQ(RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "Version", version), 0);
    EXPECT_EQ(version, ORV_VERSION_TEXT);
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "Version", "5.0.1"), 0);
    std::string reports;
    ASSERT_EQ(RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ReportPath", reports), 0);
    EXPECT_EQ(reports, (m_run / "reports").string());
    // A folder the administrator chose is kept by the next run.
    const std::string chosen = (m_run / "chosen-reports").string();
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ReportPath", chosen.c_str()), 0);
    unsetenv("ORV_CONFIG");

    // Again, without naming the database: the stored settings are used and nothing is added.
    ASSERT_EQ(RunSetup("--run " + m_run.string(), out), 0) << out;
    EXPECT_NE(out.find("110 tables, 0 built-in rows added"), std::string::npos) << out;
    EXPECT_EQ(out.find("password (shown once"), std::string::npos)
        << "the password stays as it was";

    // The database the configuration names holds the built-in rows, the demo and the hash.
    setenv("ORV_CONFIG", (m_run / "tidewell.conf").c_str(), 1);
    std::string type;
    ASSERT_EQ(RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBType", type), 0);
    EXPECT_EQ(type, GetParam() == TestBackend::SQLite ? "SQLITE" : "PGSQL");
    ASSERT_EQ(RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "Version", version), 0);
    EXPECT_EQ(version, ORV_VERSION_TEXT);
    std::string reports2;
    ASSERT_EQ(RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ReportPath", reports2), 0);
    EXPECT_EQ(reports2, chosen);
    // Spell check looks for its word lists under the installation's folder.
    std::string install;
    ASSERT_EQ(RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "InstallPath", install), 0);
    EXPECT_EQ(install, m_run.string());
    CODBCConn c;
    c.Connect();
    CODBCQuery q(c);
    EXPECT_EQ(CountSchemaTables(q), 110);
    EXPECT_EQ(CreateSchema(q), 0);
    const std::optional<AgentsRow> admin = AgentsRow::ById(c, 1);
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->LoginName, "admin");
    ASSERT_EQ(sodium_init() >= 0, true);
    EXPECT_EQ(crypto_pwhash_str_verify(admin->Password.c_str(), "Start-Pw-1", 10), 0);
    EXPECT_NE(crypto_pwhash_str_verify(admin->Password.c_str(), "start-pw-1", 10), 0);

    int32_t n = 0;
    q.Initialize(1, 0);
    q.BindCol(n);
    q.Execute("SELECT COUNT(*) FROM Tickets");
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(n, 30);
    // The administrator sees the tickets of the built-in category.
    q.Initialize(1, 0);
    q.BindCol(n);
    q.Execute("SELECT COUNT(*) FROM AgentTicketCategories WHERE AgentID=1 AND TicketCategoryID=1");
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(n, 1);
    c.Disconnect();

    // A further front end on the same database: refused while it has a key file of its own,
    // given a Servers row of its own once it brings the first one's, which it then keeps.
    unsetenv("ORV_CONFIG");
    const fs::path second = m_run.string() + "-2";
    fs::remove_all(second);
    const std::string database =
        m_args.empty() ? "--sqlite " + (m_run / "tidewell.db").string() : m_args;
    EXPECT_NE(RunSetup("--run " + second.string() + " " + database, out), 0);
    EXPECT_NE(out.find("another key file"), std::string::npos) << out;
    fs::copy_file(m_run / "tidewell.key", second / "tidewell.key",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(RunSetup("--run " + second.string() + " " + database, out), 0) << out;
    EXPECT_NE(out.find("checks in as server 2."), std::string::npos) << out;
    ASSERT_EQ(RunSetup("--run " + second.string(), out), 0) << out;
    EXPECT_EQ(out.find("checks in as server"), std::string::npos) << out;
    fs::remove_all(second);
    if (!m_pgDb.empty()) {
        CODBCConn a;
        a.Connect(std::getenv("ORV_TEST_PG"));
        CODBCQuery d(a);
        d.Initialize(1, 0);
        d.Execute(("DROP DATABASE " + m_pgDb).c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Setup,
                         ::testing::Values(TestBackend::SQLite, TestBackend::PostgreSQL),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

}  // namespace
