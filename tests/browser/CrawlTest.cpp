// Every page an agent reaches by clicks, in headless Chromium on a demo installation:
// - the administrator clicks every menu entry and every non-destructive link and button that
//   opens a page (crawl.js); no page may be an error page, a placeholder, log a console error,
//   show a text of kForbiddenTexts or repeat its title as a heading, and the crawl lists what it
//   visited (crawl-administrator.txt in the build folder); a routing rule that keeps the default
//   priority and a schedule that never ran are on the way;
// - the administrator creates an agent through the form, which says "Saved.";
// - that agent, who is no administrator, finds no administration entry in the menu, and typed
//   administration addresses answer the access-denied page.
// The run also takes the README's screenshots: into $ORV_SCREENSHOT_DIR when set (scripts/test.sh
// points it at docs/screenshots/, so they follow the pages), else into the build folder.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "BrowserSupport.h"
#include "RoadSupport.h"
#include "extension/PageClasses.h"
#include "runtime/PageMap.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Crawl-Test-7";
constexpr const char* kAgentPassword = "Robin-Pass-4";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// What a crawl saw: one line per page visited ("page | title | reached from") and one per
// problem ("page: what").
struct Crawl {
    std::vector<std::string> visited;
    std::vector<std::string> problems;
    std::map<std::string, std::string> menu;  // entry id -> address
};

// Words no page may show: a program's names for what the pages call otherwise ("NumNotes" for
// "Ticket Notes"), a numbered setting ("Option 1") where the switch has a name, other ways of
// saying "nobody" than the one the pages use ("-- NONE --") and the dates that stand for "all
// dates".
const char* const kForbiddenTexts[] = {
    "Unknown delete option",
    "Option 1",
    "Option 2",
    "NumNotes",
    "NumMsgs",
    "TicketID",
    "(nobody)",
    "(None)",
    "(none)",
    "Nobody",
    "No owner",
    "-- None --",
    "1/1/1900",
    "12/31/9999",
};
// Choices of a list that say "nobody" otherwise than "-- NONE --", and cells of a table that say
// "Unknown" where the page knows better (a rule's default priority, a schedule not run yet);
// both matched whole.
const char* const kForbiddenChoices[] = {"None", "none", "Nobody"};
const char* const kForbiddenCells[] = {"Unknown"};

class CrawlInBrowser : public InstalledSystemInBrowser {
protected:
    CrawlInBrowser() : InstalledSystemInBrowser("crawl", kPassword) { m_demoTickets = 300; }

    // A routing rule that leaves the priority as it is ("Default" on its form) and a report
    // scheduled that has not run yet, for the lists that show them.
    void Prepare() override {
        Exec(
            "INSERT INTO RoutingRules (RuleDescrip,IsEnabled,OrderIndex,AssignToTicketBox,"
            "AssignToTicketCategory,PriorityID,MessageSourceTypeID,HitCount,DeleteImmediately) "
            "VALUES ('Invoices to Billing',1,0,1,1,0,0,0,0)");
        Exec(
            "INSERT INTO ReportScheduled (Description,ReportID,IsCustom,IsEnabled,OwnerID,"
            "CreatedBy,EditedBy,RunFreq,RunOn) VALUES ('Weekly ticket counts',1,0,1,1,1,1,1,1)");
    }

