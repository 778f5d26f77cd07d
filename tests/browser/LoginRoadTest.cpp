// The first road through the product in headless Chromium: the administrator logs in with real
// clicks, reaches the frames, opens a page from the menu and logs out; a wrong password is
// refused with "Login Failed." on a login page that shows the installed version.
#include <gtest/gtest.h>

#include "BrowserSupport.h"
#include "OrvVersion.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Road-Test-3";

// Text of the page inside the main frame's right pane.
constexpr const char* kRightPaneText =
    "(function(){var m=document.getElementById('mainFrame');if(!m||!m.contentDocument)return '';"
    "var r=m.contentDocument.getElementById('rightPane');"
    "return r&&r.contentDocument&&r.contentDocument.body?r.contentDocument.body.innerText:'';})()";

class LoginRoadInBrowser : public InstalledSystemInBrowser {
protected:
    LoginRoadInBrowser() : InstalledSystemInBrowser("road", kPassword) {}
};

TEST_F(LoginRoadInBrowser, WrongPasswordIsRefused) {
    SubmitLogin("admin", "not-the-password");
    WebDriver& b = *m_driver;
    ASSERT_TRUE(b.WaitFor("document.getElementById('loginError') !== null"))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(b.Script("return document.getElementById('loginError').textContent;"),
              "Login Failed.");
    // Setup recorded the build's version where the login page reads it.
    EXPECT_EQ(b.Script("var v=document.querySelector('.version');return v?v.textContent:'';"),
              std::string("Version ") + ORV_VERSION_TEXT);
}

TEST_F(LoginRoadInBrowser, AdministratorLogsInOpensAPageAndLogsOut) {
    SubmitLogin("admin", kPassword);
    WebDriver& b = *m_driver;
    ASSERT_TRUE(b.WaitFor("location.pathname.endsWith('/tidewell.orv')"))
        << b.Script("return document.body.innerText;");
    ASSERT_TRUE(b.WaitFor("document.getElementById('mainFrame') !== null"));
    EXPECT_EQ(b.Script("return document.getElementById('agentName').textContent;"),
              "Administrator");
    // The page frame opens on the start page the login chose (its address is given to the frame
    // by the page's script, with the session's token).
    ASSERT_TRUE(
        b.WaitFor("(function(){var m=document.getElementById('mainFrame').contentDocument;"
                  "var r=m&&m.getElementById('rightPane');var s=r&&r.getAttribute('src');"
                  "return !!s&&new URL(s,m.location.href).pathname.endsWith('/mytickets.orv');"
                  "})()"));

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
