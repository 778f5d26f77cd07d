// The reports in headless Chromium: an administrator runs each ticket report from its form (the
// boxes chosen in a picker of several, the date range from a preset, "All Dates" named so), the
// standard-response distribution runs from its form, every report of the menu opens and runs in
// each of its kinds by clicks, a scheduled report made through the schedule form is listed as not
// run yet and then shows its stored result, and a schedule saved returns to the list (mine or
// all) it was made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BrowserSupport.h"
#include "RoadSupport.h"
#include "db/ODBCQuery.h"

namespace {

using namespace browser_support;
using namespace road_support;
constexpr const char* kPassword = "Reports-Test-3";

class ReportsInBrowser : public InstalledSystemInBrowser {
protected:
    ReportsInBrowser() : InstalledSystemInBrowser("reports", kPassword) {}

    // Opens a report's form, lets `choose` pick its options, runs it and answers the text of
    // the result section.
    std::string RunReport(const std::string& page, const std::string& choose) {
        WebDriver& b = *m_driver;
        b.Go(m_site + page);
        EXPECT_TRUE(b.WaitFor("document.getElementById('tabularForm') !== null"))
            << page << ": " << b.Script("return document.body.innerText;");
        if (!choose.empty()) b.Script(choose);
        b.Click("#tabularForm button[type='submit']");
        EXPECT_TRUE(b.WaitFor("document.getElementById('reportResults') !== null"))
            << page << ": " << b.Script("return document.body.innerText;");
        return Results();
    }