    void LogIn(const std::string& user, const std::string& password) {
        m_driver->TopFrame();
        InstalledSystemInBrowser::LogIn(user, password);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PaneReady());
    }

    // True once the page frame shows a loaded page.
    bool PaneReady() { return m_driver->WaitFor(road_support::kPaneReady, 20); }

    void ClickMenu(const std::string& id) { ASSERT_TRUE(road_support::ClickMenu(*m_driver, id)); }

    // Puts the browsing context into the page shown in the page frame.
    void EnterPane() {
        WebDriver& b = *m_driver;
        b.TopFrame();
        ASSERT_TRUE(b.EnterFrame("#mainFrame"));
        ASSERT_TRUE(b.EnterFrame("#rightPane"));
    }

    Crawl RunCrawl(const std::string& who) {
        WebDriver& b = *m_driver;
        b.TopFrame();
        b.SetScriptTimeout(60000);
        b.Script(ReadFile(std::string(ORV_SOURCE_DIR) + "/tests/browser/crawl.js"));
        Crawl crawl;
        auto jsonList = [](const auto& texts) {
            std::string json;
            for (const char* text : texts) json += (json.empty() ? "" : ",") + JsonString(text);
            return "[" + json + "]";
        };
        EXPECT_NE(b.Script("return String(orvCrawl.start({maxPerPath: 3, forbiddenTexts: " +
                           jsonList(kForbiddenTexts) +
                           ", forbiddenChoices: " + jsonList(kForbiddenChoices) +
                           ", forbiddenCells: " + jsonList(kForbiddenCells) + "}));"),
                  "0");
        // What the login left behind is not part of the crawl, unless the pages' policy refused
        // something there.
        for (const std::string& line : b.ConsoleErrors())
            if (line.find("Content Security Policy") != std::string::npos)
                crawl.problems.push_back("before the crawl: console: " + line);
        for (int steps = 0; steps < 4000; ++steps) {
            const std::string step = b.Script("return orvCrawl.step();");
            if (step == "done") break;
            if (!b.WaitFor("orvCrawl.settled()", 30))
                crawl.problems.push_back(b.Script("return orvCrawl.currentPage();") +
                                         ": did not finish loading");
            if (step == "reopen") continue;
            b.Script("return orvCrawl.record();");
            for (const std::string& line : b.ConsoleErrors())
                crawl.problems.push_back(b.Script("return orvCrawl.currentPage();") +
                                         ": console: " + line);
        }
        for (const std::string& line : Lines(b.Script("return orvCrawl.reportText();"))) {
            if (line.rfind("V\t", 0) == 0) crawl.visited.push_back(line.substr(2));
            if (line.rfind("P\t", 0) == 0) crawl.problems.push_back(line.substr(2));
            if (line.rfind("M\t", 0) == 0) {
                const size_t tab = line.find('\t', 2);
                crawl.menu[line.substr(2, tab - 2)] = line.substr(tab + 1);
            }
        }
        std::ofstream list(kBin + "/tests/crawl-" + who + ".txt");
        list << "Pages visited by the crawl as " << who << " (" << crawl.visited.size()
             << "): page | title | reached from\n";
        for (const std::string& line : crawl.visited) list << line << "\n";
        for (const std::string& line : crawl.problems) list << "PROBLEM " << line << "\n";
        return crawl;
    }

    void SaveScreenshot(const std::string& name) {
        const char* chosen = std::getenv("ORV_SCREENSHOT_DIR");
        const std::string folder = chosen && *chosen ? chosen : kBin + "/tests/screenshots";
        fs::create_directories(folder);
        std::ofstream(folder + "/" + name, std::ios::binary) << m_driver->Screenshot();
    }
};

// Rendered pages that no click reaches on purpose, each with the reason. Every other page of the
// registry must be reached by the crawls of the administrator and the agent together, or be
// one of kLinkedPages below.
const std::map<std::string, std::string> kLinklessPages = {
    {"client", "desktop-client endpoint"},
    {"clientsoft", "desktop-client endpoint"},
    {"download_svg", "plug-in download the desktop client offers"},
    {"download_acrobat", "plug-in download the desktop client offers"},
    {"sessiontickler", "keeps the session alive from the pages' scripts"},
    {"formdump", "diagnostic page: what a request carried"},
    {"tidewell", "the application frame itself, which the login opens"},
    {"modalframe", "frame page the desktop client opens dialogs in"},
    {"vmsgframe", "frame page the desktop client opens messages in"},
    {"updateinbound", "XML request of the message scripts"},
    {"updateticketnote", "XML request of the note scripts"},
    {"mytickets", "the tree opens My tickets as a view of the ticket list"},
    {"outboundapproval", "the approvals list under a second key; the tree opens approvals"},
    {"liststdrespcategories", "category list of the composer's response picker"},
    {"attachments", "attachment lists show inside the message and composer pages"},
    {"printinboundmsg", "Print prints the message view itself"},
    {"spelltemp", "the former spelling window: the composer shows its findings in place"},
};

