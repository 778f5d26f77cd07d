// The maintenance pages in headless Chromium: an administrator switches the backup on, runs the
// maintenance at once, follows its progress until the engine reports success, and finds the new
// backup file in the backup list; "Back up now" on that list adds a second one, and a finished
// operation offers Continue alone. Restore and Delete of a backup ask once, and a Cancel says
// that nothing was done. While the database is maintained, the pages' scripts show the
// maintenance notice as the reason their save was refused.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "BrowserSupport.h"
#include "db/DatabaseMutex.h"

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

// One question per action: Cancel on Restore leaves the database and the file as they were and
// says so; Delete, answered OK, deletes without asking again.
TEST_F(MaintenanceInBrowser, BackupActionsAskOnceAndCancelDoesNothing) {
    WebDriver& b = *m_driver;
    fs::create_directories(m_run / "backup");
    std::ofstream(m_run / "backup" / "BAK20240101.BAK") << "not restored";
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    b.Go(m_site + "dbmaintenance.orv");
    ASSERT_TRUE(b.WaitFor("document.getElementById('tab-dbbackups') !== null"));
    b.Click("#tab-dbbackups");
    ASSERT_TRUE(b.WaitFor("document.querySelectorAll('#backupList td.filename').length === 1"))
        << b.Script("return document.body.innerText;");
    const std::string status = "document.querySelector('#backupsForm [role=status]').textContent";

    b.Click("#backupList input[name=SELECTID]");
    b.Click("button[value=restore]");
    EXPECT_NE(b.WaitForAlert().find("Restore the first selected backup?"), std::string::npos);
    b.DismissAlert();
    EXPECT_EQ(b.WaitForAlert(2), "") << "asked a second time";
    EXPECT_TRUE(b.WaitFor(status + " === 'Nothing was done.'"))
        << b.Script("return " + status + ";");
    EXPECT_EQ(b.Script("return location.pathname;"), "/dbbackups.orv");
    EXPECT_TRUE(fs::exists(m_run / "backup" / "BAK20240101.BAK"));

    b.Click("button[value=delete]");
    EXPECT_NE(b.WaitForAlert().find("Delete the selected backup files?"), std::string::npos);
    b.AcceptAlert();
    EXPECT_EQ(b.WaitForAlert(2), "") << "asked a second time";
    if (!b.AlertText().empty()) b.AcceptAlert();
    EXPECT_TRUE(b.WaitFor("document.getElementById('backupList') === null"))
        << b.Script("return document.body.innerText;");
    EXPECT_FALSE(fs::exists(m_run / "backup" / "BAK20240101.BAK"));
}

// Saves made on pages opened before the engine took the database: each script shows the
// notice as its reason, none says it saved, and nothing changes.
TEST_F(MaintenanceInBrowser, RefusedSavesShowTheMaintenanceNotice) {
    Exec(
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,PriorityID,"
        "TicketCategoryID,IsDeleted) VALUES (500,2,1,0,'Printer',3,1,0)");
    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    const std::string text = "return document.body.innerText;";
    // Whether the host answers a page with the maintenance notice, as the browser sees it.
    const auto answersMaintenance = [&](bool held) {
        return b.WaitFor(std::string("(function(){var x=new XMLHttpRequest();"
                                     "x.open('GET','formdump.orv',false);x.send();"
                                     "return x.responseText.indexOf('database maintenance');})()") +
                         (held ? " >= 0" : " < 0"));
    };
    const struct {
        const char* what;
        std::string page;
        std::function<void()> prepare;  // on the page, before the engine takes the database
        const char* action;
        const char* status;
    } cases[] = {
        {"the ticket page's header", "tickethistory.orv?ShowTicketDetails=1&ShowBodies=1&ID=500",
         [&] {
             b.Script(
                 "var s=document.getElementById('PRIORITYID');s.value='1';"
                 "s.dispatchEvent(new Event('change',{bubbles:true}));");
         },
         "#saveHeader", "status"},
        {"the properties page", "ticketproperties.orv?TicketID=500",
         [&] { b.Script("document.querySelector('#propsForm select').selectedIndex=0;"); },
         "#saveProps", "propsStatus"},
        {"the spelling dialog's new word", "spelltemp.orv",
         [&] {
             ASSERT_TRUE(b.WaitFor("!document.getElementById('spellOwnText').hidden"));
             b.Type("#spellText", "The printr jams");
             b.Click("#spellCheckText");
             ASSERT_TRUE(b.WaitFor("!document.getElementById('spellProblem').hidden"))
                 << b.Script(text);
         },
         "[data-spell=add]", "spellStatus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        b.Go(m_site + c.page);
        ASSERT_TRUE(b.WaitFor("document.readyState === 'complete'"));
        ASSERT_NO_FATAL_FAILURE(c.prepare());
        CDBMaintenanceMutex held;
        ASSERT_TRUE(held.Lock(1000));
        ASSERT_TRUE(answersMaintenance(true));
        b.Script(std::string("document.getElementById('") + c.status + "').textContent='';");
        b.Script(std::string("document.querySelector('") + c.action + "').disabled=false;");
        b.Click(c.action);
        const std::string shown =
            std::string("document.getElementById('") + c.status + "').textContent";
        EXPECT_TRUE(b.WaitFor(shown + ".indexOf('performing database maintenance') >= 0"))
            << b.Script("return " + shown + ";");
        EXPECT_EQ(b.Script("return " + shown + ";").find("Saved"), std::string::npos);
        held.Unlock();
        ASSERT_TRUE(answersMaintenance(false));
    }
    EXPECT_EQ(QueryInt("SELECT PriorityID FROM Tickets WHERE TicketID=500"), 3);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CustomDictionary"), 0);
}

}  // namespace
