// A new agent's first morning, by clicks and keys in headless Chromium: the site's bare address
// leads to the login page; the administrator creates an agent through the agent pages with the
// default rights; that agent finds his ticket boxes in the menu at once, moves through a list
// with the keyboard (one Tab stop, j/k, "?"), writes a signature of his own and finds it in
// the composer, narrows his boxes in the preferences ("Saved.", and the menu follows without a
// reload), and works the same at 800 px, where the menu folds away. The pages on the road have no
// serious or critical axe-core finding and the console stays clean.
#include <gtest/gtest.h>

#include <string>

#include "BrowserSupport.h"
#include "RoadSupport.h"

namespace {

using namespace browser_support;
using namespace road_support;
constexpr const char* kAdminPassword = "First-Day-3";
constexpr const char* kAgentPassword = "Quinn-Road-6";

class NewAgentInBrowser : public InstalledSystemInBrowser {
protected:
    NewAgentInBrowser() : InstalledSystemInBrowser("newagent", kAdminPassword) {
        m_demoTickets = 60;
    }

    void ClickMenu(const std::string& id) { ASSERT_TRUE(road_support::ClickMenu(*m_driver, id)); }

    // No serious or critical axe-core finding on the page in the page frame.
    void ExpectAccessiblePane(const std::string& where) {
        WebDriver& b = *m_driver;
        ASSERT_TRUE(EnterPane(b)) << where;
        EXPECT_EQ(AxeFindings(b), "") << where;
        b.TopFrame();
    }

    void ExpectCleanConsole(const std::string& where) {
        for (const std::string& line : m_driver->ConsoleErrors())
            ADD_FAILURE() << where << ": console: " << line;
    }