// Pages the crawl cannot reach although a click does: opened by a page's script or a control
// whose word the crawl never clicks (merge, send, delete), or linked from rows the demo data
// has none of. Each names the file of the web folder that opens it and the text that does.
struct Linker {
    const char* file;
    const char* text;  // nullptr: "<page>.orv"
};
const std::map<std::string, Linker> kLinkedPages = {
    {"main", {"tidewell.orv", nullptr}},
    {"leftmenu", {"tidewell.orv", nullptr}},
    {"ticketboxlist", {"leftmenu.orv", nullptr}},
    {"logout", {"tidewell.orv", nullptr}},
    {"nmsgframe", {"contactsendto.orv", nullptr}},
    {"approvemsg", {"messagelist.orv", nullptr}},
    {"viewqmsg", {"messagelist.orv", nullptr}},
    {"senddraft", {"messagelist.orv", nullptr}},
    {"sendagain", {"messageview.orv", nullptr}},
    {"viewheaders", {"scripts/messageview.js", "\"view\" + action + \".orv"}},
    {"viewsource", {"scripts/messageview.js", "\"view\" + action + \".orv"}},
    {"changeticket", {"tickethistory.orv", nullptr}},
    {"ticketnotes", {"tickethistory.orv", nullptr}},
    {"ticketread", {"scripts/ticketlist.js", nullptr}},
    {"colorselect", {"scripts/composer.js", nullptr}},
    {"newmsg_print", {"scripts/composer.js", nullptr}},
    {"stdresponse", {"scripts/composer.js", nullptr}},
    {"unlockmsg", {"scripts/composer.js", nullptr}},
    {"spellcheck", {"scripts/spelldialog.js", nullptr}},
    {"uploadprogress", {"scripts/uploads.js", nullptr}},
    {"selectcontact", {"scripts/newticket.js", nullptr}},
    {"ticketboxdelete", {"ticketboxes.orv", nullptr}},
    {"stdeletecat", {"stdrespcategories.orv", nullptr}},
    {"regextest", {"rules-common.orv", nullptr}},
    {"testlogin", {"scripts/mailservers.js", nullptr}},
    {"testloginresults", {"scripts/mailservers.js", nullptr}},
    {"dbmaintenanceresults", {"scripts/maintenance.js", nullptr}},
    {"editdbarchive", {"dbarchives.orv", nullptr}},
    {"showdblogdetails", {"showdblogs.orv", nullptr}},
    {"showlogentry", {"logview.orv", nullptr}},
    {"deliveryfailures", {"messagedestinations.orv", nullptr}},
    {"download_3cxplugin", {"clientsoft.orv", nullptr}},
    {"printreport", {"scripts/report.js", nullptr}},
    {"viewalert", {"alertlist.orv", nullptr}},
    {"viewresults", {"scheduledreports.orv", nullptr}},
    {"viewreportdetails", {"viewresults.orv", nullptr}},
    {"voipcall", {"contactsendto.orv", nullptr}},
    {"voipcallstatus", {"voipcall.orv", nullptr}},
    {"voipdialingcodes", {"voipservers.orv", nullptr}},
    {"voipdialingcode", {"voipdialingcodes.orv", nullptr}},
};

// The page keys of crawl lines ("page?query | title | from" -> "PAGE").
std::set<std::string> VisitedKeys(const std::vector<std::string>& lines) {
    std::set<std::string> keys;
    for (const std::string& line : lines) {
        const std::string page = line.substr(0, line.find_first_of("?| "));
        keys.insert(CPageMap::KeyOf(page));
    }
    return keys;
}

// Administration pages; a typed address of any of them must answer the access-denied page to
// an agent who is no administrator.
const char* const kAdministrationPages[] = {
    "agents.orv",
    "editagent.orv",
    "groups.orv",
    "ipaccess.orv",
    "accessrights.orv",
    "accesscontrol.orv",
    "personaldatatypes.orv",
    "ticketboxes.orv",
    "ticketboxheaders.orv",
    "ticketboxfooters.orv",
    "ticketcategories.orv",
    "ticketfields.orv",
    "systememailaddress.orv",
    "messagesources.orv",
    "messagedestinations.orv",
    "routingrules.orv",
    "processingrules.orv",
    "virusconfig.orv",
    "quarantine.orv",
    "alertconfiglist.orv",
    "agealerts.orv",
    "wmalerts.orv",
    "automessages.orv",
    "autoresponses.orv",
    "servers.orv",
    "logconfig.orv",
    "showlogs.orv",
    "securitysettings.orv",
    "customsettings.orv",
    "reportsysconfig.orv",
    "effectiverights.orv",
    "deleteditems.orv",
    "unlockticket.orv",
    "scheduledadminreports.orv",
    "voipconfig.orv",
    "inboundqueue.orv?Queue=1",
    "dbmaintenance.orv",
    "dbbackups.orv",
    "xlrconfig.orv",
};