    // The result section as text: its heading lines, then each table row with its cells
    // joined by "|", separated by ";".
    std::string Results() {
        return m_driver->Script(
            "var r = document.getElementById('reportResults');"
            "if (!r) return document.body.innerText;"
            "var heads = Array.prototype.map.call(r.querySelectorAll('h2, p'),"
            "  function (e) { return e.textContent.trim(); });"
            "var rows = Array.prototype.map.call(r.querySelectorAll('tr'), function (tr) {"
            "  return Array.prototype.map.call(tr.cells, function (c) {"
            "    return c.textContent.trim(); }).join('|'); });"
            "return heads.concat(rows).join(';');");
    }
};

TEST_F(ReportsInBrowser, TicketReportsRunFromTheirForms) {
    Exec(
        "INSERT INTO Tickets (TicketID,TicketBoxID,TicketStateID,OwnerID,TicketCategoryID,"
        "DateCreated,OpenTimestamp,IsDeleted,Subject) VALUES (501,1,2,1,1,getdate(),getdate(),0,"
        "'Browser open ticket')");
    Exec(
        "INSERT INTO Tickets (TicketID,TicketBoxID,TicketStateID,OwnerID,TicketCategoryID,"
        "DateCreated,IsDeleted,Subject) VALUES (502,1,1,0,1,getdate(),0,'Browser closed ticket')");
    Exec(
        "INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES (2,'Greetings')");
    Exec(
        "INSERT INTO StandardResponses (Subject,StdResponseCatID,AgentID,IsApproved,IsDeleted) "
        "VALUES ('Hello',2,1,1,0)");
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    // "All Dates", and the box chosen in the picker of several boxes.
    const std::string allDates =
        "document.querySelector(\"select[name='DATE_RANGE_SEL']\").value = '13';";
    const std::string inbox =
        "Array.prototype.forEach.call(document.querySelector('select[data-collect]').options, "
        "function (o) { o.selected = o.textContent === 'Inbox'; });";

    std::string text = RunReport("reportticketboxdetails.orv?type=1", allDates + inbox);
    EXPECT_NE(text.find("Inbox|Administrator|1|0|1|0%"), std::string::npos) << text;
    EXPECT_NE(text.find("Inbox|None|0|1|1|100%"), std::string::npos) << text;
    EXPECT_NE(text.find("Grand Total||1|1|2|50%"), std::string::npos) << text;

    text = RunReport("reportticketsopen.orv?type=ticketbox", allDates + inbox);
    // The range of "All Dates" goes by that name, not by the first and last dates there are.
    EXPECT_NE(text.find("[All Dates]"), std::string::npos) << text;
    EXPECT_EQ(text.find("1900"), std::string::npos) << text;
    EXPECT_NE(text.find("Browser open ticket"), std::string::npos) << text;
    EXPECT_EQ(text.find("Browser closed ticket"), std::string::npos) << text;
    EXPECT_NE(text.find("Grand Total|1|"), std::string::npos) << text;

    // Without a choice the picker's first entry, every owner, is taken.
    text = RunReport("reportticketcountsum.orv?type=owner", allDates);
    EXPECT_NE(text.find("All Owners"), std::string::npos) << text;
    EXPECT_NE(text.find("None|0|1|1|100%"), std::string::npos) << text;

    text = RunReport("reportopenticketage.orv?type=ticketbox", "");
    EXPECT_NE(text.find("less than a day|1|"), std::string::npos) << text;
    text = RunReport("reportticketdist.orv?type=ticketbox", "");
    EXPECT_NE(text.find("Open Tickets"), std::string::npos) << text;
    EXPECT_NE(text.find("Inbox|1|100.00|"), std::string::npos) << text;
    text = RunReport("reportticketdisp.orv?type=ticketbox",
                     allDates +
                         "document.querySelector(\"input[name='include_zero']\").checked "
                         "= true;");
    EXPECT_NE(text.find("Inbox|0|0|0|0|0|0|0|0|0|0|"), std::string::npos) << text;
    text = RunReport("reportstdusage.orv", allDates);
    EXPECT_NE(text.find("All Categories"), std::string::npos) << text;
    // The distribution runs from its form alone.
    text = RunReport("reportstdresp.orv?type=category",
                     "document.querySelector(\"input[name='include_zero']\").checked = true;");
    EXPECT_NE(text.find("Greetings|1|100.00|"), std::string::npos) << text;
}

// The two lists of schedules are titled apart, and a schedule made or changed from "All
// scheduled reports" returns there after its save, as one from "My scheduled reports" returns to
// that list.
TEST_F(ReportsInBrowser, AScheduleSavedFromAListReturnsToThatList) {
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    WebDriver& b = *m_driver;
    const struct {
        const char* menu;
        const char* page;
        const char* title;
    } lists[] = {
        {"menuAllScheduledReports", "scheduledadminreports.orv", "All Scheduled Reports"},
        {"menuScheduledReports", "scheduledreports.orv", "My Scheduled Reports"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.title);
        const std::string description = std::string("Made from ") + list.page;
        const std::string shown = std::string("location.pathname.indexOf('") + list.page +
                                  "')>=0&&document.getElementById('pageTitle').textContent==='" +
                                  list.title + "'";
        // Saves the form shown under the description; true once the list it came from shows it.
        const auto save = [&](const std::string& text) {
            EXPECT_TRUE(b.WaitFor("document.getElementById('scheduleForm')!==null"))
                << b.Script("return document.body.innerText;");
            b.Script("document.getElementById('Description').value='';");
            b.Type("#Description", text);
            b.Click("#scheduleForm button[type='submit']");
            return b.WaitFor(shown +
                             "&&document.getElementById('scheduleList').innerText.indexOf('" +
                             text + "')>=0");
        };
        ASSERT_TRUE(ClickMenu(b, list.menu));
        ASSERT_TRUE(EnterPane(b));
        ASSERT_TRUE(b.WaitFor(shown)) << b.Script("return document.body.innerText;");
        b.Click("a.new");
        ASSERT_TRUE(save(description))
            << b.Script("return location.href+' '+document.body.innerText;");

        // Changed from the list, it returns there as well.
        const std::string edit = b.Script(
            "return Array.prototype.find.call(document.querySelectorAll('#scheduleList a'),"
            "function(a){return a.textContent==='" +
            description + "';}).getAttribute('href');");
        b.Click("#scheduleList a[href='" + edit + "']");
        EXPECT_TRUE(save(description + ", changed"))
            << b.Script("return location.href+' '+document.body.innerText;");
    }
}

// Every report of the menu, opened by its menu entry, each of its kinds by its tab and each run
// by its form's button: no page answers an error. A report page's every address names the kind
// it shows, its form's too (four pages run only with one, and a form's address is what a link
// follower requests).
TEST_F(ReportsInBrowser, EveryReportOfTheMenuOpensAndRunsInEachKindByClicks) {
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    WebDriver& b = *m_driver;
    const char* const entries[] = {
        "menuReportInbound",     "menuReportOutbound", "menuReportBusy",
        "menuReportCompare",     "menuReportRespTime", "menuReportResolveTime",
        "menuReportTicketsOpen", "menuReportOpenAge",  "menuReportCountSum",
        "menuReportBoxDetails",  "menuReportActivity", "menuReportDistribution",
        "menuReportHistory",     "menuReportStdResp",  "menuReportStdUsage",
        "menuAgentAudit"};
    const std::string error = "document.querySelector('.error-panel') !== null";
    const std::string shown = "document.getElementById('tabularForm') !== null || " + error;
    // The addresses of report pages on the page shown that name no kind while the page does.
    const std::string untyped =
        "return (location.search.indexOf('type=') < 0) ? '' : Array.prototype.concat.call([],"
        "Array.prototype.map.call(document.querySelectorAll('a[href]'), function (a) {"
        "  return a.getAttribute('href'); }),"
        "Array.prototype.map.call(document.querySelectorAll('form[action]'), function (f) {"
        "  return f.getAttribute('action'); }))"
        ".filter(function (u) { return /^(report[a-z]+|agentaudit)\\.orv/.test(u) &&"
        "  u.indexOf(location.pathname.replace(/^.*\\//, '')) === 0 && u.indexOf('type=') < 0; })"
        ".join(' ');";
    // Clicks css in the page shown and waits for the next page there.
    auto clickAndWait = [&](const std::string& css) {
        b.Script("window.orvLeft = true;");
        b.Click(css);
        return b.WaitFor("window.orvLeft === undefined && (" + shown + ")");
    };
    for (const char* entry : entries) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(road_support::ClickMenu(b, entry));
        ASSERT_TRUE(road_support::EnterPane(b));
        ASSERT_TRUE(b.WaitFor(shown)) << b.Script("return document.body.innerText;");
        const int tabs = std::stoi(
            b.Script("return String(document.querySelectorAll('#reportKinds a').length);"));
        for (int tab = 0; tab < std::max(1, tabs); ++tab) {
            if (tabs > 0)
                ASSERT_TRUE(
                    clickAndWait("#reportKinds a:nth-of-type(" + std::to_string(tab + 1) + ")"));
            EXPECT_EQ(b.Script("return String(" + error + ");"), "false")
                << b.Script("return document.body.innerText;");
            EXPECT_EQ(b.Script(untyped), "") << b.Script("return location.href;");
            ASSERT_TRUE(clickAndWait("#tabularForm button[type='submit']"));
            EXPECT_EQ(b.Script("return String(" + error + ");"), "false")
                << b.Script("return location.href + ' ' + document.body.innerText;");
        }
    }
}

