// The agent forms in headless Chromium: an administrator creates an agent through the edit
// form, the new agent logs in with the password given there and saves its own preferences.
// Chromium is driven through chromedriver (WebDriver over HTTP).
#include <gtest/gtest.h>

#include <string>

#include "db/ODBCQuery.h"
#include "tests/browser/BrowserSupport.h"

namespace {

using namespace browser_support;
// Plays one long scenario through a real browser and checks the outcome in the database. The
// fixture hands the administrator password to its base and adds a login step; the test then
// alternates between page actions through m_driver and QueryText reads. The steps build on one
// another: the id read after the first save addresses the later pages, and the administrator has
// to log out before the new agent logs in.
constexpr const char* kPassword = "Agents-Test-7";

class AgentFormsInBrowser : public InstalledSystemInBrowser {
protected:
    AgentFormsInBrowser() : InstalledSystemInBrowser("agents", kPassword) {}

    // Success is judged by the browser leaving login.orv, so a refused login times out in the wait
    // and prints the page text.
    void LogIn(const char* user, const char* password) {
        WebDriver& b = *m_driver;
        b.Go(m_site + "login.orv");
        b.Type("#username", user);
        b.Type("#password", password);
        b.Click("#loginButton");
        ASSERT_TRUE(b.WaitFor("location.pathname.indexOf('login.orv') < 0"))
            << b.Script("return document.body.innerText;");
    }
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
    // Both selectors use last-child to reach the row at the end of the table, where the click is
    // expected to have added one. Type 2 is not checked as an e-mail address, so a phone number is
    // accepted.
    b.Click("#personalData tbody tr:last-child select option[value='2']");
    b.Type("#personalData tbody tr:last-child input.value", "555-0142");
    b.Click("#agentForm button[type=submit]");
    ASSERT_TRUE(b.WaitFor("location.pathname.indexOf('agents.orv') >= 0"))
        << b.Script("return document.body.innerText;");
    EXPECT_NE(b.Script("return document.getElementById('agentList').innerText;").find("robin"),
              std::string::npos);

    // The id goes unquoted into later SQL and URLs, so an empty result has to stop the test here.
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
    ASSERT_NO_FATAL_FAILURE(LogOut());
    LogIn("robin", "Robin-Pass-1");
    b.Go(m_site + "preferencegeneral.orv?selectId=" + id);
    ASSERT_TRUE(b.WaitFor("document.getElementById('generalForm') !== null"))
        << b.Script("return document.body.innerText;");
    // Assigning the value replaces whatever the field held before.
    b.Script("document.getElementById('MaxReportRowsPerPage').value = '40'; return '';");
    b.Click("#generalForm button[type=submit]");
    // The save stays on the same page, so the status text is the sign that the row can be read
    // back.
    ASSERT_TRUE(
        b.WaitFor("document.querySelector('#generalForm [role=status]').textContent"
                  " === 'Saved.'"))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(QueryText("SELECT MaxReportRowsPerPage FROM Agents WHERE AgentID=" + id), "40");
}

}  // namespace
