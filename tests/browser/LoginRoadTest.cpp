// The first road through the product in headless Chromium: the administrator logs in with real
// clicks, reaches the frames, opens a page from the menu and logs out; a wrong password is
// refused with "Login Failed.".
#include <gtest/gtest.h>

#include "BrowserSupport.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Road-Test-3";

// Text of the page inside the main frame's right pane.
constexpr const char* kRightPaneText =
    "(function(){var m=document.getElementById('mainFrame');if(!m||!m.contentDocument)return '';"
    "var r=m.contentDocument.getElementById('rightPane');"
    "return r&&r.contentDocument&&r.contentDocument.body?r.contentDocument.body.innerText:'';})()";

class LoginRoadInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& file :
             {kBin + "/host/orvhost", kBin + "/liborvisapi.so", kBin + "/setup/orvsetup"})
            if (!fs::exists(file)) GTEST_SKIP() << file << " is not built";
        if (!fs::exists("/usr/bin/chromedriver") || !fs::exists("/usr/bin/chromium"))
            GTEST_SKIP() << "chromium and chromedriver are not installed";

        m_run = fs::temp_directory_path() / ("orv-road-" + std::to_string(getpid()));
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

    void SubmitLogin(const char* user, const char* password) {
        WebDriver& b = *m_driver;
        b.Go(m_site + "login.orv");
        ASSERT_TRUE(b.WaitFor("document.getElementById('loginForm') !== null"))
            << b.Script("return document.body.innerText;");
        b.Type("#username", user);
        b.Type("#password", password);
        b.Click("#loginButton");
    }

    fs::path m_run;
    std::string m_oldConfig;
    std::string m_site;
    std::unique_ptr<Child> m_host, m_driverProcess;
    std::unique_ptr<WebDriver> m_driver;
};

TEST_F(LoginRoadInBrowser, WrongPasswordIsRefused) {
    SubmitLogin("admin", "not-the-password");
    WebDriver& b = *m_driver;
    ASSERT_TRUE(b.WaitFor("document.getElementById('loginError') !== null"))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(b.Script("return document.getElementById('loginError').textContent;"),
              "Login Failed.");
}

TEST_F(LoginRoadInBrowser, AdministratorLogsInOpensAPageAndLogsOut) {
    SubmitLogin("admin", kPassword);
    WebDriver& b = *m_driver;
    ASSERT_TRUE(b.WaitFor("location.pathname.endsWith('/tidewell.orv')"))
        << b.Script("return document.body.innerText;");
    ASSERT_TRUE(b.WaitFor("document.getElementById('mainFrame') !== null"));
    EXPECT_EQ(b.Script("return document.getElementById('agentName').textContent;"),
              "Administrator");
    // The page frame opens on the start page the login chose.
    ASSERT_TRUE(
        b.WaitFor("(function(){var m=document.getElementById('mainFrame').contentDocument;"
                  "var r=m&&m.getElementById('rightPane');"
                  "return r!==null&&r.getAttribute('src').indexOf('mytickets.orv')===0;})()"));

    b.Click("#menuSessions");
    ASSERT_TRUE(b.WaitFor(std::string(kRightPaneText) + ".indexOf('Browser sessions') >= 0"))
        << b.Script(std::string("return ") + kRightPaneText + ";");
    EXPECT_NE(b.Script(std::string("return ") + kRightPaneText + ";").find("Administrator"),
              std::string::npos);

    b.Click("#menuLogout");
    ASSERT_TRUE(b.WaitFor("document.getElementById('loggedOut') !== null"))
        << b.Script("return document.body.innerText;");
    // The session is gone: the frames send the browser back to the login form.
    b.Go(m_site + "tidewell.orv");
    EXPECT_TRUE(b.WaitFor("document.getElementById('loginForm') !== null"));
}

}  // namespace
