// The maintenance pages in headless Chromium: an administrator switches the backup on, runs the
// maintenance at once, follows its progress until the engine reports success, and finds the new
// backup file in the backup list; "Back up now" on that list adds a second one, and a finished
// operation offers Continue alone.
#include <gtest/gtest.h>

#include <string>

#include "BrowserSupport.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Backup-Test-3";

class MaintenanceInBrowser : public InstalledSystemInBrowser {
protected:
    MaintenanceInBrowser() : InstalledSystemInBrowser("maintenance", kPassword) {}
};

TEST_F(MaintenanceInBrowser, BackupFromTheMaintenancePageAppearsInTheList) {
    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());

    b.Go(m_site + "dbmaintenance.orv");
    ASSERT_TRUE(b.WaitFor("document.getElementById('maintenanceForm') !== null"))
        << b.Script("return document.body.innerText;");
    if (b.Script("return String(document.querySelector('[name=DoBackup]').checked);") != "true")
        b.Click("[name=DoBackup]");
    b.Click("#runNow");

    // The progress page until the engine is done.
    ASSERT_TRUE(b.WaitFor("location.pathname.indexOf('dbmaintenanceresults.orv') >= 0"))
        << b.Script("return document.body.innerText;");
    ASSERT_TRUE(
        b.WaitFor("document.getElementById('maintStatus').textContent === "
                  "'Operation completed successfully'",
                  60))
        << b.Script("return document.body.innerText;");
    ASSERT_EQ(b.Script("return String(document.getElementById('maintNext').hidden);"), "false");
    b.Click("#maintNext");
    ASSERT_TRUE(b.WaitFor("document.getElementById('tab-dbbackups') !== null"));
    b.Click("#tab-dbbackups");
    ASSERT_TRUE(b.WaitFor("document.querySelectorAll('#backupList td.filename').length === 1"))
        << b.Script("return document.body.innerText;");
    const std::string name =
        b.Script("return document.querySelector('#backupList td.filename').textContent;");
    EXPECT_EQ(name.substr(0, 3), "BAK");
    EXPECT_EQ(name.substr(name.size() - 4), ".BAK");
    EXPECT_TRUE(fs::exists(m_run / "backup" / name)) << name;

    // Back up now, from the list; once done, nothing is left to cancel.
    b.Click("#backupNow");
    ASSERT_TRUE(b.WaitFor("location.pathname.indexOf('dbmaintenanceresults.orv') >= 0"))
        << b.Script("return document.body.innerText;");
    ASSERT_TRUE(
        b.WaitFor("document.getElementById('maintStatus').textContent === "
                  "'Operation completed successfully'",
                  60))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(b.Script("return getComputedStyle(document.getElementById('maintCancel')).display;"),
              "none");
    b.Click("#maintNext");
    ASSERT_TRUE(b.WaitFor("document.querySelectorAll('#backupList td.filename').length === 2", 30))
        << b.Script("return document.body.innerText;");
}

}  // namespace
