// An agent's day in headless Chromium, by clicks and typing only: an agent who is no
// administrator and holds rights on one ticket box opens the box from the left pane, reads a
// ticket's conversation, answers with a standard response, an attachment and a spell check,
// finds the answer in Sent Items and in the thread, adds a note, changes priority and state,
// finds the ticket through the quick search, creates a ticket for a new contact, deletes and
// restores it, and opens the Alerts and Notes folders. No page may show an error and the
// console must stay clean. A second test counts the ticket rows visible at 1366x768.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "AgentRoad.h"
#include "BrowserSupport.h"
#include "db/ODBCQuery.h"
#include "pages/framework/AgentCategories.h"

namespace {

using namespace browser_support;
constexpr const char* kAdminPassword = "Road-Admin-5";
constexpr const char* kAgentPassword = "Robin-Road-8";

// Text of the page in the right pane, of the left pane, and whether the right pane shows an
// error or a page that is not built.
constexpr const char* kPageText =
    "(function(){var m=document.getElementById('mainFrame');var d=m&&m.contentDocument;"
    "var r=d&&d.getElementById('rightPane');var p=r&&r.contentDocument;"
    "return p&&p.body?p.body.innerText:'';})()";

class AgentRoadInBrowser : public InstalledSystemInBrowser {
protected:
    AgentRoadInBrowser() : InstalledSystemInBrowser("agentroad", kAdminPassword) {
        m_demoTickets = 200;
    }

    static void Exec(CODBCQuery& q, const std::string& sql) {
        q.Initialize(1, 0);
        q.Execute(sql.c_str());
    }

    // Robin: an ordinary agent with rights of his own on the box "Support" only (every other box
    // follows the default, which gives nothing), a view of that box showing all its tickets, his
    // address, the category his rights reach, and a standard response filed under the box's
    // name.
    void Prepare() override {
        m_agent = AddAgent("robin", "Robin Field", kAgentPassword);
        CODBCQuery q;
        Exec(q,
             "UPDATE Agents SET MaxReportRowsPerPage=25,QuoteMsgInReply=1,ReplyQuotedPrefix='>',"
             "ForceSpellCheck=1,SignatureTopReply=1,UseMarkAsRead=1,MarkAsReadSeconds=1 WHERE "
             "AgentID=" +
                 m_agent);
        Exec(q,
             "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) VALUES "
             "(0," +
                 m_agent + ",1,'robin@desk.example')");
        Exec(q,
             "UPDATE Agents SET DefaultAgentAddressID=(SELECT MAX(PersonalDataID) FROM "
             "PersonalData) WHERE AgentID=" +
                 m_agent);
        m_box = QueryText(q, "SELECT TicketBoxID FROM TicketBoxes WHERE Name='Support'");
        const std::string boxObject =
            QueryText(q, "SELECT ObjectID FROM TicketBoxes WHERE TicketBoxID=" + m_box);
        Exec(q, "UPDATE AccessControl SET AccessLevel=0 WHERE ObjectID=2 AND GroupID=1");
        Exec(q, "UPDATE Objects SET UseDefaultRights=0 WHERE ObjectID=" + boxObject);
        Exec(q, "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (" +
                    m_agent + ",0,4," + boxObject + ")");
        Exec(q,
             "INSERT INTO TicketBoxViews (AgentID,TicketBoxID,AgentBoxID,TicketBoxViewTypeID,"
             "SortField,SortAscending,ShowOwnedItems,ShowClosedItems,UseDefault) VALUES (" +
                 m_agent + "," + m_box + ",0,6,2,1,1,1,1)");
        m_view = QueryText(q,
                           "SELECT TicketBoxViewID FROM TicketBoxViews WHERE TicketBoxViewTypeID=6 "
                           "AND AgentID=" +
                               m_agent);
        // The categories again, now that his rights are his own.
        RefreshAgentTicketCategories(*q.GetConnection(), std::stoi(m_agent));
        Exec(q, "INSERT INTO StdResponseCategories (CategoryName) VALUES ('Support')");
        Exec(q,
             "INSERT INTO StandardResponses (Subject,StdResponseCatID,StandardResponse,"
             "IsApproved,AgentID,IsDeleted,Note,UseKeywords,Keywords) VALUES ('Printer reset',"
             "(SELECT MAX(StdResponseCatID) FROM StdResponseCategories),"
             "'Please switch the printer off and on again.',1,1,0,'',0,'')");
    }

