// What an ordinary agent's actions say and where they are offered, by clicks in headless
// Chromium: Kim holds the default rights (change, not delete) on five ticket boxes. Lists and
// the ticket page offer no Delete, Merge or Move to him; taking a ticket over and taking the
// oldest say what happened and where the ticket went; the header's save names what changed; a
// search that finds more than its page lists counts them all and lists the rest on request. At
// 800 px the opened menu shows every box and the composer keeps its writing area wide, at
// 1366x900 "Log out" is in sight, and the keys typed at once after Reply all land in the reply.
#include <gtest/gtest.h>

#include <string>

#include "BrowserSupport.h"
#include "RoadSupport.h"

namespace {

using namespace browser_support;
using namespace road_support;
constexpr const char* kAdminPassword = "Actions-Admin-4";
constexpr const char* kAgentPassword = "Kim-Actions-7";
constexpr const char* kBoxes[] = {"Inbox", "Sales", "Support", "Billing", "Returns"};

class AgentActionsInBrowser : public InstalledSystemInBrowser {
protected:
    AgentActionsInBrowser() : InstalledSystemInBrowser("agentactions", kAdminPassword) {
        m_demoTickets = 60;
    }

    // Kim, and a fifth box beside the four of the demo data; he watches all five, their lists
    // leaving out owned and closed tickets.
    void Prepare() override {
        m_agent = AddAgent("kim", "Kim Baker", kAgentPassword);
        Exec(
            "INSERT INTO Objects (ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) VALUES "
            "(0,2,0,1)");
        const std::string object = QueryText("SELECT MAX(ObjectID) FROM Objects");
        Exec(
            "INSERT INTO TicketBoxes (Name,Description,ObjectID,DefaultEmailAddress) VALUES "
            "('Returns','Returned goods'," +
            object + ",'returns@example.com')");
        Exec(
            "UPDATE Objects SET ActualID=(SELECT TicketBoxID FROM TicketBoxes WHERE "
            "Name='Returns') WHERE ObjectID=" +
            object);
        for (const char* box : kBoxes)
            Exec(
                "INSERT INTO TicketBoxViews (AgentID,TicketBoxID,AgentBoxID,TicketBoxViewTypeID,"
                "SortField,SortAscending,ShowOwnedItems,ShowClosedItems,UseDefault) SELECT " +
                m_agent + ",TicketBoxID,0,6,2,1,0,0,1 FROM TicketBoxes WHERE Name='" + box + "'");
        m_support = QueryText("SELECT TicketBoxID FROM TicketBoxes WHERE Name='Support'");
        // The tickets of Support are open, of normal priority, and wait for an owner.
        Exec("UPDATE Tickets SET OwnerID=0, TicketStateID=2, PriorityID=3 WHERE TicketBoxID=" +
             m_support);
    }

    void LogInAsKim() { LogIn("kim", kAgentPassword); }

    std::string PageText() { return m_driver->Script("return document.body.innerText;"); }
    std::string Flash() {
        return m_driver->Script("return document.getElementById('pageFlash').textContent;");
    }

    // Opens the named box from the tree beside the menu and waits for its list.
    void OpenBox(const std::string& name) {
        WebDriver& b = *m_driver;
        b.TopFrame();
        if (b.Script("return getComputedStyle(document.getElementById('menuToggle')).display;") !=
            "none")
            b.Click("#menuToggle");
        ASSERT_TRUE(EnterLeftPane(b));
        b.Script(
            "Array.prototype.find.call(document.querySelectorAll('a'),function(a){"
            "return a.textContent.trim()==='" +
            name + "';}).click();");
        ASSERT_TRUE(EnterPane(b));
        ASSERT_TRUE(b.WaitFor("document.getElementById('ticketList') !== null")) << PageText();
    }

    // Opens the first ticket of the list shown and waits for its page.
    std::string OpenFirstTicket() {
        WebDriver& b = *m_driver;
        const std::string id =
            b.Script("return document.querySelector('#ticketRows tbody tr').dataset.id;");
        b.Click("#ticketRows tbody tr a.open-ticket");
        EXPECT_TRUE(EnterPane(b));
        EXPECT_TRUE(b.WaitFor("document.getElementById('ticketPage') !== null")) << PageText();
        return id;
    }

