// Text beyond Latin-1 typed into the pages as a person types it: a ticket subject, a note, a
// message's subject and body and an agent's password, each with Cyrillic letters, "€", "–" and a
// typographic apostrophe. After a reload every one reads exactly as typed, in the pages and in the
// database, and the agent logs in with his password.
#include <gtest/gtest.h>

#include <string>

#include "BrowserSupport.h"

namespace {

using namespace browser_support;
constexpr const char* kAdminPassword = "Text-Admin-7";

const std::string kSubject =
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x80\x93 it\xE2\x80\x99s 5 \xE2\x82\xAC";
const std::string kNote =
    "\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0: "
    "don\xE2\x80\x99t refund 12 \xE2\x82\xAC \xE2\x80\x93 ok";
const std::string kReplySubject =
    "R\xC3\xA9ponse \xE2\x80\x93 \xD0\x9E\xD1\x82\xD0\xB2\xD0\xB5\xD1\x82";
const std::string kBody =
    "\xD0\x97\xD0\xB4\xD1\x80\xD0\xB0\xD0\xB2\xD1\x81\xD1\x82\xD0\xB2\xD1\x83"
    "\xD0\xB9\xD1\x82\xD0\xB5, we\xE2\x80\x99ll refund 12 \xE2\x82\xAC "
    "\xE2\x80\x93 today";
const std::string kPassword =
    "\xD0\x9F\xD0\xB0\xD1\x80\xE2\x82\xAC\xE2\x80\x93\xE2\x80\x99"
    "1x";

class TextInBrowser : public InstalledSystemInBrowser {
protected:
    TextInBrowser() : InstalledSystemInBrowser("text", kAdminPassword) {}

    // The administrator's own address to send from; the spell check a send would ask for first
    // is another test's road.
    void Prepare() override {
        Exec(
            "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) VALUES "
            "(0,1,1,'admin@desk.example')");
        Exec(
            "UPDATE Agents SET ForceSpellCheck=0,DefaultAgentAddressID=(SELECT "
            "MAX(PersonalDataID) FROM PersonalData) WHERE AgentID=1");
    }

    void InPage() {
        m_driver->SwitchToTop();
        m_driver->SwitchToFrame("#mainFrame");
        m_driver->SwitchToFrame("#rightPane");
    }

    // Waits for the page in the right pane to satisfy the condition (or to show an error).
    void WaitInPage(const std::string& condition, const char* step) {
        WebDriver& b = *m_driver;
        b.SwitchToTop();
        ASSERT_TRUE(
            b.WaitFor("(function(){var m=document.getElementById('mainFrame').contentDocument;"
                      "var r=m&&m.getElementById('rightPane');var d=r&&r.contentDocument;"
                      "return !!(d&&d.readyState==='complete'&&d.body);})()"))
            << step;
        InPage();
        const bool ok = b.WaitFor("document.readyState==='complete' && (" + condition +
                                  " || document.querySelector('.error-panel')!==null)");
        ASSERT_TRUE(ok && b.Script("return String(" + condition + ");") == "true")
            << step << "\n"
            << b.Script("return document.body.innerText;");
    }

    // The menu entry of the top window, its group opened first as a person would.
    void ClickMenu(const std::string& id) {
        WebDriver& b = *m_driver;
        b.SwitchToTop();
        b.Script("var e=document.getElementById('" + id +
                 "');var g=e&&e.closest('details');if(g&&!g.open)g.querySelector('summary')"
                 ".click();");
        b.Click("#" + id);
    }

    // A script expression that is true when the element's text holds text.
    static std::string Shows(const std::string& expression, const std::string& text) {
        return "(" + expression + ").indexOf(" + JsonString(text) + ")>=0";
    }
};

TEST_F(TextInBrowser, TypedTextComesBackExactlyAndThePasswordLogsIn) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    ASSERT_FALSE(HasFatalFailure());

    // A new ticket with the subject typed in.
    ClickMenu("menuNewTicket");
    WaitInPage("document.getElementById('newTicketForm')!==null", "new ticket");
    ASSERT_FALSE(HasFatalFailure());
    b.Type("#NAME",
           "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2");
    b.Type("#EMAIL", "ivan@example.com");
    b.Type("#SUBJECT", kSubject);
    b.Click("#newTicketForm button[type=submit]");
    WaitInPage("document.getElementById('ticketPage')!==null", "the new ticket");
    ASSERT_FALSE(HasFatalFailure());
    const std::string ticket =
        b.Script("return document.getElementById('ticketPage').dataset.ticket;");
    ASSERT_FALSE(ticket.empty());

