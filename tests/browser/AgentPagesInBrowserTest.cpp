// Smaller pages of an agent's day, by clicks in headless Chromium on a demo installation:
// - My contacts names each contact, in whatever script and punctuation its name has, and by its
//   address when it has none; the Contacts screen has one first-level heading, its page's;
// - the agent form says where a group is made an escalation target while none is; a new agent
//   whose My Tickets is empty is pointed at the first of his boxes that holds tickets, whose
//   "Take oldest" number box has a label in sight;
// - the search box finds the ticket of a number first, before the tickets whose texts hold it;
// - in the composer one blank line parts the signature from the quoted message and a long
//   response name wraps instead of scrolling the side panel; the signature list says which box
//   a signature is the default for.
// The pages on the way have no serious or critical axe-core finding.
#include <gtest/gtest.h>

#include <string>

#include "BrowserSupport.h"
#include "RoadSupport.h"

namespace {

using namespace browser_support;
using namespace road_support;
constexpr const char* kAdminPassword = "Agent-Pages-5";
constexpr const char* kAgentPassword = "Noor-Pages-8";
// A contact made by forwarding a message to "Склад “Nord” <warehouse@example.net>".
constexpr const char* kWarehouse =
    "\xD0\xA1\xD0\xBA\xD0\xBB\xD0\xB0\xD0\xB4 \xE2\x80\x9CNord\xE2\x80\x9D";

class AgentPagesInBrowser : public InstalledSystemInBrowser {
protected:
    AgentPagesInBrowser() : InstalledSystemInBrowser("agentpages", kAdminPassword) {
        m_demoTickets = 60;
    }

    // Two contacts: the warehouse, and one known by his address alone, already in the
    // administrator's list; ticket 9 is old, and the newest ticket's subject holds a 9 too; the
    // administrator's signature for the Support box and a response with a long name.
    void Prepare() override {
        int id = 9000;
        for (const auto& [name, address] :
             {std::pair{std::string(kWarehouse), std::string("warehouse@example.net")},
              std::pair{std::string(), std::string("x@example.net")}}) {
            const std::string contact = std::to_string(id), data = std::to_string(id + 1);
            Exec(
                "INSERT INTO Contacts (ContactID,Name,IsDeleted,OwnerID,DefaultEmailAddressID) "
                "VALUES (" +
                contact + ",'" + name + "',0,0," + data + ")");
            Exec(
                "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
                "DataValue) VALUES (" +
                data + "," + contact + ",0,1,'" + address + "')");
            id += 2;
        }
        Exec("INSERT INTO AgentContacts (AgentID,ContactID) VALUES (1,9002)");
        Exec("UPDATE Tickets SET DateCreated='2020-01-01 00:00:00' WHERE TicketID=9");
        Exec(
            "UPDATE Tickets SET Subject='Order 1999 has not arrived',IsDeleted=0,DateCreated="
            "'2030-06-01 12:00:00' WHERE TicketID=(SELECT MAX(TicketID) FROM Tickets)");
        Exec(
            "INSERT INTO Signatures (GroupID,AgentID,ObjectTypeID,ActualID,Name,Signature) "
            "VALUES (0,1,2,(SELECT TicketBoxID FROM TicketBoxes WHERE Name='Support'),"
            "'Support desk','Ada, the Support desk')");
        Exec(
            "INSERT INTO StandardResponses (Subject,StdResponseCatID,StandardResponse,"
            "IsApproved,AgentID,IsDeleted,Note,UseKeywords,Keywords) VALUES ('"
            "Replacement_parts_for_the_premium_plan_ordered_before_the_price_change',0,"
            "'We send the parts.',1,1,0,'',0,'')");
    }

    // Waits for the condition about the page in the page frame, entering it.
    void WaitInPane(const std::string& condition, const std::string& step) {
        WebDriver& b = *m_driver;
        b.TopFrame();
        ASSERT_TRUE(b.WaitFor(InPane(condition), 20)) << step << "\n" << PaneText(b);
        ASSERT_TRUE(EnterPane(b)) << step;
    }

