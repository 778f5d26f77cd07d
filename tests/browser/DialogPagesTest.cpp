// The small windows around messages and contacts in headless Chromium: a message's headers and
// source, the spell-check dialog stepping through a text, the ways to reach a contact, and the
// standard-response search, each filled by its script from the server's pages.
#include <gtest/gtest.h>

#include <string>

#include "BrowserSupport.h"
#include "db/ODBCQuery.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Dialogs-Test-4";

class DialogPagesInBrowser : public InstalledSystemInBrowser {
protected:
    DialogPagesInBrowser() : InstalledSystemInBrowser("dialogs", kPassword) {}

    std::string Text() { return m_driver->Script("return document.body.innerText;"); }
};

TEST_F(DialogPagesInBrowser, MessageSourceSpellingContactsAndResponseSearch) {
    Exec(
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,PriorityID,"
        "TicketCategoryID,IsDeleted) VALUES (500,2,1,0,'Printer',3,1,0)");
    Exec(
        "INSERT INTO InboundMessages (InboundMessageID,TicketID,EmailFrom,Subject,Body,"
        "PopHeaders,MediaType,MediaSubType,VirusScanStateID,IsDeleted,PriorityID) VALUES "
        "(700,500,'ann@example.org','Printer','<p>It <b>jams</b></p>','Received: from mx\r\n"
        "From: Ann <ann@example.org>\r\nX-Queue: 7','text','html',2,0,3)");
    Exec(
        "INSERT INTO Contacts (ContactID,Name,IsDeleted,OwnerID,DefaultEmailAddressID) VALUES "
        "(90,'Ann Lee',0,0,900)");
    Exec(
        "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
        "DataValue) VALUES (900,90,0,1,'ann@example.org')");
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    WebDriver& b = *m_driver;

    // Headers as received, angle brackets and all; the source adds the body's markup as text.
    b.Go(m_site + "viewheaders.orv?MSG=700&TYPE=inbound");
    ASSERT_TRUE(b.WaitFor("document.getElementById('sourceText').textContent.length > 0"))
        << Text();
    // (Compared in the page: the driver's answers keep JSON escapes.)
    EXPECT_EQ(b.Script("return String(document.getElementById('sourceText').textContent === "
                       "'Received: from mx\\nFrom: Ann <ann@example.org>\\nX-Queue: 7');"),
              "true")
        << Text();
    b.Go(m_site + "viewsource.orv?MSG=700&TYPE=inbound");
    ASSERT_TRUE(b.WaitFor("document.getElementById('sourceText').textContent.length > 0"))
        << Text();
    EXPECT_EQ(b.Script("return String(document.getElementById('sourceText').textContent"
                       ".indexOf('<b>jams</b>') > 0);"),
              "true")
        << Text();
    EXPECT_EQ(b.Script("return String(document.querySelectorAll('#sourceText b').length);"), "0");
    b.Go(m_site + "viewheaders.orv?MSG=701&TYPE=inbound");
    ASSERT_TRUE(b.WaitFor(
        "document.querySelector('#messageSource [role=status]').textContent.length > 0 && "
        "document.querySelector('#messageSource [role=status]').textContent.indexOf('Loading') "
        "< 0"));

    // Spell check of a typed text: the unknown word comes with suggestions, the first one
    // ready to use, and a change goes into the text.
    b.Go(m_site + "spelltemp.orv");
    ASSERT_TRUE(b.WaitFor("!document.getElementById('spellOwnText').hidden")) << Text();
    b.Type("#spellText", "The printr jams");
    b.Click("#spellCheckText");
    ASSERT_TRUE(b.WaitFor("!document.getElementById('spellProblem').hidden")) << Text();
    EXPECT_EQ(b.Script("return document.getElementById('spellWord').textContent;"), "printr");
    EXPECT_EQ(b.Script("return document.getElementById('spellChangeTo').value;"),
              b.Script("return document.getElementById('spellSuggestions').options[0].value;"));
    ASSERT_EQ(b.Script("var list = document.getElementById('spellSuggestions');"
                       "var o = Array.prototype.find.call(list.options, function (x) {"
                       "  return x.value === 'printer'; });"
                       "if (!o) return Array.prototype.map.call(list.options, function (x) {"
                       "  return x.value; }).join(',');"
                       "list.value = 'printer'; list.dispatchEvent(new Event('change'));"
                       "return 'ok';"),
              "ok");
    b.Click("[data-spell=change]");
    ASSERT_TRUE(b.WaitFor("!document.getElementById('spellDone').disabled")) << Text();
    b.Click("#spellDone");
    EXPECT_EQ(b.Script("return document.getElementById('spellText').value;"), "The printer jams");

    // A contact: the ways to reach it name it and open the composer for it.
    b.Go(m_site + "contact.orv?contact=90");
    b.Click("a[href='contactsendto.orv?contact=90']");
    ASSERT_TRUE(b.WaitFor("document.getElementById('sendToWho').textContent.length > 0")) << Text();
    EXPECT_EQ(b.Script("return String(document.getElementById('sendToWho').textContent === "
                       "'Ann Lee <ann@example.org>');"),
              "true")
        << Text();
    EXPECT_EQ(b.Script("return document.getElementById('sendToMail').getAttribute('href');"),
              "nmsgframe.orv?rightpane=newmessage.orv%24ContactID=90");

    // The standard responses: the search from the category menu lists what it finds.
    Exec("INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES (5,'Printers')");
    Exec(
        "INSERT INTO StandardResponses (StandardResponseID,Subject,StdResponseCatID,"
        "StandardResponse,IsApproved,AgentID,IsDeleted,Note,UseKeywords) VALUES "
        "(40,'Paper jam steps',5,'Open the tray.',1,1,0,'',0)");
    // (The menu opens it in the list frame beside it; here the menu stands alone.)
    b.Go(m_site + "standardresponse_menu.orv");
    b.Script("document.querySelector(\"a[href='searchstandardresponse.orv']\").target = '_self';");
    b.Click("a[href='searchstandardresponse.orv']");
    ASSERT_TRUE(b.WaitFor("document.getElementById('searchStdResponses') !== null")) << Text();
    b.Type("#txtSubject", "jam");
    b.Click("#searchStdResponses button[type=submit]");
    ASSERT_TRUE(b.WaitFor("document.body.innerText.indexOf('Paper jam steps') >= 0")) << Text();
}

