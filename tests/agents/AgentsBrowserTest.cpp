// The agent forms in headless Chromium: an administrator creates an agent through the edit
// form, the new agent logs in with the password given there and saves its own preferences.
// Chromium is driven through chromedriver (WebDriver over HTTP).
#include <gtest/gtest.h>

#include <string>

#include "db/ODBCQuery.h"
#include "tests/browser/BrowserSupport.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Agents-Test-7";

class AgentFormsInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& file :
             {kBin + "/host/orvhost", kBin + "/liborvisapi.so", kBin + "/setup/orvsetup"})
            if (!fs::exists(file)) GTEST_SKIP() << file << " is not built";
        if (!fs::exists("/usr/bin/chromedriver") || !fs::exists("/usr/bin/chromium"))
            GTEST_SKIP() << "chromium and chromedriver are not installed";

        m_run = fs::temp_directory_path() / ("orv-agents-" + std::to_string(getpid()));
        fs::remove_all(m_run);
        fs::create_directories(m_run);
        if (const char* old = std::getenv("ORV_CONFIG")) m_oldConfig = old;
        setenv("ORV_CONFIG", (m_run / "tidewell.conf").c_str(), 1);
        Child setup(
            {kBin + "/setup/orvsetup", "--run", m_run.string(), "--admin-password", kPassword});
        ASSERT_EQ(setup.Wait(), 0) << "setup failed";

        m_host = std::make_unique<Child>(
            std::vector<std::string>{kBin + "/host/orvhost", "--port", "0", "--extension",
                                     kBin + "/liborvisapi.so", "--web",
                                     std::string(ORV_SOURCE_DIR) + "/web"},
            true, m_run.string());
        const std::string line = m_host->ReadLine();
        ASSERT_NE(line.find("listening on"), std::string::npos) << line;
        m_site = "http://127.0.0.1:" + line.substr(line.rfind(':') + 1) + "/";

        const int port = FreePort();
        m_driverProcess = std::make_unique<Child>(
            std::vector<std::string>{"/usr/bin/chromedriver", "--port=" + std::to_string(port)});
        m_driver = std::make_unique<WebDriver>(port);
        for (int i = 0; i < 100 && !m_driver->Ready(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_driver->Start((m_run / "profile").string());
    }

    void TearDown() override {
        if (m_driver) m_driver->Quit();
        m_driver.reset();
        m_driverProcess.reset();
        m_host.reset();
        if (m_oldConfig.empty())
            unsetenv("ORV_CONFIG");
        else
            setenv("ORV_CONFIG", m_oldConfig.c_str(), 1);
        std::error_code ignored;
        if (!m_run.empty()) fs::remove_all(m_run, ignored);
    }

    std::string QueryText(const std::string& sql) {
        CODBCQuery query;  // the installation's database, from ORV_CONFIG
        char value[256] = {};
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindCol(value, sizeof value, &len);
        query.Execute(sql.c_str());
        return query.Fetch() == 0 && len != SQL_NULL_DATA ? value : "";
    }

    void LogIn(const char* user, const char* password) {
        WebDriver& b = *m_driver;
        b.Go(m_site + "login.orv");
        b.Type("#username", user);
        b.Type("#password", password);
        b.Click("#loginButton");
        ASSERT_TRUE(b.WaitFor("location.pathname.indexOf('login.orv') < 0"))
            << b.Script("return document.body.innerText;");
    }

    fs::path m_run;
    std::string m_oldConfig;
    std::string m_site;
    std::unique_ptr<Child> m_host, m_driverProcess;
    std::unique_ptr<WebDriver> m_driver;
};

TEST_F(AgentFormsInBrowser, NewAgentLogsInAndSavesItsPreferences) {
    WebDriver& b = *m_driver;
    LogIn("admin", kPassword);

    b.Go(m_site + "editagent.orv");
    ASSERT_TRUE(b.WaitFor("document.getElementById('agentForm') !== null"))
        << b.Script("return document.body.innerText;");
    b.Type("#FirstName", "Robin Field");
    b.Type("#Username", "robin");
    b.Type("#Password", "Robin-Pass-1");
    b.Type("#DefaultEmail", "robin@example.com");
    b.Click("#addPersonalData");
    b.Click("#personalData tbody tr:last-child select option[value='2']");
    b.Type("#personalData tbody tr:last-child input.value", "555-0142");
    b.Click("#agentForm button[type=submit]");
    ASSERT_TRUE(b.WaitFor("location.pathname.indexOf('agents.orv') >= 0"))
        << b.Script("return document.body.innerText;");
    EXPECT_NE(b.Script("return document.getElementById('agentList').innerText;").find("robin"),
              std::string::npos);

    const std::string id = QueryText("SELECT AgentID FROM Agents WHERE LoginName='robin'");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(QueryText("SELECT DataValue FROM PersonalData INNER JOIN Agents ON "
                        "PersonalDataID=DefaultAgentAddressID WHERE LoginName='robin'"),
              "robin@example.com");
    EXPECT_EQ(QueryText("SELECT COUNT(*) FROM PersonalData WHERE DataValue='555-0142' AND "
                        "AgentID=" +
                        id),
              "1");

    // The stored password field shows only the placeholder.
    b.Go(m_site + "editagent.orv?selectId=" + id);
    ASSERT_TRUE(b.WaitFor("document.getElementById('Password') !== null"));
    EXPECT_EQ(b.Script("return document.getElementById('Password').value;"), "********");

    // The new agent logs in with its own password and changes its rows per page.
    b.Go(m_site + "logout.orv");
    LogIn("robin", "Robin-Pass-1");
    b.Go(m_site + "preferencegeneral.orv?selectId=" + id);
    ASSERT_TRUE(b.WaitFor("document.getElementById('generalForm') !== null"))
        << b.Script("return document.body.innerText;");
    b.Script("document.getElementById('MaxReportRowsPerPage').value = '40'; return '';");
    b.Click("#generalForm button[type=submit]");
    ASSERT_TRUE(
        b.WaitFor("document.querySelector('#generalForm [role=status]').textContent"
                  " === 'Saved.'"))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(QueryText("SELECT MaxReportRowsPerPage FROM Agents WHERE AgentID=" + id), "40");
}

}  // namespace
