// The access-rights pages in headless Chromium: an administrator logs in, gives a group rights of
// its own on a ticket box through the form, and the saved rows, the reloaded form and the
// overview pages show the change. Chromium is driven through chromedriver (WebDriver over HTTP).
#include <gtest/gtest.h>

#include <string>

#include "db/ODBCQuery.h"
#include "BrowserSupport.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Rights-Test-7";

class RightsPagesInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& file :
             {kBin + "/host/orvhost", kBin + "/liborvisapi.so", kBin + "/setup/orvsetup"})
            if (!fs::exists(file)) GTEST_SKIP() << file << " is not built";
        if (!fs::exists("/usr/bin/chromedriver") || !fs::exists("/usr/bin/chromium"))
            GTEST_SKIP() << "chromium and chromedriver are not installed";

        m_run = fs::temp_directory_path() / ("orv-rights-" + std::to_string(getpid()));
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

    int QueryInt(const std::string& sql) {
        CODBCQuery query;  // the installation's database, from ORV_CONFIG
        int32_t value = -1;
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindCol(value, &len);
        query.Execute(sql.c_str());
        return query.Fetch() == 0 ? value : -1;
    }

    fs::path m_run;
    std::string m_oldConfig;
    std::string m_site;
    std::unique_ptr<Child> m_host, m_driverProcess;
    std::unique_ptr<WebDriver> m_driver;
};

TEST_F(RightsPagesInBrowser, AdministratorGivesAGroupRightsOnATicketBox) {
    WebDriver& b = *m_driver;
    b.Go(m_site + "login.orv");
    b.Type("#username", "admin");
    b.Type("#password", kPassword);
    b.Click("#loginButton");
    ASSERT_TRUE(b.WaitFor("location.pathname.indexOf('login.orv') < 0"))
        << b.Script("return document.body.innerText;");

    // Ticket box 1 follows the default rights: the form starts without rows.
    b.Go(m_site + "accessrights.orv?ObjectTypeID=2&ID=1");
    ASSERT_TRUE(b.WaitFor("document.getElementById('aclForm') !== null"))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(b.Script("return document.querySelector('#aclForm h2').textContent;"),
              "TicketBoxes: Inbox");
    EXPECT_EQ(b.Script("return String(document.getElementById('UseDefaultRights').checked);"),
              "true");

    // Rights of its own: the group Everyone at "Change".
    b.Click("#UseDefaultRights");
    b.Click("#newPrincipal option[value='Group:1']");
    b.Click("#newLevel option[value='3']");
    b.Click("#addRow");
    ASSERT_EQ(b.Script("return String(document.querySelectorAll('#aclRows tbody tr').length);"),
              "1");
    b.Click("#saveRights");

    // The form comes back from the server with the saved row.
    ASSERT_TRUE(b.WaitFor(
        "(function(){var r=document.querySelector(\"#aclRows tbody tr[data-kind='Group']\");"
        "return r!==null && r.dataset.who==='1' && r.querySelector('select').value==='3' && "
        "!document.getElementById('UseDefaultRights').checked;})()"))
        << b.Script("return document.body.innerText;");

    const int object = QueryInt("SELECT ObjectID FROM TicketBoxes WHERE TicketBoxID=1");
    EXPECT_EQ(
        QueryInt("SELECT UseDefaultRights FROM Objects WHERE ObjectID=" + std::to_string(object)),
        0);
    EXPECT_EQ(QueryInt("SELECT AccessLevel FROM AccessControl WHERE GroupID=1 AND AgentID=0 AND "
                       "ObjectID=" +
                       std::to_string(object)),
              3);

    // The overview lists the box among the objects with rights of their own.
    b.Go(m_site + "accesscontrol.orv");
    ASSERT_TRUE(b.WaitFor("document.querySelectorAll('section.panel').length === 2"));
    EXPECT_NE(
        b.Script("return document.querySelectorAll('section.panel')[1].innerText;").find("Inbox"),
        std::string::npos);
    b.Go(m_site + "default_accesscontrol.orv");
    ASSERT_TRUE(b.WaitFor("document.querySelectorAll('section.panel').length === 1"));
    EXPECT_NE(b.Script("return document.body.innerText;").find("Standard Responses"),
              std::string::npos);
}

}  // namespace
