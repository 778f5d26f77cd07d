// The composer as an agent uses it, by clicks in headless Chromium:
// - leaving it by its own button with something written asks (keep as draft, discard, go on
//   writing); its button is no "Close", and leaving never closes the ticket;
// - leaving it by the browser's ways (Back, a click in the menu, a reload, closing the tab) keeps
//   what was typed as a draft, once, which the agent finds in Drafts and opens again; only what
//   could not be kept has the browser ask;
// - one blank line parts the reply from the quoted message, in the composer and as sent;
// - a field typed past its limit says so at once, and Send says it again in words, as it says
//   the server's refusals, without an error number;
// - prices, dashes, typographic quotes and "…" are no spelling findings, typed or brought in by a
//   standard response, while a word typed wrong still is;
// - a slow spelling check overtaken by the one that follows typing never leaves the toolbar
//   disabled;
// - a subject of 255 characters holding emoji is typed whole.
// The pages on the way have no serious or critical axe-core finding.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "BrowserSupport.h"
#include "RoadSupport.h"
#include "foundation/Utf8.h"

namespace {

using namespace browser_support;
using namespace road_support;
constexpr const char* kAdminPassword = "Composer-Admin-5";
constexpr const char* kSubject = "Refund for order 4471";
// "The refund of 20 € — as agreed — “thanks” is on its way…"
const std::string kPunctuated =
    "The refund of 20 \xE2\x82\xAC \xE2\x80\x94 as agreed \xE2\x80\x94 \xE2\x80\x9C"
    "thanks\xE2\x80\x9D is on its way\xE2\x80\xA6";
const std::string kResponseName = "Refund on its way";

class ComposerInBrowser : public InstalledSystemInBrowser {
protected:
    ComposerInBrowser() : InstalledSystemInBrowser("composer", kAdminPassword) {
        m_demoTickets = 20;
    }

    // The administrator checks his spelling before sending; the oldest demo ticket with a
    // customer's message is open and is about a refund; a standard response says the refund is
    // on its way, in the punctuation a word processor writes.
    void Prepare() override {
        Exec("UPDATE Agents SET ForceSpellCheck=1 WHERE LoginName='admin'");
        m_ticket = QueryText(
            "SELECT MIN(TicketID) FROM Tickets WHERE IsDeleted=0 AND TicketID IN (SELECT "
            "TicketID FROM InboundMessages)");
        ASSERT_NE(m_ticket, "");
        Exec(std::string("UPDATE Tickets SET TicketStateID=2, Subject='") + kSubject +
             "' WHERE TicketID=" + m_ticket);
        Exec("INSERT INTO StdResponseCategories (CategoryName) VALUES ('Refunds')");
        Exec(
            "INSERT INTO StandardResponses (Subject,StdResponseCatID,StandardResponse,"
            "IsApproved,AgentID,IsDeleted,Note,UseKeywords,Keywords) VALUES ('" +
            kResponseName + "',(SELECT MAX(StdResponseCatID) FROM StdResponseCategories),'" +
            kPunctuated + "',1,1,0,'',0,'')");
    }