    // The browser's attention: the top window, the page in the right pane, the left pane.
    void AtTop() { m_driver->SwitchToTop(); }
    void InPage() {
        AtTop();
        m_driver->SwitchToFrame("#mainFrame");
        m_driver->SwitchToFrame("#rightPane");
    }
    void InLeftPane() {
        AtTop();
        // On a narrow window the menu, with the tree of boxes, folds behind its button.
        if (m_driver->Script("var t=document.getElementById('menuToggle'),"
                             "a=document.querySelector('.app');return String(!!t&&!!a&&"
                             "getComputedStyle(t).display!=='none'&&"
                             "!a.classList.contains('menu-open'));") == "true")
            m_driver->Click("#menuToggle");
        m_driver->SwitchToFrame("#leftPane");
    }

    // Waits in the right pane for the condition; fails on an error page or a missing page.
    void WaitInPage(const std::string& condition, const char* step) {
        WebDriver& b = *m_driver;
        AtTop();
        const bool shown = b.WaitFor(
            "(function(){var m=document.getElementById('mainFrame').contentDocument;"
            "var r=m&&m.getElementById('rightPane');var d=r&&r.contentDocument;"
            "return !!(d&&d.readyState==='complete'&&d.body);})()");
        ASSERT_TRUE(shown) << step;
        // The page may still be on its way: the frames are entered again for each look, as a
        // navigation can leave the driver in a frame that is gone.
        bool ok = false;
        for (int look = 0; look < 150 && !ok; ++look) {
            if (look > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            InPage();
            ok = b.Script("return String(document.readyState==='complete' && (" + condition +
                          " || document.querySelector('.error-panel,[role=alert]')!==null));") ==
                 "true";
        }
        const std::string text = b.Script("return document.body.innerText;");
        ASSERT_TRUE(ok) << step << "\n" << text;
        EXPECT_EQ(b.Script("return String(document.querySelector('.error-panel')===null);"), "true")
            << step << "\n"
            << text;
        EXPECT_EQ(text.find("not available yet"), std::string::npos) << step;
        EXPECT_EQ(text.find("An exception has occurred"), std::string::npos) << step;
        ASSERT_EQ(b.Script("return String(" + condition + ");"), "true") << step << "\n" << text;
    }

    // Waits for the spelling findings beside the composer's text to name only the word, and
    // puts the suggestion in its place.
    void MendSpelling(const std::string& word, const std::string& suggestion) {
        WebDriver& b = *m_driver;
        ASSERT_TRUE(
            b.WaitFor("!document.getElementById('spellFindings').hidden && "
                      "document.getElementById('spellList').innerText.indexOf('" +
                      word + "')>=0"))
            << b.Script("return document.body.innerText;");
        // Names in the quoted mail and the signature are no business of the check.
        EXPECT_EQ(b.Script("return String(document.querySelectorAll('#spellList li').length);"),
                  "1")
            << b.Script("return document.getElementById('spellList').innerText;");
        const std::string index = b.Script(
            "return String(Array.prototype.findIndex.call(document.querySelectorAll("
            "'#spellList button.spell-fix'),function(b){return b.textContent==='" +
            suggestion + "';})+1);");
        ASSERT_NE(index, "0") << "no suggestion " << suggestion;
        // A check that follows a pause in typing may draw the same findings again meanwhile.
        b.ClickWhenReady("#spellList li:first-child button.spell-fix:nth-of-type(" + index + ")");
        EXPECT_TRUE(b.WaitFor("document.getElementById('spellFindings').hidden"));
    }

    // No console error and no serious accessibility finding on the page of the step.
    void ExpectSoundPage(const char* step) {
        InPage();
        ExpectCleanConsole(step);
        EXPECT_EQ(SeriousAxeViolations(*m_driver), "") << step;
    }

    void ExpectCleanConsole(const char* step) {
        for (const std::string& error : m_driver->ConsoleErrors())
            ADD_FAILURE() << step << ": console error: " << error;
    }

    void LogIn() { InstalledSystemInBrowser::LogIn("robin", kAgentPassword); }

    // Opens the Support box from the left pane.
    void OpenBox() {
        InLeftPane();
        ASSERT_TRUE(m_driver->WaitFor("document.getElementById('view" + m_view + "') !== null"))
            << m_driver->Script("return document.body.innerText;");
        m_driver->ClickWhenReady("#view" + m_view);
        WaitInPage("document.querySelectorAll('#ticketRows tbody tr').length > 0", "ticket list");
    }

    // Robin's own view of the given type.
    std::string View(int type) {
        return QueryText("SELECT TicketBoxViewID FROM TicketBoxViews WHERE TicketBoxViewTypeID=" +
                         std::to_string(type) + " AND AgentID=" + m_agent);
    }

    std::string m_agent, m_box, m_view;
};

TEST_F(AgentRoadInBrowser, AgentWorksATicketByClicksAlone) {
    WebDriver& b = *m_driver;
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(b.Script("return document.getElementById('agentName').textContent;"), "Robin Field");
    // No administration for him.
    EXPECT_EQ(b.Script("return String(document.getElementById('menuSessions')===null);"), "true");

    // The box and a ticket from its row.
    OpenBox();
    ASSERT_FALSE(HasFatalFailure());
    const std::string ticket =
        b.Script("return document.querySelector('#ticketRows tbody tr').dataset.id;");
    const std::string subject = QueryText("SELECT Subject FROM Tickets WHERE TicketID=" + ticket);
    b.Click("#ticketRows tbody tr a.open-ticket");
    WaitInPage("document.getElementById('ticketPage')!==null", "ticket page");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(b.Script("return document.getElementById('ticketTitle').textContent;").find(subject),
              std::string::npos);
    // He has no one to escalate to: no Escalate button on his way.
    EXPECT_EQ(b.Script("return String(document.getElementById('escalateTicket')===null);"), "true");
    // The customer's message is in line, line breaks kept.
    ASSERT_TRUE(
        b.WaitFor("(function(){var f=document.querySelector('article.message.inbound "
                  "iframe.message-body');return !!(f&&f.contentDocument&&"
                  "f.contentDocument.body.innerHTML.indexOf('<br>')>=0);})()"));
    EXPECT_NE(b.Script("return document.querySelector('article.message.inbound iframe')"
                       ".contentDocument.body.innerText;")
                  .find("Could you please help me"),
              std::string::npos);

    // Reply with a standard response, an attachment and a spell check.
    b.Click("article.message.inbound button.reply");
    WaitInPage("document.getElementById('composer')!==null", "composer");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(b.Script("return document.getElementById('FROM').value;"), "");
    b.Click("#srTicketBox button.std-response");
    ASSERT_TRUE(
        b.WaitFor("document.getElementById('BODYFRAME').contentDocument.body.innerText"
                  ".indexOf('switch the printer off')>=0"))
        << b.Script("return document.getElementById('status').textContent;");
    const std::string file = (m_run / "invoice.txt").string();
    std::ofstream(file) << "Invoice 42\n";
    b.SwitchToFrame("#attachFrame");
    ASSERT_TRUE(b.WaitFor("document.getElementById('uploadFile')!==null"));
    b.Type("#uploadFile", file);
    b.Click("#attachButton");
    ASSERT_TRUE(b.WaitFor("document.body && document.body.innerText.indexOf('invoice.txt')>=0"))
        << b.Script("return document.body.innerText;");
    // A word typed wrong, found beside the text and mended with its suggestion.
    InPage();
    b.SwitchToFrame("#BODYFRAME");
    b.Type("body", "Kind regrads. ");
    InPage();
    MendSpelling("regrads", "regards");
    EXPECT_TRUE(
        b.WaitFor("document.getElementById('BODYFRAME').contentDocument.body.innerText"
                  ".indexOf('Kind regards.')>=0"))
        << b.Script("return document.getElementById('BODYFRAME').contentDocument.body.innerText;");
    b.Click("#sendButton");
    WaitInPage("document.getElementById('ticketPage')!==null", "ticket page after sending");
    ASSERT_FALSE(HasFatalFailure());
    // The answer is in the thread with its attachment.
    ASSERT_TRUE(b.WaitFor(
        "Array.prototype.some.call(document.querySelectorAll('article.message.outbound "
        "iframe.message-body'),function(f){return f.contentDocument&&f.contentDocument.body&&"
        "f.contentDocument.body.innerText.indexOf('switch the printer off')>=0;})"));
    EXPECT_NE(
        b.Script("return document.getElementById('conversation').innerText;").find("invoice.txt"),
        std::string::npos);
    ExpectCleanConsole("reply");

    // ... and, once the engine has handed it to the mail server (which is no part of this
    // system, so the test plays it), in Sent Items.
    EXPECT_EQ(
        QueryText("SELECT OutboundMessageStateID FROM OutboundMessages WHERE AgentID=" + m_agent),
        "3");
    {
        CODBCQuery q;
        Exec(q, "UPDATE OutboundMessages SET OutboundMessageStateID=2 WHERE AgentID=" + m_agent);
    }
    InLeftPane();
    b.ClickWhenReady("#view" + View(3));
    WaitInPage(
        "document.getElementById('messageList')!==null && document.getElementById("
        "'messageList').innerText.indexOf('RE: " +
            subject + "')>=0",
        "sent items");
    ASSERT_FALSE(HasFatalFailure());

    // Back to the ticket from the box: a note, then priority Urgent and state On Hold.
    OpenBox();
    ASSERT_FALSE(HasFatalFailure());
    b.Click("#ticketRows tbody tr[data-id='" + ticket + "'] a.open-ticket");
    WaitInPage("document.getElementById('ticketPage')!==null", "ticket page again");
    b.Click("#addNote");
    b.Type("#noteText", "Customer called back, printer works.");
    b.Click("#saveNote");
    WaitInPage(
        "document.getElementById('notes')!==null && "
        "document.getElementById('notes').innerText.indexOf('printer works')>=0",
        "note added");
    b.Click("#editProperties");
    WaitInPage("document.getElementById('propsForm')!==null", "properties");
    ASSERT_FALSE(HasFatalFailure());
    b.Click("#PRIORITYID option[value='" +
            QueryText("SELECT PriorityID FROM Priorities WHERE Name='Urgent'") + "']");
    b.Click("#STATEID option[value='" +
            QueryText("SELECT TicketStateID FROM TicketStates WHERE Description='On Hold'") + "']");
    b.Click("#propsForm button[type=submit]");
    ASSERT_TRUE(
        b.WaitFor("document.querySelector('#propsForm [role=status]').textContent"
                  ".indexOf('Saved')>=0"))
        << b.Script("return document.body.innerText;");
    b.Go("about:blank");  // a reload of the whole window
    b.Go(m_site + "tidewell.orv");
    OpenBox();
    b.Click("#ticketRows tbody tr[data-id='" + ticket + "'] a.open-ticket");
    WaitInPage("document.getElementById('ticketPage')!==null", "ticket page after reload");
    EXPECT_EQ(b.Script("return document.getElementById('PRIORITYID').selectedOptions[0].text;"),
              "Urgent");
    EXPECT_EQ(b.Script("return document.getElementById('STATEID').selectedOptions[0].text;"),
              "On Hold");

    // The quick search finds it by subject words and opens it from the results.
    AtTop();
    b.Type("#quickSearch", subject);
    b.Click("#quickSearchButton");
    WaitInPage("document.getElementById('resultRows')!==null", "search results");
    ASSERT_FALSE(HasFatalFailure());
    b.Click("#resultRows tr[data-id='" + ticket + "'] a.open-ticket");
    WaitInPage(
        "document.getElementById('ticketPage')!==null && "
        "document.getElementById('ticketPage').dataset.ticket==='" +
            ticket + "'",
        "ticket from the results");
    ExpectCleanConsole("search");

    // A new ticket for a new contact, deleted and restored from the trash.
    AtTop();
    b.Click("#menuNewTicket");
    WaitInPage("document.getElementById('newTicketForm')!==null", "new ticket");
    ASSERT_FALSE(HasFatalFailure());
    b.Type("#NAME", "Quinn Newcomer");
    b.Type("#EMAIL", "quinn@newcomer.example");
    b.Type("#SUBJECT", "Scanner jams on every page");
    b.Click("#TICKETBOX option[value='" + m_box + "']");
    b.Click("#newTicketForm button[type=submit]");
    WaitInPage("document.getElementById('ticketPage')!==null", "the new ticket");
    ASSERT_FALSE(HasFatalFailure());
    const std::string created =
        b.Script("return document.getElementById('ticketPage').dataset.ticket;");
    EXPECT_EQ(QueryText("SELECT COUNT(*) FROM Contacts WHERE Name='Quinn Newcomer'"), "1");
    b.Click("#deleteTicket");
    b.AcceptAlert();
    WaitInPage(
        "document.getElementById('ticketList')!==null || "
        "document.getElementById('searchForm')!==null",
        "after deleting");
    EXPECT_EQ(QueryText("SELECT IsDeleted FROM Tickets WHERE TicketID=" + created), "1");
    AtTop();
    b.Click("#menuDeletedTickets");
    WaitInPage("document.querySelector(\"#resultRows tr[data-id='" + created + "']\")!==null",
               "deleted tickets");
    ASSERT_FALSE(HasFatalFailure());
    b.Click("#resultRows tr[data-id='" + created + "'] input.select-row");
    b.Click("#actionRestore");
    WaitInPage("document.querySelector(\"#resultRows tr[data-id='" + created + "']\")===null",
               "restored");
    EXPECT_EQ(QueryText("SELECT IsDeleted FROM Tickets WHERE TicketID=" + created), "0");

    // The Alerts and Notes folders of the left pane.
    for (int type : {8, 11}) {
        InLeftPane();
        b.ClickWhenReady("#view" + View(type));
        WaitInPage(std::string("location.pathname.indexOf('") +
                       (type == 8 ? "alertlist" : "contactnotes") +
                       ".orv')>=0 && document.body.innerText.indexOf(" +
                       (type == 8 ? "'alerts'" : "'Note'") + ")>=0",
                   type == 8 ? "alerts folder" : "notes folder");
    }
    ExpectCleanConsole("the end of the day");
}

// Every action on the ticket page and in the composer says what it did, destructive ones ask
// first, and the pages of the road stay free of console errors and serious accessibility
// findings.
TEST_F(AgentRoadInBrowser, EveryStepOfTheDaySaysWhatItDid) {
    WebDriver& b = *m_driver;
    b.SetWindowSize(800, 700);  // a narrow window: the road must work there too
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    OpenBox();
    ASSERT_FALSE(HasFatalFailure());
    const std::string ticket =
        b.Script("return document.querySelector('#ticketRows tbody tr').dataset.id;");
    const std::string other =
        QueryText("SELECT MIN(TicketID) FROM Tickets WHERE IsDeleted=0 AND TicketBoxID=" + m_box +
                  " AND TicketStateID<>1 AND TicketID<>" + ticket);
    ASSERT_NE(other, "");
    const std::string page = "document.getElementById('ticketPage')";
    const std::string status = "document.getElementById('pageFlash').textContent";
    b.Click("#ticketRows tbody tr a.open-ticket");
    WaitInPage(page + "!==null", "ticket page");
    ASSERT_FALSE(HasFatalFailure());
    ExpectSoundPage("ticket page");

    // Reply: the cursor waits in the text; a response from the box's list goes in where the
    // agent stopped typing, and the search beside the lists finds it too.
    b.Click("article.message.inbound button.reply");
    WaitInPage("document.getElementById('composer')!==null", "composer");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(b.WaitFor("document.activeElement===document.getElementById('BODYFRAME')"));
    // The box's own list and the list of all; favourites and most used once he has them.
    for (const char* list : {"srTicketBox", "srAll"})
        EXPECT_EQ(
            b.Script(std::string("return String(!!document.getElementById('") + list + "'));"),
            "true")
            << list;
    ExpectSoundPage("composer");
    b.SwitchToFrame("#BODYFRAME");
    b.Type("body", "Hello, kind regrads. ");
    InPage();
    // The narrow window folds the side panel of responses away: its button opens it.
    b.Click("#sideToggle");
    b.Click("#srTicketBox button.std-response");
    const std::string answer =
        "document.getElementById('BODYFRAME').contentDocument.getElementById('answer').innerText";
    ASSERT_TRUE(
        b.WaitFor(answer + ".indexOf('switch the printer off')>" + answer + ".indexOf('Hello,')"))
        << b.Script("return " + answer + ";");
    b.Type("#srSearchText", "printer");
    b.Click("#srSearchButton");
    EXPECT_TRUE(
        b.WaitFor("document.getElementById('srFound').innerText.indexOf('Printer "
                  "reset')>=0"));
    MendSpelling("regrads", "regards");
    ASSERT_FALSE(HasFatalFailure());

    // One click sends, and the ticket page says where the message went.
    b.Click("#sendButton");
    WaitInPage(page + "!==null && " + status + ".indexOf('queued in the Outbox')>=0",
               "ticket page after sending");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(QueryText("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageStateID=3 AND "
                        "AgentID=" +
                        m_agent),
              "1");
    ExpectSoundPage("ticket page after sending");

    // State and priority in the header, saved through the properties page's save.
    const std::string urgent = QueryText("SELECT PriorityID FROM Priorities WHERE Name='Urgent'");
    const std::string onHold =
        QueryText("SELECT TicketStateID FROM TicketStates WHERE Description='On Hold'");
    EXPECT_EQ(b.Script("return String(document.getElementById('saveHeader').disabled);"), "true");
    b.Click("#PRIORITYID option[value='" + urgent + "']");
    b.Click("#STATEID option[value='" + onHold + "']");
    b.Click("#saveHeader");
    WaitInPage(page + "!==null && " + status + ".indexOf('Saved')>=0", "header saved");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(b.Script("return document.getElementById('PRIORITYID').value;"), urgent);
    EXPECT_EQ(QueryText("SELECT PriorityID FROM Tickets WHERE TicketID=" + ticket), urgent);
    EXPECT_EQ(QueryText("SELECT TicketStateID FROM Tickets WHERE TicketID=" + ticket), onHold);

    // A note, shown where the agent looks.
    b.Click("#addNote");
    b.Type("#noteText", "Customer called back, printer works.");
    b.Click("#saveNote");
    WaitInPage(page + "!==null && " + status +
                   ".indexOf('note was added')>=0 && document.getElementById('newestNote')"
                   ".innerText.indexOf('printer works')>=0",
               "note added");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(
        b.WaitFor("(function(){var r=document.getElementById('newestNote').getBoundingClientRect();"
                  "return r.top>=0&&r.bottom<=innerHeight;})()"))
        << b.Script(
               "return JSON.stringify(document.getElementById('newestNote')"
               ".getBoundingClientRect())+' '+innerHeight+' '+scrollY;");

    // The quick search finds the ticket by the customer's address.
    const std::string address = QueryText(
        "SELECT DataValue FROM PersonalData WHERE PersonalDataTypeID=1 AND ContactID IN (SELECT "
        "ContactID FROM TicketContacts WHERE TicketID=" +
        ticket + ")");
    ASSERT_NE(address, "");
    AtTop();
    b.Type("#quickSearch", address);
    b.Click("#quickSearchButton");
    WaitInPage("(" + page + "!==null&&" + page + ".dataset.ticket==='" + ticket +
                   "')||document.querySelector(\"#resultRows tr[data-id='" + ticket +
                   "']\")!==null",
               "found by address");
    ASSERT_FALSE(HasFatalFailure());
    if (b.Script("return String(" + page + "===null);") == "true") {
        ExpectSoundPage("search results");
        b.Click("#resultRows tr[data-id='" + ticket + "'] a.open-ticket");
        WaitInPage(page + "!==null&&" + page + ".dataset.ticket==='" + ticket + "'",
                   "ticket from the results");
        ASSERT_FALSE(HasFatalFailure());
    }

    // Merging asks first and the kept ticket says what came in.
    b.Click("#mergeTicket");
    WaitInPage("document.getElementById('destTicket')!==null", "merge");
    ASSERT_FALSE(HasFatalFailure());
    ExpectSoundPage("merge");
    b.Type("#destTicket", other);
    b.Click("#mergeExisting");
    EXPECT_NE(b.WaitForAlert().find("Merge ticket " + ticket + " into ticket " + other),
              std::string::npos);
    b.AcceptAlert();
    WaitInPage(page + "!==null && " + page + ".dataset.ticket==='" + other + "' && " + status +
                   ".indexOf('merged into this ticket')>=0",
               "merged");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(QueryText("SELECT IsDeleted FROM Tickets WHERE TicketID=" + ticket), "1");

    // Close, then Reopen from the same place.
    struct Step {
        const char *button, *said, *next, *state;
    } steps[] = {{"closeTicket", "closed", "reopenTicket", "1"},
                 {"reopenTicket", "reopened", "closeTicket", "2"}};
    for (const Step& step : steps) {
        b.Click(std::string("#") + step.button);
        WaitInPage(page + "!==null && " + status + ".indexOf('" + step.said +
                       "')>=0 && document.getElementById('" + step.next + "')!==null",
                   step.said);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(QueryText("SELECT TicketStateID FROM Tickets WHERE TicketID=" + other),
                  step.state);
    }
    ExpectSoundPage("the end of the road");
}

// A saved draft opens again for writing, and goes out from there.
TEST_F(AgentRoadInBrowser, DraftIsWrittenOnAndSent) {
    WebDriver& b = *m_driver;
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    OpenBox();
    ASSERT_FALSE(HasFatalFailure());
    b.Click("#ticketRows tbody tr a.open-ticket");
    WaitInPage("document.getElementById('ticketPage')!==null", "ticket page");
    ASSERT_FALSE(HasFatalFailure());
    b.Click("article.message.inbound button.reply");
    WaitInPage("document.getElementById('composer')!==null", "composer");
    ASSERT_FALSE(HasFatalFailure());
    const std::string body = "document.getElementById('BODYFRAME').contentDocument";
    ASSERT_TRUE(b.WaitFor(body + ".designMode==='on'"));
    b.SwitchToFrame("#BODYFRAME");
    b.Type("body", "First thoughts. ");
    InPage();
    b.Click("#saveButton");
    WaitInPage(
        "document.querySelector('button.continue-draft')!==null && document."
        "getElementById('pageFlash').textContent.indexOf('draft was saved')>=0",
        "draft saved");
    ASSERT_FALSE(HasFatalFailure());
    b.Click("button.continue-draft");
    WaitInPage("document.getElementById('composer')!==null", "draft again");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(b.WaitFor(body + ".designMode==='on' && " + body +
                          ".body.innerText.indexOf('First thoughts.')>=0"))
        << b.Script("return " + body + ".designMode+' '+" + body + ".body.innerText;");
    b.SwitchToFrame("#BODYFRAME");
    b.Type("body", "Second thoughts. ");
    InPage();
    EXPECT_TRUE(b.WaitFor(body + ".body.innerText.indexOf('Second thoughts.')>=0"));
    b.Click("#sendButton");
    WaitInPage(
        "document.getElementById('ticketPage')!==null && document.getElementById("
        "'pageFlash').textContent.indexOf('queued')>=0",
        "draft sent");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(QueryText("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageStateID=3 AND "
                        "AgentID=" +
                        m_agent),
              "1");
    ExpectCleanConsole("draft");
}

TEST_F(AgentRoadInBrowser, FifteenTicketRowsFitAt1366x768) {
    WebDriver& b = *m_driver;
    b.SetWindowSize(1366, 768);
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    OpenBox();
    ASSERT_FALSE(HasFatalFailure());
    // Rows wholly inside the right pane's window, and nothing wider than it.
    const std::string visible = b.Script(
        "return String(Array.prototype.filter.call(document.querySelectorAll('#ticketRows tbody "
        "tr'),function(r){var b=r.getBoundingClientRect();return b.top>=0&&b.bottom<=innerHeight"
        "&&b.height<30;}).length);");
    EXPECT_GE(std::stoi(visible), 15)
        << "window " << b.Script("return innerWidth+'x'+innerHeight;");
    EXPECT_EQ(b.Script("return String(document.documentElement.scrollWidth<=document."
                       "documentElement.clientWidth);"),
              "true")
        << b.Script(
               "return document.documentElement.scrollWidth+' > '+document.documentElement."
               "clientWidth+': '+Array.prototype.map.call(document.querySelectorAll("
               "'#ticketRows thead th'),function(t){return t.textContent.trim()+'='+"
               "Math.round(t.getBoundingClientRect().width);}).join(' ');");
    ExpectCleanConsole("list");
}

}  // namespace