TEST_F(ReportsInBrowser, ScheduledReportAndItsStoredResult) {
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    WebDriver& b = *m_driver;
    b.Go(m_site + "scheduledreports.orv");
    ASSERT_TRUE(b.WaitFor("document.querySelector(\"a[href='schedulereport.orv?ID=0']\") !== null"))
        << b.Script("return document.body.innerText;");
    b.Click("a[href='schedulereport.orv?ID=0']");
    ASSERT_TRUE(b.WaitFor("document.getElementById('scheduleForm') !== null"))
        << b.Script("return document.body.innerText;");
    b.Type("#Description", "Open tickets per box");
    b.Script(
        "var r = document.getElementById('ReportID');"
        "Array.prototype.forEach.call(r.options, function (o) {"
        "  o.selected = o.textContent.trim() === 'Ticket Distribution by TicketBox'; });"
        "r.dispatchEvent(new Event('change'));");
    // The ticket-state choice is the one target this report reads.
    ASSERT_EQ(
        b.Script("return String(document.querySelector(\"tr[data-field='TsTargetID']\").hidden);"),
        "false");
    b.Click("#scheduleForm button[type='submit']");
    ASSERT_TRUE(
        b.WaitFor("location.pathname.indexOf('scheduledreports.orv') >= 0 && "
                  "document.getElementById('scheduleList') !== null"))
        << b.Script("return document.body.innerText;");
    // Not run yet: no last run, no result.
    const std::string list = b.Script("return document.getElementById('scheduleList').innerText;");
    EXPECT_NE(list.find("Not run yet"), std::string::npos) << list;
    EXPECT_EQ(list.find("Unknown"), std::string::npos) << list;

    // The engine runs the schedule and stores its result.
    Exec(
        "INSERT INTO ReportResults (ReportResultID,ScheduledReportID,ResultCode,ResultFile,DateRan,"
        "DateFrom,DateTo) SELECT 1,ScheduledReportID,1,'','2014-04-01 06:00:00',"
        "'2014-04-01 00:00:00','2014-04-01 00:00:00' FROM ReportScheduled WHERE "
        "Description='Open tickets per box'");
    Exec(
        "INSERT INTO ReportResultRows (ReportResultID,Col1,Col2,Col3) VALUES "
        "(1,'Inbox','100.00',4)");
    b.Click("#scheduleList a[href^='viewresults.orv']");
    ASSERT_TRUE(
        b.WaitFor("document.querySelector(\"a[href='viewreportdetails.orv?ID=1']\") !== null"))
        << b.Script("return document.body.innerText;");
    b.Click("a[href='viewreportdetails.orv?ID=1']");
    ASSERT_TRUE(b.WaitFor("document.getElementById('reportResults') !== null"))
        << b.Script("return document.body.innerText;");
    const std::string text = Results();
    EXPECT_NE(text.find("Ticket Distribution by TicketBox"), std::string::npos) << text;
    EXPECT_NE(text.find("Inbox|4|100.00|"), std::string::npos) << text;
}

}  // namespace