    // Waits in the page frame for the condition, failing on an error page.
    void WaitInPane(const std::string& condition, const std::string& step) {
        WebDriver& b = *m_driver;
        bool ok = false;
        for (int look = 0; look < 100 && !ok; ++look) {
            if (EnterPane(b))
                ok = b.Script("return String(document.readyState==='complete'&&(" + condition +
                              "||document.querySelector('.error-panel')!==null));") == "true";
            if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        ASSERT_TRUE(ok) << step;
        ASSERT_EQ(m_driver->Script("return String(" + condition + ");"), "true")
            << step << "\n"
            << b.Script("return document.body.innerText;");
    }

    void ExpectAccessible(const std::string& step) {
        EXPECT_EQ(AxeFindings(*m_driver), "") << step;
    }

    void OpenTheTicket() {
        WebDriver& b = *m_driver;
        b.TopFrame();
        b.Script("document.getElementById('quickSearch').value='';");
        b.Type("#quickSearch", kSubject);
        b.Click("#quickSearchButton");
        const std::string row = "#resultRows tr[data-id='" + m_ticket + "']";
        WaitInPane("document.getElementById('ticketPage')!==null||document.querySelector(\"" + row +
                       "\")!==null",
                   "search");
        if (HasFatalFailure()) return;
        if (b.Script("return String(document.getElementById('ticketPage')===null);") == "true")
            b.Click(row + " a.open-ticket");
        WaitInPane("document.getElementById('ticketPage')!==null", "the ticket");
    }

    // Reply to the customer's message, typing the text (keys, as a person types) once the
    // composer has laid out its body.
    void Reply(const std::string& text) {
        WebDriver& b = *m_driver;
        b.ClickWhenReady("article.message.inbound button.reply");
        WaitInPane("document.getElementById('composer')!==null", "composer");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(b.WaitFor(kBodyLaidOut));
        if (text.empty()) return;
        b.EnterFrame("#BODYFRAME");
        b.Type("body", text);
        ASSERT_TRUE(EnterPane(b));
    }

    // Send; true once the ticket page says the message was queued, false once the composer
    // holds it for its spelling.
    bool SendGoesOut() {
        WebDriver& b = *m_driver;
        b.Click("#sendButton");
        for (int look = 0; look < 400; ++look) {
            if (EnterPane(b) &&
                b.Script(
                    "var f=document.getElementById('pageFlash');return String(!!document."
                    "getElementById('ticketPage')&&!!f&&f.textContent.indexOf('queued')>=0);") ==
                    "true")
                return true;
            if (EnterPane(b) &&
                b.Script("var s=document.getElementById('spellFindings');return String(!!s&&"
                         "!s.hidden&&document.getElementById('status').textContent.indexOf("
                         "'Send again')>=0);") == "true")
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        return false;
    }

    int SentContaining(const std::string& text) {
        return QueryInt("SELECT COUNT(*) FROM OutboundMessages WHERE TicketID=" + m_ticket +
                        " AND OutboundMessageStateID=3 AND Body LIKE '%" + text + "%'");
    }

    // Opens Drafts from the tree of boxes beside the menu.
    void OpenDrafts() {
        WebDriver& b = *m_driver;
        const std::string view = QueryText(
            "SELECT TicketBoxViewID FROM TicketBoxViews WHERE TicketBoxViewTypeID=4 AND AgentID=1");
        ASSERT_TRUE(EnterLeftPane(b));
        b.ClickWhenReady("#view" + view);
        WaitInPane("document.getElementById('messageList')!==null", "Drafts");
    }

    // Whether the page asks the browser to ask before it goes (the browser's "Leave site?").
    static constexpr const char* kAsksOnLeaving =
        "(function(){var e=new Event('beforeunload',{cancelable:true});dispatchEvent(e);"
        "return e.defaultPrevented;})()";
    static constexpr const char* kBodyLaidOut =
        "document.getElementById('BODYFRAME').contentDocument.getElementById('answer')!==null";
    static constexpr const char* kBodyText =
        "document.getElementById('BODYFRAME').contentDocument.body.innerText";

    std::string m_ticket;
};

TEST_F(ComposerInBrowser, LeavingAsksBeforeWhatWasWrittenIsLostAndNeverClosesTheTicket) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    OpenTheTicket();
    ASSERT_FALSE(HasFatalFailure());

    const std::string typed = "Dear customer, the refund left our bank today.";
    Reply(typed);
    ASSERT_FALSE(HasFatalFailure());
    // Its button cannot be taken for the ticket page's Close.
    EXPECT_EQ(b.Script("return document.getElementById('leaveButton').textContent;").find("Close"),
              std::string::npos);

    // Go on writing keeps everything as it was.
    b.Click("#leaveButton");
    ASSERT_TRUE(b.WaitFor("document.getElementById('leaveDialog').open"));
    ExpectAccessible("the question before leaving");
    b.Click("#leaveGoOn");
    EXPECT_TRUE(b.WaitFor("!document.getElementById('leaveDialog').open"));
    EXPECT_NE(b.Script("return " + std::string(kBodyText) + ";").find(typed), std::string::npos);

    // Keep as draft: the text is a draft of the ticket, which stays open.
    b.Click("#leaveButton");
    ASSERT_TRUE(b.WaitFor("document.getElementById('leaveDialog').open"));
    b.Click("#leaveKeepDraft");
    WaitInPane("document.getElementById('ticketPage')!==null", "the ticket after leaving");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM OutboundMessages WHERE TicketID=" + m_ticket +
                       " AND OutboundMessageStateID=1 AND IsDeleted=0 AND Body LIKE "
                       "'%refund left our bank%'"),
              1);
    EXPECT_EQ(QueryInt("SELECT TicketStateID FROM Tickets WHERE TicketID=" + m_ticket), 2);