// Deleting a ticket box or a response category from the administration menu: the list's Delete
// opens a page that asks first and where the contents go, and the list says "Saved." after.
TEST_F(DialogPagesInBrowser, DeletesAskFirstOnTheirOwnPage) {
    Exec(
        "INSERT INTO TicketBoxes (TicketBoxID,Name,DefaultEmailAddress) VALUES "
        "(90,'Returns & Repairs','returns@example.org')");
    Exec("INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES (6,'Old')");
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    WebDriver& b = *m_driver;
    const auto inPage = [&](const std::string& condition) {
        b.SwitchToTop();
        b.SwitchToFrame("#mainFrame");
        b.SwitchToFrame("#rightPane");
        return b.WaitFor(condition);
    };
    const struct {
        const char* group;  // the menu's group, opened first
        const char* entry;
        const char* deleteLink;
        const char* shownName;
        const char* gone;  // SQL counting what the delete removes
    } cases[] = {
        {"Mail", "#menuTicketBoxes", "a[href^='ticketboxdelete.orv?ID=90&']", "Returns & Repairs",
         "SELECT COUNT(*) FROM TicketBoxes WHERE TicketBoxID=90"},
        {"Mail", "#menuStdRespCategories", "a[href^='stdeletecat.orv?ID=6&']", "Old",
         "SELECT COUNT(*) FROM StdResponseCategories WHERE StdResponseCatID=6"},
    };
    for (const auto& c : cases) {
        b.SwitchToTop();
        b.Script(std::string("document.querySelectorAll('#adminMenu details').forEach(function(d)"
                             "{ if (d.querySelector('summary').textContent === '") +
                 c.group + "') d.open = true; });");
        b.Click(c.entry);
        ASSERT_TRUE(
            inPage(std::string("document.querySelector(\"") + c.deleteLink + "\") !== null"))
            << c.entry << ": " << Text();
        b.Click(c.deleteLink);
        ASSERT_TRUE(inPage("document.querySelector('form[data-page] strong') !== null")) << Text();
        EXPECT_EQ(b.Script("return document.querySelector('form[data-page] strong').textContent;"),
                  c.shownName);
        b.Click("form[data-page] button.danger");
        ASSERT_TRUE(
            inPage("document.getElementById('pageFlash') !== null && "
                   "document.getElementById('pageFlash').textContent === 'Saved.'"))
            << c.entry << ": " << Text();
        EXPECT_EQ(QueryInt(c.gone), 0) << c.gone;
    }
}

}  // namespace