    // The names in the tree of ticket boxes beside the menu.
    std::string LeftPaneText() {
        WebDriver& b = *m_driver;
        if (!EnterLeftPane(b)) return "";
        const std::string text = b.Script("return document.body.innerText;");
        b.TopFrame();
        return text;
    }
};

TEST_F(NewAgentInBrowser, CreatedAgentSeesHisBoxesAndWorksByKeysAndOnNarrowWindows) {
    WebDriver& b = *m_driver;
    b.SetWindowSize(1366, 768);

    // The address the README gives leads to the login page.
    b.Go(m_site);
    ASSERT_TRUE(b.WaitFor("document.getElementById('loginForm') !== null"))
        << b.Script("return document.body.innerText;");

    // The administrator makes the agent with what the form offers; the agent list and form are
    // an administration list and form with nothing for axe to find.
    LogInAsAdministrator();
    ClickMenu("menuAgents");
    ExpectAccessiblePane("agent list");
    ASSERT_TRUE(EnterPane(b));
    b.Click("#newAgent");
    ASSERT_TRUE(b.WaitFor("document.getElementById('agentForm') !== null"));
    b.TopFrame();
    ExpectAccessiblePane("agent form");
    ASSERT_TRUE(EnterPane(b));
    b.Type("#FirstName", "Quinn");
    b.Type("#Username", "quinn");
    b.Type("#Password", kAgentPassword);
    b.Click("#agentForm button[type=submit]");
    ASSERT_TRUE(b.WaitFor("document.getElementById('agentList') !== null"))
        << b.Script("return document.body.innerText;");
    b.TopFrame();
    b.Click("#menuLogout");

    // The agent's first login: the boxes he may read are in the menu.
    LogIn("quinn", kAgentPassword);
    ASSERT_TRUE(b.WaitFor(kPaneReady, 20));
    const std::string boxes = LeftPaneText();
    for (const char* box : {"Support", "Sales"})
        EXPECT_NE(boxes.find(box), std::string::npos) << boxes;
    ExpectCleanConsole("first login");

    // Tools > Signatures: he writes a signature of his own.
    ClickMenu("menuSignatures");
    ASSERT_TRUE(EnterPane(b));
    b.Click("#newSignature");
    ASSERT_TRUE(b.WaitFor("document.getElementById('SignatureText') !== null"))
        << b.Script("return document.body.innerText;");
    b.Type("#Name", "Quinn at Support");
    b.Type("#SignatureText", "Quinn, the Support desk");
    b.Click("form.xml-form button[type=submit]");
    b.TopFrame();
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(
        b.WaitFor("document.getElementById('signatures') !== null && "
                  "document.getElementById('signatures').innerText"
                  ".indexOf('Quinn at Support') >= 0"))
        << b.Script("return document.body.innerText;");
    b.TopFrame();

    // A box's list: one Tab stop for the rows, j moves on, "?" lists the shortcuts, Enter
    // opens the ticket.
    ASSERT_TRUE(EnterLeftPane(b));
    b.Script(
        "Array.prototype.find.call(document.querySelectorAll('a'),function(a){"
        "return a.textContent.trim()==='Support';}).click();");
    b.TopFrame();
    ASSERT_TRUE(b.WaitFor(kPaneReady, 20));
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(b.WaitFor("document.querySelector('#ticketRows tbody tr') !== null"))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(b.Script("return String(document.querySelectorAll("
                       "'#ticketRows tbody [tabindex=\"0\"], #ticketRows tbody a:not([tabindex]),"
                       "#ticketRows tbody input:not([tabindex])').length);"),
              "1");
    // Owned tickets too, so that the list has rows to move between.
    b.Click("#toggleOwned");
    b.TopFrame();
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(b.WaitFor("document.querySelectorAll('#ticketRows tbody tr').length > 1"))
        << b.Script("return document.body.innerText;");
    b.Script("document.querySelector(\"#ticketRows tbody tr[tabindex='0']\").focus();");
    b.Keys("j");
    EXPECT_EQ(b.Script("var rows=document.querySelectorAll('#ticketRows tbody tr');"
                       "return String(document.activeElement===rows[1]);"),
              "true");
    b.Keys("?");
    EXPECT_EQ(b.Script("var d=document.getElementById('shortcutHelp');return String(!!d&&d.open);"),
              "true");
    EXPECT_NE(
        b.Script("return document.getElementById('shortcutHelp').innerText;").find("Reply all"),
        std::string::npos);
    b.Click("#shortcutHelp button");
    b.TopFrame();
    ExpectAccessiblePane("ticket list");
    ASSERT_TRUE(EnterPane(b));
    b.Script("document.querySelector(\"#ticketRows tbody tr[tabindex='0']\").focus();");
    b.Keys("\ue007");  // Enter
    b.TopFrame();
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(b.WaitFor("document.getElementById('addNote') !== null"))
        << b.Script("return document.body.innerText;");
    b.TopFrame();
    ExpectAccessiblePane("ticket page");

    // "r" answers the newest message in the composer.
    ASSERT_TRUE(EnterPane(b));
    b.Script("document.activeElement.blur();");
    b.Keys("r");
    b.TopFrame();
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(
        b.WaitFor("location.pathname.indexOf('replytomessage.orv') >= 0 && "
                  "document.readyState === 'complete'"))
        << b.Script("return location.href;");
    b.TopFrame();
    ExpectAccessiblePane("composer");
    // The composer offers his signature and puts it into the reply.
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(
        b.WaitFor("Array.prototype.some.call(document.getElementById('SIGNATURE').options,"
                  "function(o){return o.text==='Quinn at Support';})"));
    b.Script(
        "var s=document.getElementById('SIGNATURE');s.value=Array.prototype.find.call("
        "s.options,function(o){return o.text==='Quinn at Support';}).value;"
        "s.dispatchEvent(new Event('change'));");
    EXPECT_TRUE(
        b.WaitFor("document.getElementById('BODYFRAME').contentDocument.body.innerText"
                  ".indexOf('Quinn, the Support desk') >= 0"));
    b.TopFrame();
    ExpectCleanConsole("ticket list, page and composer");

    // Preferences, Ticket boxes: stop watching Sales; "Saved.", and the menu drops it at once.
    ClickMenu("menuPreferences");
    ASSERT_TRUE(EnterPane(b));
    b.Click("#prefTicketBoxes");
    ASSERT_TRUE(b.EnterFrame("#preferencePage"));
    ASSERT_TRUE(b.WaitFor("document.querySelector('input[data-list=IDCollection]') !== null"));
    b.Script(
        "document.querySelectorAll('tr').forEach(function(r){if(r.innerText.indexOf('Sales')>=0){"
        "var c=r.querySelector('input[type=checkbox]');if(c&&c.checked)c.click();}});");
    b.Click("form[data-xmlform] button[type=submit]");
    ASSERT_TRUE(b.WaitFor("(document.getElementById('pageFlash')||{}).textContent === 'Saved.'"))
        << b.Script("return document.body.innerText;");
    b.TopFrame();
    EXPECT_TRUE(
        b.WaitFor("(function(){var f=document.getElementById('leftPane');"
                  "var t=f.contentDocument.body.innerText;"
                  "return t.indexOf('Support')>=0&&t.indexOf('Sales')<0;})()"))
        << LeftPaneText();
    ExpectCleanConsole("preferences");

    // 800 px: the menu folds behind its button, opens over the page and closes on a choice;
    // the page then has the whole width.
    b.SetWindowSize(800, 700);
    EXPECT_TRUE(b.WaitFor("getComputedStyle(document.getElementById('menu')).display === 'none'"));
    b.Click("#menuToggle");
    EXPECT_TRUE(b.WaitFor("getComputedStyle(document.getElementById('menu')).display !== 'none'"));
    ClickMenu("menuSearch");
    EXPECT_TRUE(b.WaitFor("getComputedStyle(document.getElementById('menu')).display === 'none'"));
    EXPECT_GE(std::stoi(b.Script("return String(document.getElementById('mainFrame')"
                                 ".getBoundingClientRect().width);")),
              780);
    ExpectAccessiblePane("search at 800 px");
    ExpectCleanConsole("800 px");
}

}  // namespace