    // Nothing written: leaving asks nothing.
    Reply("");
    ASSERT_FALSE(HasFatalFailure());
    b.Click("#leaveButton");
    WaitInPane("document.getElementById('ticketPage')!==null", "the ticket after leaving at once");
    ASSERT_FALSE(HasFatalFailure());

    // The browser's own ways out (another page, a reload, closing the window) keep what was
    // written without asking; they ask only for what cannot be kept, a subject over its limit
    // (the page asks the browser to, as it does for a real leave; the driver answers the
    // browser's own question itself, so the page's request is what is looked at).
    Reply("");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(b.Script("return String(" + std::string(kAsksOnLeaving) + ");"), "false");
    b.EnterFrame("#BODYFRAME");
    b.Type("body", "A second thought about the refund.");
    ASSERT_TRUE(EnterPane(b));
    EXPECT_EQ(b.Script("return String(" + std::string(kAsksOnLeaving) + ");"), "false");
    b.Type("#SUBJECT", std::string(255, 'x'));
    EXPECT_EQ(b.Script("return String(" + std::string(kAsksOnLeaving) + ");"), "true");
    EXPECT_EQ(QueryInt("SELECT TicketStateID FROM Tickets WHERE TicketID=" + m_ticket), 2);
}

// Back, a click on Drafts in the menu (the page that lists the draft loads as the composer
// goes), a reload and closing the tab: each keeps the typed reply as one draft, which the agent
// finds in Drafts and opens with the text in it.
TEST_F(ComposerInBrowser, EveryWayOutOfTheComposerKeepsTheReplyInDrafts) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    const std::string home = b.WindowHandle();
    const struct {
        const char* way;
        bool ownTab;  // the composer is opened in a tab of its own, which the way closes
        std::function<void()> leave;
    } ways[] = {
        {"Back", false, [&] { b.Back(); }},
        {"a click on Drafts in the menu", false, [&] { OpenDrafts(); }},
        {"a reload", false, [&] { b.Reload(); }},
        {"closing the tab", true,
         [&] {
             b.CloseWindow();
             b.SwitchToWindow(home);
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        const std::string typed = std::string("Kept after leaving by ") + w.way + ".";
        if (w.ownTab) {
            b.SwitchToWindow(b.NewTab());
            b.Go(m_site + "tidewell.orv");
        }
        OpenTheTicket();
        ASSERT_FALSE(HasFatalFailure());
        Reply(typed);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(b.Script("return String(" + std::string(kAsksOnLeaving) + ");"), "false");
        w.leave();
        EXPECT_EQ(b.AlertText(), "");

        OpenDrafts();
        ASSERT_FALSE(HasFatalFailure());
        const std::string kept = "IsDeleted=0 AND OutboundMessageStateID=1 AND Body LIKE '%" +
                                 typed + "%' AND TicketID=" + m_ticket;
        ASSERT_EQ(QueryInt("SELECT COUNT(*) FROM OutboundMessages WHERE " + kept), 1);
        const std::string draft =
            "#messageList a[href^='senddraft.orv?MSG=" +
            QueryText("SELECT OutboundMessageID FROM OutboundMessages WHERE " + kept) + "&']";
        ASSERT_EQ(b.Script("return String(document.querySelector(\"" + draft + "\")!==null);"),
                  "true")
            << b.Script("return document.body.innerText;");
        b.Click(draft);
        WaitInPane("document.getElementById('composer')!==null", "the draft");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(b.WaitFor(std::string(kBodyText) + ".indexOf(" + JsonString(typed) + ")>=0"))
            << b.Script("return " + std::string(kBodyText) + ";");
        EXPECT_EQ(b.Script("return document.getElementById('BODYFRAME').contentDocument."
                           "designMode;"),
                  "on");
        // Nothing more written: leaving the draft leaves it as it was.
        b.Click("#leaveButton");
        WaitInPane("document.getElementById('ticketPage')!==null", "the ticket after the draft");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM OutboundMessages WHERE " + kept), 1);
        EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM Tickets WHERE LockedBy<>0"), 0);
    }
}

// The reply typed above the quote, without a signature, is parted from "-----Original
// Message-----" by one blank line: in the composer and in the message as sent.
TEST_F(ComposerInBrowser, OneBlankLinePartsTheReplyFromTheQuote) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    OpenTheTicket();
    ASSERT_FALSE(HasFatalFailure());
    const std::string typed = "The refund left our bank today.";
    Reply(typed);
    ASSERT_FALSE(HasFatalFailure());
    const std::string parted = typed + "\n\n-----Original Message-----";
    EXPECT_NE(b.Script("return " + std::string(kBodyText) + ";").find(parted), std::string::npos)
        << b.Script("return " + std::string(kBodyText) + ";");
    ASSERT_TRUE(SendGoesOut());
    const std::string id = QueryText(
        "SELECT OutboundMessageID FROM OutboundMessages WHERE OutboundMessageStateID=3 AND Body "
        "LIKE '%left our bank today%'");
    ASSERT_NE(id, "");
    const std::string sent = "document.querySelector('#message-outbound-" + id +
                             " iframe.message-body').contentDocument.body.innerText";
    ASSERT_TRUE(b.WaitFor(sent + ".indexOf('Original Message')>=0"))
        << b.Script("return document.body.innerText;");
    EXPECT_NE(b.Script("return " + sent + ";").find(parted), std::string::npos)
        << b.Script("return " + sent + ";");
}