    void ExpectAccessible(const std::string& step) {
        EXPECT_EQ(AxeFindings(*m_driver), "") << step;
    }
};

TEST_F(AgentPagesInBrowser, MyContactsNamesEveryContact) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    ASSERT_TRUE(ClickMenu(b, "menuMyContacts"));
    WaitInPane("p.getElementById('txtEmail')!==null", "my contacts");
    ASSERT_FALSE(HasFatalFailure());
    b.Type("#txtEmail", "warehouse@example.net");
    b.Click("button[data-input=txtEmail]");
    WaitInPane("p.getElementById('mine').innerText.indexOf('warehouse@example.net')>=0",
               "the contact added");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(b.Script("return Array.prototype.map.call(document.querySelectorAll("
                       "'#mine a[href^=\"contact.orv\"]'),function(a){"
                       "return a.textContent.trim();}).sort().join('|');"),
              std::string("x@example.net|") + kWarehouse);
    ExpectAccessible("my contacts");
}

// The Contacts screen shows one first-level heading, that of the page its menu opened: the
// frame page and its menu are no pages of their own.
TEST_F(AgentPagesInBrowser, TheContactsScreenHasOneHeadingThePages) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    ASSERT_TRUE(ClickMenu(b, "menuContacts"));
    // The first-level headings in sight on the screen, of every document in it.
    const std::string screen =
        "document.getElementById('mainFrame').contentDocument.getElementById('rightPane')";
    const std::string headings =
        "(function(){var found=[];(function walk(d){Array.prototype.forEach.call("
        "d.querySelectorAll('h1'),function(h){if(h.getClientRects().length)"
        "found.push(h.textContent.trim());});Array.prototype.forEach.call("
        "d.querySelectorAll('iframe'),function(f){if(f.contentDocument)walk(f.contentDocument);});"
        "})(" +
        screen + ".contentDocument);return found.join('|');})()";
    const std::string main = screen + ".contentDocument.getElementById('contactmain')";
    const struct {
        const char* entry;  // the page the contact menu's entry opens; "" for the screen at first
        const char* heading;
    } pages[] = {
        {"", "My Contacts"},
        {"contactsearch.orv", "Contact Search"},
        {"contact.orv", "New Contact"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.heading);
        if (*page.entry) {
            b.TopFrame();
            ASSERT_TRUE(b.EnterFrame("#mainFrame") && b.EnterFrame("#rightPane") &&
                        b.EnterFrame("iframe[name=contactmenu]"));
            b.Click("a[href='" + std::string(page.entry) + "']");
            b.TopFrame();
        }
        EXPECT_TRUE(b.WaitFor("(function(){var d=" + main +
                              ".contentDocument;return d.readyState==='complete'&&d.title==='" +
                              page.heading + "';})()"))
            << PaneText(b);
        EXPECT_TRUE(b.WaitFor(headings + "==='" + page.heading + "'"))
            << b.Script("return " + headings + ";");
    }
}

TEST_F(AgentPagesInBrowser, NewAgentIsPointedAtHisBoxesTickets) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    // No group is an escalation target yet: the agent form says where that is set.
    ASSERT_TRUE(ClickMenu(b, "menuAgents"));
    ASSERT_TRUE(EnterPane(b));
    b.Click("#newAgent");
    WaitInPane("p.getElementById('agentForm')!==null", "agent form");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(b.Script("var h=document.getElementById('noEscalationGroups');"
                       "return h&&h.getClientRects().length?h.querySelector('a').href:'';"),
              m_site + "groups.orv");
    ASSERT_TRUE(MakeAgentThroughForm(b, "Noor", "noor", kAgentPassword));
    b.TopFrame();
    b.Click("#menuLogout");

    // His first screen: My Tickets, empty, points at a box that holds tickets.
    LogIn("noor", kAgentPassword);
    WaitInPane("p.getElementById('noTickets')!==null", "first screen");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(b.Script("return String(document.getElementById('openWaitingBox')!==null);"), "true")
        << b.Script("return document.body.innerText;");
    const std::string box =
        b.Script("return document.getElementById('openWaitingBox').textContent;");
    ExpectAccessible("empty My Tickets");
    b.Click("#openWaitingBox");
    WaitInPane("p.querySelector('#ticketRows tbody tr')!==null", "the box's tickets");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(b.Script("return document.getElementById('listTitle').textContent;").find(box),
              std::string::npos);
    // The number box of "Take oldest" says what it is, in sight.
    EXPECT_EQ(b.Script("var l=document.querySelector('label[for=oldestCount]');"
                       "return l&&l.getClientRects().length?l.textContent:'';"),
              "How many");
    ExpectAccessible("the box's list");
}