TEST_F(CrawlInBrowser, AdministratorReachesEveryPageAndAnAgentNoAdministration) {
    WebDriver& b = *m_driver;
    b.SetWindowSize(1366, 768);
    LogIn("admin", kPassword);

    // The README's administration screenshot: the rights grid of a ticket box.
    ClickMenu("menuAccessRights");
    EnterPane();
    b.Click("#objectChooser details summary");
    b.Click("#objectChooser a[href$='ObjectTypeID=2&ID=1']");
    ASSERT_TRUE(b.WaitFor("document.getElementById('aclForm') !== null"));
    b.TopFrame();
    SaveScreenshot("administration.png");

    // The README's conversation screenshot: a ticket opened from the administrator's list, or
    // where the list offers no way into a ticket, from the agents' history report.
    b.TopFrame();
    ASSERT_TRUE(b.EnterFrame("#leftPane"));
    b.Click("#view1");  // My Tickets
    b.TopFrame();
    ASSERT_TRUE(PaneReady());
    EnterPane();
    if (b.WaitFor("document.querySelector('a.open-ticket') !== null", 5)) {
        b.Click("a.open-ticket");
    } else {
        ClickMenu("menuReportHistory");
        EnterPane();
        b.Click("#tabularForm button[type=submit]");
        ASSERT_TRUE(b.WaitFor("document.querySelector(\"a[href^='tickethistory.orv']\") !== null"))
            << b.Script("return document.body.innerText;");
        b.Click("a[href^='tickethistory.orv']");
    }
    b.TopFrame();
    ASSERT_TRUE(PaneReady());
    SaveScreenshot("conversation.png");

    const Crawl admin = RunCrawl("administrator");
    std::ostringstream problems;
    for (const std::string& line : admin.problems) problems << line << "\n";
    EXPECT_TRUE(admin.problems.empty()) << problems.str();
    EXPECT_GE(admin.visited.size(), 150u) << "pages visited: " << admin.visited.size();
    EXPECT_TRUE(admin.menu.count("menuAgents") && admin.menu.count("menuServers"));
    std::cout << "The administrator's crawl visited " << admin.visited.size() << " pages:\n";
    for (const std::string& line : admin.visited) std::cout << "  " << line << "\n";

    // A new agent, made through the form: the list says it was saved.
    LogIn("admin", kPassword);
    ASSERT_TRUE(road_support::MakeAgentThroughForm(b, "Robin", "robin", kAgentPassword))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(b.Script("return document.getElementById('pageFlash').textContent;"), "Saved.");
    EXPECT_NE(b.Script("return document.getElementById('agentList').innerText;").find("Robin"),
              std::string::npos);

    // The new agent, who is no administrator, crawls what his menu offers him.
    b.TopFrame();
    b.Click("#menuLogout");
    LogIn("robin", kAgentPassword);
    const Crawl agent = RunCrawl("agent");
    problems.str("");
    for (const std::string& line : agent.problems) problems << line << "\n";
    EXPECT_TRUE(agent.problems.empty()) << problems.str();
    for (const auto& [id, href] : agent.menu)
        for (const char* page : kAdministrationPages)
            EXPECT_EQ(href.find(std::string("=") + page), std::string::npos) << id << " " << href;
    b.TopFrame();
    EXPECT_EQ(b.Script("return String(document.getElementById('adminMenu'));"), "null");

    // No rendered page is reached only by a typed address.
    std::set<std::string> reached = VisitedKeys(admin.visited);
    for (const std::string& key : VisitedKeys(agent.visited)) reached.insert(key);
    CPageMap registry;
    RegisterPages(registry);
    std::ostringstream unreached;
    registry.ForEach([&](const std::string& key, const PageEntry_t& row) {
        std::string lower = key;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (row.type != kOutputXSL || reached.count(key) || kLinklessPages.count(lower)) return;
        const auto linked = kLinkedPages.find(lower);
        if (linked == kLinkedPages.end()) {
            unreached << lower << "\n";
            return;
        }
        const Linker& by = linked->second;
        const std::string text = by.text ? by.text : lower + ".orv";
        EXPECT_NE(ReadFile(std::string(ORV_SOURCE_DIR) + "/web/" + by.file).find(text),
                  std::string::npos)
            << lower << " is not opened from " << by.file;
    });
    EXPECT_EQ(unreached.str(), "") << "pages no click reaches";

    for (const char* page : kAdministrationPages) {
        b.Go(m_site + page);
        EXPECT_TRUE(b.WaitFor("document.readyState === 'complete'"));
        EXPECT_EQ(b.Script("return document.getElementById('pageTitle').textContent;"),
                  "Access denied")
            << page;
    }
}

}  // namespace