TEST_F(ComposerInBrowser, PunctuationAndSymbolsAreNoSpellingFindings) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    OpenTheTicket();
    ASSERT_FALSE(HasFatalFailure());

    // Typed: one Send.
    Reply(kPunctuated);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(SendGoesOut()) << b.Script(
        "return document.getElementById('status').textContent+"
        "' '+document.getElementById('spellList').innerText;");
    EXPECT_EQ(SentContaining("as agreed"), 1);

    // From a standard response: one Send as well.
    Reply("");
    ASSERT_FALSE(HasFatalFailure());
    b.Click("#srSearchButton");
    ASSERT_TRUE(b.WaitFor("document.querySelector('#srFound button.std-response')!==null"));
    b.Click("#srFound button.std-response");
    ASSERT_TRUE(b.WaitFor(std::string(kBodyText) + ".indexOf('as agreed')>=0"));
    ASSERT_TRUE(SendGoesOut()) << b.Script(
        "return document.getElementById('status').textContent+"
        "' '+document.getElementById('spellList').innerText;");
    EXPECT_EQ(SentContaining("as agreed"), 2);

    // A word typed wrong among them is still found, and is the only finding.
    Reply("");
    ASSERT_FALSE(HasFatalFailure());
    b.EnterFrame("#BODYFRAME");
    b.Script("document.getElementById('answer').textContent=" +
             JsonString(kPunctuated + " We recieved it.") + ";");
    ASSERT_TRUE(EnterPane(b));
    EXPECT_FALSE(SendGoesOut());
    const std::string findings = "document.querySelectorAll('#spellList li b')";
    ASSERT_TRUE(b.WaitFor(findings + ".length>0"));
    EXPECT_EQ(b.Script("return Array.prototype.map.call(" + findings +
                       ",function(w){return w.textContent;}).join('|');"),
              "recieved");
    ExpectAccessible("composer with a finding");
}