TEST_F(AgentPagesInBrowser, QuickSearchForANumberListsThatTicketFirst) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    b.TopFrame();
    b.Type("#quickSearch", "9");
    b.Click("#quickSearchButton");
    WaitInPane("p.querySelectorAll('#resultRows tbody tr').length>1", "search results");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(b.Script("return document.querySelector('#resultRows tbody tr').dataset.id;"), "9");
    // The tickets whose texts hold the number follow.
    EXPECT_NE(b.Script("return document.getElementById('resultRows').innerText;")
                  .find("Order 1999 has not arrived"),
              std::string::npos);
}

TEST_F(AgentPagesInBrowser, SignatureAndResponsesInTheComposer) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    // The signature list names the box the signature is the default for.
    b.TopFrame();
    b.Script(
        "var e=document.querySelector(\"#menu a[href*='rightpane=preferencesignatures']\");"
        "var g=e.closest('details');if(g&&!g.open)g.querySelector('summary').click();");
    b.Click("#menu a[href*='rightpane=preferencesignatures']");
    WaitInPane("p.getElementById('signatures')!==null", "signatures");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(b.Script("var r=Array.prototype.find.call(document.querySelectorAll("
                       "'#signatures tbody tr'),function(r){"
                       "return r.innerText.indexOf('Support desk')>=0;});"
                       "return r?r.cells[1].textContent.trim():'';"),
              "Ticket box Support");

    // A reply to a message of the Support box: the signature, a blank line, the quote.
    const std::string ticket = QueryText(
        "SELECT MIN(TicketID) FROM Tickets WHERE IsDeleted=0 AND TicketBoxID=(SELECT "
        "TicketBoxID FROM TicketBoxes WHERE Name='Support') AND TicketID IN (SELECT TicketID "
        "FROM InboundMessages)");
    ASSERT_NE(ticket, "");
    b.TopFrame();
    b.Type("#quickSearch", ticket);
    b.Click("#quickSearchButton");
    WaitInPane("p.querySelector(\"#resultRows tr[data-id='" + ticket + "'] a.open-ticket\")!==null",
               "search results");
    ASSERT_FALSE(HasFatalFailure());
    b.Click("#resultRows tr[data-id='" + ticket + "'] a.open-ticket");
    WaitInPane("p.querySelector('article.message.inbound button.reply')!==null", "ticket");
    ASSERT_FALSE(HasFatalFailure());
    b.Click("article.message.inbound button.reply");
    WaitInPane("p.getElementById('composer')!==null", "composer");
    ASSERT_FALSE(HasFatalFailure());
    const std::string body = "document.getElementById('BODYFRAME').contentDocument.body.innerText";
    ASSERT_TRUE(b.WaitFor(body + ".indexOf('Ada, the Support desk')>=0"))
        << b.Script("return " + body + ";");
    // One blank line, as shown: "-----Original Message-----" starts a line's height below the
    // signature's line, not two.
    EXPECT_EQ(
        b.Script("var d=document.getElementById('BODYFRAME').contentDocument;"
                 "var r=d.createRange();r.selectNodeContents(d.getElementById("
                 "'lumsignature').firstChild);var line=r.getBoundingClientRect();"
                 "var w=d.createTreeWalker(d.getElementById('quoted'),NodeFilter.SHOW_TEXT);"
                 "var t=w.nextNode();while(t&&t.data.indexOf('-----Original')<0)t=w.nextNode();"
                 "var q=d.createRange();q.selectNodeContents(t);"
                 "var gap=q.getBoundingClientRect().top-line.bottom;"
                 "return String(gap>=line.height*0.9&&gap<line.height*1.9);"),
        "true")
        << b.Script("return " + body + ";");
    EXPECT_NE(b.Script("return " + body + ";").find("Support desk\n\n-----Original Message-----"),
              std::string::npos)
        << b.Script("return " + body + ";");
    // The long response name wraps inside the side panel.
    EXPECT_NE(b.Script("return document.getElementById('srAll').innerText;").find("Replacement_"),
              std::string::npos);
    EXPECT_EQ(b.Script("var s=document.getElementById('composerSide');"
                       "return String(s.scrollWidth<=s.clientWidth);"),
              "true");
    EXPECT_EQ(b.Script("var l=document.getElementById('srAll');"
                       "return String(l.scrollWidth<=l.clientWidth);"),
              "true");
}

}  // namespace