    // A note.
    b.Click("#addNote");
    b.Type("#noteText", kNote);
    b.Click("#saveNote");
    WaitInPage(Shows("document.getElementById('notes').innerText", kNote), "note saved");
    ASSERT_FALSE(HasFatalFailure());

    // A message on the ticket: its subject and body typed in, then sent.
    b.Click("#newMessage");
    WaitInPage("document.getElementById('composer')!==null", "composer");
    ASSERT_FALSE(HasFatalFailure());
    if (b.Script("return document.getElementById('TO').value;").empty())
        b.Type("#TO", "ivan@example.com");
    b.Script("document.getElementById('SUBJECT').value='';");
    b.Type("#SUBJECT", kReplySubject);
    b.SwitchToFrame("#BODYFRAME");
    b.Type("body", kBody);
    InPage();
    b.Click("#sendButton");
    WaitInPage("document.getElementById('ticketPage')!==null", "ticket page after sending");
    ASSERT_FALSE(HasFatalFailure());

    // A reload of the whole window, then the ticket found by its subject through the quick search.
    b.Go("about:blank");
    b.Go(m_site + "tidewell.orv");
    ASSERT_TRUE(b.WaitFor("document.getElementById('quickSearch')!==null"));
    b.Type("#quickSearch", kSubject);
    b.Click("#quickSearchButton");
    // One match opens the ticket at once; several are listed first.
    const std::string row = "#resultRows tr[data-id='" + ticket + "']";
    WaitInPage("document.getElementById('ticketPage')!==null || document.querySelector(\"" + row +
                   "\")!==null",
               "search");
    ASSERT_FALSE(HasFatalFailure());
    if (b.Script("return String(document.getElementById('ticketPage')===null);") == "true")
        b.Click(row + " a.open-ticket");
    WaitInPage("document.getElementById('ticketPage')!==null", "the ticket after the reload");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(
        b.Script("return document.getElementById('ticketTitle').textContent;").find(kSubject) !=
            std::string::npos,
        true)
        << b.Script("return document.getElementById('ticketTitle').textContent;");
    EXPECT_TRUE(b.WaitFor(Shows("document.getElementById('notes').innerText", kNote)))
        << b.Script("return document.getElementById('notes').innerText;");
    EXPECT_TRUE(
        b.WaitFor(Shows("document.getElementById('conversation').innerText", kReplySubject)))
        << b.Script("return document.getElementById('conversation').innerText;");
    EXPECT_TRUE(b.WaitFor(
        "Array.prototype.some.call(document.querySelectorAll('article.message.outbound "
        "iframe.message-body'),function(f){return f.contentDocument&&f.contentDocument.body&&" +
        Shows("f.contentDocument.body.innerText", kBody) + ";})"));
    EXPECT_EQ(QueryText("SELECT Subject FROM Tickets WHERE TicketID=" + ticket), kSubject);
    EXPECT_EQ(QueryText("SELECT Note FROM TicketNotes WHERE TicketID=" + ticket), kNote);
    // The sent subject carries the ticket's number after what was typed.
    EXPECT_EQ(QueryText("SELECT Subject FROM OutboundMessages WHERE TicketID=" + ticket),
              kReplySubject + " [" + ticket + ":1]");
    EXPECT_NE(QueryText("SELECT Body FROM OutboundMessages WHERE TicketID=" + ticket).find(kBody),
              std::string::npos);

    // A new agent with the password typed in, who then logs in with it.
    ClickMenu("menuAgents");
    WaitInPage("document.getElementById('newAgent')!==null", "agents");
    ASSERT_FALSE(HasFatalFailure());
    b.Click("#newAgent");
    WaitInPage("document.getElementById('agentForm')!==null", "new agent");
    ASSERT_FALSE(HasFatalFailure());
    b.Type("#FirstName", "\xD0\x92\xD0\xB5\xD1\x80\xD0\xB0 O\xE2\x80\x99Neill");
    b.Type("#Username", "vera");
    b.Type("#Password", kPassword);
    b.Click("#agentForm button[type=submit]");
    WaitInPage(Shows("document.getElementById('agentList').innerText",
                     "\xD0\x92\xD0\xB5\xD1\x80\xD0\xB0 O\xE2\x80\x99Neill"),
               "agent saved");
    ASSERT_FALSE(HasFatalFailure());
    b.SwitchToTop();
    b.Click("#menuLogout");
    LogIn("vera", kPassword);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(b.Script("return document.getElementById('agentName').textContent;"),
              "\xD0\x92\xD0\xB5\xD1\x80\xD0\xB0 O\xE2\x80\x99Neill");
}

}  // namespace