// The check that a Send waits for may be overtaken by the one that follows the agent's typing;
// each answer of the spelling page comes slowly here, so that the two overlap every time.
TEST_F(ComposerInBrowser, AnOvertakenSpellingCheckNeverLeavesTheToolbarDisabled) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    OpenTheTicket();
    ASSERT_FALSE(HasFatalFailure());
    Reply("");
    ASSERT_FALSE(HasFatalFailure());
    b.Script(
        "var f=window.fetch;window.fetch=function(u,o){return f.call(window,u,o).then(function(r)"
        "{return String(u).indexOf('spellcheck')<0?r:new Promise(function(ok){setTimeout("
        "function(){ok(r);},2500);});});};");
    b.EnterFrame("#BODYFRAME");
    b.Type("body", "Your refund is on its way.");
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(SendGoesOut()) << b.Script(
        "return document.getElementById('sendButton').disabled+' '+document.getElementById("
        "'status').textContent;");
    EXPECT_EQ(SentContaining("refund is on its way"), 1);
}

TEST_F(ComposerInBrowser, ASubjectOf255CharactersWithEmojiIsTypedWhole) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    OpenTheTicket();
    ASSERT_FALSE(HasFatalFailure());
    Reply("");
    ASSERT_FALSE(HasFatalFailure());
    // 255 characters, 265 UTF-16 units: ten emoji and Cyrillic, CJK and typographic text.
    std::string subject;
    for (int i = 0; i < 10; ++i) subject += "\xF0\x9F\x98\x80";
    const std::string filler =
        "\xD0\x92\xD0\xB0\xD1\x88 \xE6\xBC\xA2\xE5\xAD\x97 \xE2\x80\x9Cok\xE2\x80\x9D ";
    while (Utf8Length(subject) + Utf8Length(filler) <= 255) subject += filler;
    while (Utf8Length(subject) < 255) subject += "x";
    ASSERT_EQ(Utf8Length(subject), 255u);
    // No field carries the browser's own limit, which counts UTF-16 units and cuts.
    EXPECT_EQ(b.Script("return String(document.querySelectorAll('[maxlength]').length);"), "0");
    b.Script("document.getElementById('SUBJECT').value='';");
    b.Type("#SUBJECT", subject);
    EXPECT_EQ(b.Script("return document.getElementById('SUBJECT').value;"), subject);
    EXPECT_EQ(b.Script("return String(document.getElementById('SUBJECT').validity.valid);"),
              "true");
    // One more is marked, said beside the field as it is typed, and the text is kept as typed.
    const std::string note = "document.querySelector('#SUBJECT + .field-limit')";
    EXPECT_EQ(b.Script("return String(" + note + "===null||" + note + ".hidden);"), "true");
    b.Type("#SUBJECT", "y");
    EXPECT_EQ(b.Script("return document.getElementById('SUBJECT').value;"), subject + "y");
    const std::string said = "At most 255 characters fit here; 256 were entered.";
    EXPECT_EQ(b.Script("return document.getElementById('SUBJECT').validationMessage;"), said);
    EXPECT_EQ(b.Script("var n=" + std::string(note) +
                       ";return n&&n.getClientRects().length?n.textContent:'';"),
              said);

    // Send says it again in words, and nothing goes out; so do the server's refusals.
    const std::string status = "return document.getElementById('status').textContent;";
    b.Click("#sendButton");
    EXPECT_TRUE(b.WaitFor("document.getElementById('status').textContent.length>0"));
    EXPECT_EQ(b.Script(status), "Not sent: Subject: " + said);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageStateID=3"), 0);
    b.Script(
        "document.getElementById('SUBJECT').value='Refund';"
        "document.getElementById('SUBJECT').dispatchEvent(new Event('input',{bubbles:true}));"
        "document.getElementById('TO').value='';");
    EXPECT_EQ(b.Script("return String(" + note + ".hidden);"), "true");
    b.Click("#sendButton");
    EXPECT_TRUE(b.WaitFor("document.getElementById('status').textContent.indexOf('address')>=0"))
        << b.Script(status);
    EXPECT_EQ(b.Script(status),
              "Not sent: The To, CC or BCC field must contain at least one valid email address");
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageStateID=3"), 0);
}

}  // namespace