    void ExpectAccessible(const std::string& where) {
        EXPECT_EQ(AxeFindings(*m_driver), "") << where;
    }

    std::string m_agent, m_support;
};

TEST_F(AgentActionsInBrowser, ListActionsFollowHisRightsAndSayWhatTheyDid) {
    WebDriver& b = *m_driver;
    LogInAsKim();
    ASSERT_NO_FATAL_FAILURE(OpenBox("Support"));

    // No Delete for a box he may not delete in; Take ownership says where the ticket went.
    EXPECT_EQ(b.Script("return String(document.getElementById('actionDelete'));"), "null");
    const std::string taken =
        b.Script("return document.querySelector('#ticketRows tbody tr').dataset.id;");
    b.Click("#ticketRows tbody tr[data-id='" + taken + "'] input.select-row");
    b.Click("#actionTakeOwnership");
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(b.WaitFor("document.getElementById('pageFlash').textContent !== ''")) << PageText();
    EXPECT_EQ(Flash(), "Ticket " + taken + " is now yours: it is in My Tickets.");
    EXPECT_EQ(b.Script("return String(document.querySelector(\"#ticketRows tr[data-id='" + taken +
                       "']\"));"),
              "null");
    EXPECT_EQ(QueryText("SELECT OwnerID FROM Tickets WHERE TicketID=" + taken), m_agent);
    ExpectAccessible("ticket list");

    // Take oldest opens the ticket it took, the oldest of those waiting.
    b.Click("#actionTakeOldest");
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(b.WaitFor("document.getElementById('ticketPage') !== null")) << PageText();
    const std::string oldest =
        b.Script("return document.getElementById('ticketPage').dataset.ticket;");
    EXPECT_EQ(Flash(), "You took the oldest waiting: Ticket " + oldest +
                           " is now yours: it is in My Tickets.");
    EXPECT_EQ(QueryText("SELECT OwnerID FROM Tickets WHERE TicketID=" + oldest), m_agent);
    EXPECT_EQ(QueryText("SELECT COUNT(*) FROM Tickets WHERE TicketBoxID=" + m_support +
                        " AND IsDeleted=0 AND TicketStateID>1 AND OwnerID=0 AND OpenTimeStamp<"
                        "(SELECT OpenTimeStamp FROM Tickets WHERE TicketID=" +
                        oldest + ")"),
              "0");

    // His own ticket: no Merge, Move or Delete; the header's save names what changed.
    for (const char* refused : {"#mergeTicket", "#deleteTicket", "button.move"})
        EXPECT_EQ(
            b.Script(std::string("return String(document.querySelector('") + refused + "'));"),
            "null")
            << refused;
    b.Click("#STATEID option[value='" +
            QueryText("SELECT TicketStateID FROM TicketStates WHERE Description='On Hold'") + "']");
    b.Click("#PRIORITYID option[value='" +
            QueryText("SELECT PriorityID FROM Priorities WHERE Name='Urgent'") + "']");
    b.Click("#saveHeader");
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(b.WaitFor("document.getElementById('pageFlash').textContent !== ''")) << PageText();
    EXPECT_EQ(Flash(), "Saved: state On Hold, priority Urgent.");
    ExpectAccessible("ticket page");

    // A search that finds more than it may list counts them all, and lists them on request.
    ASSERT_TRUE(ClickMenu(b, "menuSearch"));
    ASSERT_TRUE(EnterPane(b));
    b.Script("document.getElementById('MAXLINES').value='';");
    b.Type("#MAXLINES", "5");
    b.Click("#searchButton");
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(b.WaitFor("document.getElementById('searchResults') !== null")) << PageText();
    const std::string heading =
        b.Script("return document.getElementById('resultCount').textContent;");
    const std::string found =
        heading.substr(heading.find('(') + 1, heading.find(')') - heading.find('(') - 1);
    ASSERT_GT(std::stoi(found), 5) << heading;
    EXPECT_EQ(b.Script("return String(document.querySelectorAll('#resultRows tbody tr').length);"),
              "5");
    EXPECT_NE(PageText().find("The first 5 of " + found + " are listed."), std::string::npos)
        << PageText();
    ExpectAccessible("search results");
    b.Click("#showMoreResults");
    ASSERT_TRUE(EnterPane(b));
    EXPECT_TRUE(b.WaitFor("document.querySelectorAll('#resultRows tbody tr').length === " + found))
        << PageText();
    EXPECT_EQ(b.Script("return String(document.getElementById('moreResults'));"), "null");
}

TEST_F(AgentActionsInBrowser, NarrowWindowsKeepTheBoxesLogOutAndTheWritingArea) {
    WebDriver& b = *m_driver;
    // 1366x900, the menu's Reports opened: "Log out" stays in sight.
    b.SetWindowSize(1366, 900);
    LogInAsKim();
    ASSERT_TRUE(b.WaitFor(kPaneReady, 20));
    b.Click("#reportsMenu summary");
    EXPECT_TRUE(
        b.WaitFor("(function(){var r=document.getElementById('menuLogout').getBoundingClientRect();"
                  "return r.height>0&&r.top>=0&&r.bottom<=innerHeight;})()"))
        << b.Script(
               "return JSON.stringify(document.getElementById('menuLogout')"
               ".getBoundingClientRect())+' in '+innerHeight;");
    b.Click("#reportsMenu summary");
    ExpectAccessible("application frame");

    // 800 px from the login on: the menu, folded while its tree of boxes loaded, opens with
    // every box in sight.
    b.Click("#menuLogout");
    b.SetWindowSize(800, 700);
    LogInAsKim();
    ASSERT_TRUE(b.WaitFor(kPaneReady, 20));
    ASSERT_TRUE(b.WaitFor("getComputedStyle(document.getElementById('menu')).display === 'none'"));
    b.Click("#menuToggle");
    const std::string shown =
        "(function(){var f=document.getElementById('leftPane'),m=document.getElementById('menu')"
        ".getBoundingClientRect(),r=f.getBoundingClientRect(),d=f.contentDocument;"
        "return Array.prototype.filter.call(d.querySelectorAll('#ticketBoxList a'),function(a){"
        "var l=a.getBoundingClientRect();return l.height>0&&r.top+l.bottom<=Math.min(r.bottom,"
        "m.bottom)&&r.top+l.top>=m.top;}).map(function(a){return a.textContent.trim();})"
        ".join(',');})()";
    EXPECT_TRUE(b.WaitFor("(function(){var t=" + shown +
                          ";return ['Inbox','Sales','Support','Billing','Returns'].every("
                          "function(n){return (','+t+',').indexOf(','+n+',')>=0;});})()"))
        << b.Script("return " + shown + ";") << " in a tree frame of "
        << b.Script("return document.getElementById('leftPane').style.height;");

    // The composer folds its side panel away and writes across the window.
    ASSERT_NO_FATAL_FAILURE(OpenBox("Support"));
    OpenFirstTicket();
    b.Click("article.message.inbound button.reply");
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(b.WaitFor("document.getElementById('composer') !== null")) << PageText();
    // The composer lays itself out after it appears: each measure is awaited, not taken once.
    const std::string measures =
        "JSON.stringify({body:Math.round(document.getElementById('BODYFRAME')"
        ".getBoundingClientRect().width),composer:document.getElementById('composer').clientWidth,"
        "side:getComputedStyle(document.getElementById('composerSide')).display})";
    EXPECT_TRUE(b.WaitFor(
        "(function(){var w=document.getElementById('BODYFRAME').getBoundingClientRect().width,"
        "c=document.getElementById('composer').clientWidth;return w>=500&&w*3>=2*c&&"
        "getComputedStyle(document.getElementById('composerSide')).display==='none';})()"))
        << b.Script("return " + measures + ";");
    b.Click("#sideToggle");
    EXPECT_TRUE(b.WaitFor("document.getElementById('SIGNATURE').getBoundingClientRect().width>0"));
    EXPECT_EQ(b.Script("return document.getElementById('sideToggle').getAttribute("
                       "'aria-expanded');"),
              "true");
    ExpectAccessible("composer at 800 px");
}

// The composer fills its text after it has loaded: keys typed as soon as the cursor waits in it
// must not be lost to that. Eight replies in a row, as the loss came in about half the tries.
// The message page ("Open") offers Delete only to whom it would not refuse: Kim, who may not
// delete in the box, finds none; the administrator does. A ticket in the trash offers Restore
// rather than Delete or any change, and Restore brings it back.
TEST_F(AgentActionsInBrowser, DeleteIsOfferedOnlyWhereAllowedAndATrashedTicketOffersRestore) {
    WebDriver& b = *m_driver;
    LogInAsKim();
    ASSERT_NO_FATAL_FAILURE(OpenBox("Support"));
    const std::string ticket = OpenFirstTicket();
    const std::string message =
        b.Script("return document.querySelector('article.message').dataset.id;");
    const std::string type =
        b.Script("return document.querySelector('article.message').dataset.type;");
    b.Click("article.message button.open");
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(b.WaitFor("document.querySelector('#messageView [data-action=print]') !== null"))
        << PageText();
    EXPECT_EQ(b.Script("return String(document.querySelector('#messageView "
                       "[data-action=delete]'));"),
              "null");

    LogOut();
    LogInAsAdministrator();
    b.Go(m_site + "viewmsg.orv?MSG=" + message + "&TYPE=" + type);
    ASSERT_TRUE(b.WaitFor("document.querySelector('#messageView [data-action=print]') !== null"))
        << PageText();
    EXPECT_NE(b.Script("return String(document.querySelector('#messageView "
                       "[data-action=delete]'));"),
              "null");

    Exec("UPDATE Tickets SET IsDeleted=1,TicketStateID=5 WHERE TicketID=" + ticket);
    for (const char* table : {"InboundMessages", "OutboundMessages"})
        Exec(std::string("UPDATE ") + table + " SET IsDeleted=1 WHERE TicketID=" + ticket);
    b.Go(m_site + "tickethistory.orv?ShowTicketDetails=1&ShowBodies=1&ID=" + ticket);
    ASSERT_TRUE(b.WaitFor("document.getElementById('ticketPage') !== null")) << PageText();
    EXPECT_NE(PageText().find("This ticket is in the trash."), std::string::npos) << PageText();
    for (const char* gone : {"#deleteTicket", "#mergeTicket", "#closeTicket", "#newMessage",
                             "#headerForm", "button.move", "button.reply"})
        EXPECT_EQ(b.Script(std::string("return String(document.querySelector('") + gone + "'));"),
                  "null")
            << gone;
    EXPECT_NE(b.Script("return String(document.querySelector('article.message'));"), "null")
        << "what a restore brings back is shown";
    b.Click("#restoreTicket");
    ASSERT_TRUE(
        b.WaitFor("document.getElementById('pageFlash') !== null && "
                  "document.getElementById('pageFlash').textContent !== ''"))
        << PageText();
    EXPECT_EQ(Flash(), "Ticket " + ticket + " was restored.");
    EXPECT_EQ(QueryText("SELECT IsDeleted FROM Tickets WHERE TicketID=" + ticket), "0");
    EXPECT_NE(b.Script("return String(document.querySelector('#deleteTicket'));"), "null");
}

TEST_F(AgentActionsInBrowser, KeysTypedAtOnceAfterReplyAllLand) {
    WebDriver& b = *m_driver;
    LogInAsKim();
    ASSERT_NO_FATAL_FAILURE(OpenBox("Support"));
    OpenFirstTicket();
    const std::string answer =
        "document.getElementById('BODYFRAME').contentDocument.body.innerText";
    for (int attempt = 1; attempt <= 8; ++attempt) {
        const std::string typed = "Typed at once " + std::to_string(attempt);
        ASSERT_TRUE(EnterPane(b));
        b.ClickWhenReady("article.message.inbound button.reply");
        ASSERT_TRUE(EnterPane(b));
        ASSERT_TRUE(b.WaitFor("document.activeElement === document.getElementById('BODYFRAME')"))
            << PageText();
        b.Keys(typed);  // where the focus is, as a person types without clicking first
        EXPECT_TRUE(b.WaitFor(answer + ".indexOf('" + typed + "') >= 0", 3))
            << "attempt " << attempt << ": " << b.Script("return " + answer + ";");
        b.Click("#leaveButton");
        ASSERT_TRUE(b.WaitFor("document.getElementById('leaveDialog').open"));
        b.Click("#leaveDiscard");
        ASSERT_TRUE(EnterPane(b));
        ASSERT_TRUE(b.WaitFor("document.getElementById('ticketPage') !== null")) << PageText();
    }
}

}  // namespace
