// The access-rights pages in headless Chromium: an administrator logs in, gives a group rights of
// its own on a ticket box through the form, and the saved rows, the reloaded form and the
// overview pages show the change. Chromium is driven through chromedriver (WebDriver over HTTP).
#include <gtest/gtest.h>

#include <string>

#include "BrowserSupport.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Rights-Test-7";

class RightsPagesInBrowser : public InstalledSystemInBrowser {
protected:
    RightsPagesInBrowser() : InstalledSystemInBrowser("rights", kPassword) {}
};

TEST_F(RightsPagesInBrowser, AdministratorGivesAGroupRightsOnATicketBox) {
    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());

    // The page offers the objects first; choosing ticket box 1 opens its rights grid, which
    // starts without rows because the box follows the default rights.
    b.Go(m_site + "accessrights.orv");
    ASSERT_TRUE(b.WaitFor("document.getElementById('objectChooser') !== null"))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(b.Script("return String(document.getElementById('aclForm'));"), "null");
    b.Click("#objectChooser details summary");
    b.Click("#objectChooser a[href$='ObjectTypeID=2&ID=1']");
    ASSERT_TRUE(b.WaitFor("document.getElementById('aclForm') !== null"))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(b.Script("return document.querySelector('#aclForm h2').textContent.trim();"),
              "Ticket boxes: Inbox");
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

    // The form comes back from the server with the saved row. The row added in the browser
    // already looks the same, so the server's answer is told by its message.
    ASSERT_TRUE(
        b.WaitFor("(function(){var f=document.getElementById('pageFlash');"
                  "var r=document.querySelector(\"#aclRows tbody tr[data-kind='Group']\");"
                  "return f!==null && f.textContent!=='' && r!==null && r.dataset.who==='1' && "
                  "r.querySelector('select').value==='3' && "
                  "!document.getElementById('UseDefaultRights').checked;})()"))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(b.Script("return document.getElementById('pageFlash').textContent;"), "Saved.");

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
    EXPECT_NE(b.Script("return document.body.innerText;").find("Standard responses"),
              std::string::npos);
}

}  // namespace
