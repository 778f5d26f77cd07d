// Words an agent meets, by clicks in headless Chromium on an English-only installation:
// - the spelling check before sending holds a Send only for words the dictionary can judge: a
//   greeting with the customer's name and a sentence in Russian go out at once, a word typed
//   wrong is still found, and a word of his own goes into his dictionary from the findings;
// - a new agent finds every standard response in the composer, an empty search lists them all,
//   and the most used appear once he has used one;
// - the automation forms offer their choices by name, and the smaller pages say what they are
//   (the merge dialog's title, a way back from a ticket's contacts, the signature form's owner).
// The pages on the way have no serious or critical axe-core finding.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "AgentRoad.h"
#include "BrowserSupport.h"
#include "RoadSupport.h"

namespace {

using namespace browser_support;
using namespace road_support;
constexpr const char* kAdminPassword = "Plain-Words-4";
constexpr const char* kAgentPassword = "Farida-Road-9";
constexpr const char* kSubject = "Parcel to Kazan";

class PlainWordsInBrowser : public InstalledSystemInBrowser {
protected:
    PlainWordsInBrowser() : InstalledSystemInBrowser("plainwords", kAdminPassword) {
        m_demoTickets = 30;
    }

    // The administrator checks his spelling before sending; the oldest demo ticket is a parcel of
    // Farid Haddad's; two standard responses are filed under a category no box is named after.
    void Prepare() override {
        Exec("UPDATE Agents SET ForceSpellCheck=1 WHERE LoginName='admin'");
        m_ticket = QueryText(
            "SELECT MIN(TicketID) FROM Tickets WHERE IsDeleted=0 AND TicketID IN (SELECT "
            "TicketID FROM TicketContacts) AND TicketID IN (SELECT TicketID FROM "
            "InboundMessages)");
        ASSERT_NE(m_ticket, "");
        Exec(std::string("UPDATE Tickets SET Subject='") + kSubject +
             "' WHERE TicketID=" + m_ticket);
        Exec(
            "UPDATE Contacts SET Name='Farid Haddad' WHERE ContactID IN (SELECT ContactID FROM "
            "TicketContacts WHERE TicketID=" +
            m_ticket + ")");
        Exec("INSERT INTO StdResponseCategories (CategoryName) VALUES ('Shipping')");
        for (const char* subject : {"Parcel delayed", "Return label"})
            Exec(std::string("INSERT INTO StandardResponses (Subject,StdResponseCatID,"
                             "StandardResponse,IsApproved,AgentID,IsDeleted,Note,UseKeywords,"
                             "Keywords) VALUES ('") +
                 subject + "',(SELECT MAX(StdResponseCatID) FROM StdResponseCategories),'" +
                 subject + ": we are on it.',1,1,0,'',0,'')");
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
        ASSERT_EQ(b.Script("return String(" + condition + ");"), "true")
            << step << "\n"
            << b.Script("return document.body.innerText;");
    }

    void ExpectAccessible(const std::string& step) {
        EXPECT_EQ(SeriousAxeViolations(*m_driver), "") << step;
    }

    // The quick search opens the Farid ticket (at once, or from the results).
    void OpenTheParcelTicket() {
        WebDriver& b = *m_driver;
        b.TopFrame();
        b.Type("#quickSearch", kSubject);
        b.Click("#quickSearchButton");
        const std::string row = "#resultRows tr[data-id='" + m_ticket + "']";
        WaitInPane("document.getElementById('ticketPage')!==null||document.querySelector(\"" + row +
                       "\")!==null",
                   "search");
        if (HasFatalFailure()) return;
        if (b.Script("return String(document.getElementById('ticketPage')===null);") == "true")
            b.Click(row + " a.open-ticket");
        WaitInPane("document.getElementById('ticketPage')!==null", "the parcel ticket");
    }

    // Reply to the customer's message; the body frame holds the text typed.
    void Reply(const std::string& text) {
        WebDriver& b = *m_driver;
        b.Click("article.message.inbound button.reply");
        WaitInPane("document.getElementById('composer')!==null", "composer");
        if (HasFatalFailure()) return;
        if (text.empty()) return;
        b.EnterFrame("#BODYFRAME");
        b.Type("body", text);
        ASSERT_TRUE(EnterPane(b));
    }

    // Send; true once the ticket page says the message was queued.
    bool SendGoesOut() {
        WebDriver& b = *m_driver;
        b.Click("#sendButton");
        // A busy machine takes its time over the check and the send.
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

    std::string m_ticket;
};

TEST_F(PlainWordsInBrowser, SpellingHoldsSendOnlyForWordsTheDictionaryJudges) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();
    OpenTheParcelTicket();
    ASSERT_FALSE(HasFatalFailure());

    // The customer's name and a sentence in a language no dictionary covers: one Send.
    Reply(
        "Hello Farid, \xD0\x92\xD0\xB0\xD1\x88 \xD0\xB7\xD0\xB0\xD0\xBA\xD0\xB0\xD0\xB7 "
        "\xD0\xBE\xD1\x82\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBB\xD0\xB5\xD0\xBD.");
    ASSERT_FALSE(HasFatalFailure());
    ExpectAccessible("composer");
    ASSERT_TRUE(SendGoesOut()) << b.Script("return document.body.innerText;");
    EXPECT_EQ(QueryText("SELECT COUNT(*) FROM OutboundMessages WHERE TicketID=" + m_ticket +
                        " AND Body LIKE '%Hello Farid, \xD0\x92\xD0\xB0\xD1\x88%'"),
              "1");

    // A word typed wrong is still found, and a name of his own goes into his dictionary from
    // the findings.
    // The text is put in at once and sent at once: typed keys would start the check that
    // follows a pause, and findings already shown let a Send go.
    Reply("");
    ASSERT_FALSE(HasFatalFailure());
    b.EnterFrame("#BODYFRAME");
    ASSERT_TRUE(b.WaitFor("document.getElementById('answer')!==null"));
    b.Script("document.getElementById('answer').textContent='Quibbleware recieved your parcel.';");
    ASSERT_TRUE(EnterPane(b));
    EXPECT_FALSE(SendGoesOut());
    const std::string findings = "document.getElementById('spellList').innerText";
    ASSERT_TRUE(
        b.WaitFor(findings + ".indexOf('recieved')>=0&&" + findings + ".indexOf('Quibbleware')>=0"))
        << b.Script("return " + findings + ";");
    ExpectAccessible("composer with findings");
    b.Click("#spellList li:first-child button.spell-add");
    ASSERT_TRUE(b.WaitFor(findings + ".indexOf('Quibbleware')<0"))
        << b.Script("return document.getElementById('status').textContent;");
    EXPECT_EQ(QueryText("SELECT Word FROM CustomDictionary WHERE AgentID=(SELECT AgentID FROM "
                        "Agents WHERE LoginName='admin')"),
              "Quibbleware");
    // The misspelt word offers no adding of its own kind once mended: the suggestion puts it
    // right, and the Send goes.
    b.Click("#spellList li:first-child button.spell-fix");
    ASSERT_TRUE(b.WaitFor("document.getElementById('spellFindings').hidden"));
    ASSERT_TRUE(SendGoesOut()) << b.Script("return document.body.innerText;");
    EXPECT_EQ(QueryText("SELECT COUNT(*) FROM OutboundMessages WHERE TicketID=" + m_ticket +
                        " AND Body LIKE '%received your parcel%'"),
              "1");
}

TEST_F(PlainWordsInBrowser, NewAgentFindsTheStandardResponsesInTheComposer) {
    WebDriver& b = *m_driver;
    // The administrator makes the agent with what the form offers.
    LogInAsAdministrator();
    ASSERT_TRUE(MakeAgentThroughForm(b, "Farida", "farida", kAgentPassword));
    b.TopFrame();
    b.Click("#menuLogout");

    LogIn("farida", kAgentPassword);
    OpenTheParcelTicket();
    ASSERT_FALSE(HasFatalFailure());
    Reply("");
    ASSERT_FALSE(HasFatalFailure());
    const std::string all = "document.getElementById('srAll').innerText";
    EXPECT_NE(b.Script("return " + all + ";").find("Parcel delayed"), std::string::npos);
    EXPECT_NE(b.Script("return " + all + ";").find("Return label"), std::string::npos);
    EXPECT_EQ(b.Script("return document.getElementById('stdResponses').innerText;").find("None"),
              std::string::npos);
    // Nothing used or chosen yet: no empty lists of favourites or most used.
    EXPECT_EQ(b.Script("return String(document.getElementById('srMostUsed'));"), "null");
    EXPECT_EQ(b.Script("return String(document.getElementById('srFavorites'));"), "null");
    EXPECT_NE(b.Script("return document.getElementById('srBrowse').getAttribute('href');"), "");
    ExpectAccessible("composer of a new agent");

    // An empty search lists them all; a click puts one into the text.
    b.Click("#srSearchButton");
    ASSERT_TRUE(b.WaitFor("document.querySelectorAll('#srFound button.std-response').length===2"))
        << b.Script("return document.getElementById('srFound').innerText;");
    b.Click("#srFound button.std-response");
    ASSERT_TRUE(
        b.WaitFor("document.getElementById('BODYFRAME').contentDocument.body.innerText"
                  ".indexOf('we are on it')>=0"));
    // The inserted response is written text: leaving asks, and Discard lets it go.
    b.Click("#leaveButton");
    ASSERT_TRUE(b.WaitFor("document.getElementById('leaveDialog').open"));
    b.Click("#leaveDiscard");
    WaitInPane("document.getElementById('ticketPage')!==null", "back at the ticket");
    ASSERT_FALSE(HasFatalFailure());

    // The response he used is among his most used the next time.
    Reply("");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(b.WaitFor("document.getElementById('srMostUsed')!==null"));
    EXPECT_NE(b.Script("return document.getElementById('srMostUsed').innerText;").find("Parcel"),
              std::string::npos);
}

TEST_F(PlainWordsInBrowser, FormsNameTheirChoicesAndPagesSayWhatTheyAre) {
    WebDriver& b = *m_driver;
    LogInAsAdministrator();

    // Automatic responses and messages: every choice from a named list, kept when saved.
    for (const std::string& kind : {std::string("Responses"), std::string("Messages")}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(road_support::ClickMenu(b, "menuAuto" + kind));
        ASSERT_TRUE(EnterPane(b));
        b.Click("form a[href$='?ID=0']");
        WaitInPane("document.querySelector('select[name=SendFromTypeID]')!==null", "new rule");
        ASSERT_FALSE(HasFatalFailure());
        ExpectAccessible("new automatic rule");
        // Numbers are for amounts only.
        EXPECT_EQ(b.Script("return Array.prototype.map.call(document.querySelectorAll("
                           "'input[type=number]'),function(i){return i.name;}).sort().join();"),
                  "SendToPercent,WhenToSendVal");
        EXPECT_EQ(b.Script("return document.querySelector('select[name=WhenToSendTypeID]')"
                           ".selectedOptions[0].text;"),
                  "after the ticket was opened");
        b.Type("input[name=Description]", "Words " + kind);
        b.Script("var s=document.querySelector('select[name=SendFromTypeID]');s.value='2';");
        b.Type("input[name=ReplyToAddress]", "desk@example.net");
        b.Click("form.xml-form button[type=submit]");
        WaitInPane("document.body.innerText.indexOf('Words " + kind + "')>=0", "saved rule");
        ASSERT_FALSE(HasFatalFailure());
        b.Click("a[href*='?ID=']:not([href$='?ID=0'])");
        WaitInPane("document.querySelector('select[name=SendFromTypeID]')!==null", "saved rule");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(b.Script("return document.querySelector('select[name=SendFromTypeID]')"
                           ".selectedOptions[0].text;"),
                  "the reply-to address below");
    }

    // The signature form names its owner apart from his name, and says why two entries are
    // missing from its lists.
    // (Tools > Signatures: his own; the administration's entry lists everyone's.)
    b.TopFrame();
    b.Script(
        "var e=document.querySelector(\"#menu a[href*='rightpane=preferencesignatures']\");"
        "var g=e.closest('details');if(g&&!g.open)g.querySelector('summary').click();");
    b.Click("#menu a[href*='rightpane=preferencesignatures']");
    ASSERT_TRUE(EnterPane(b));
    b.Click("#newSignature");
    WaitInPane("document.getElementById('SignatureText')!==null", "signature form");
    ASSERT_FALSE(HasFatalFailure());
    const std::string form = b.Script("return document.querySelector('form').innerText;");
    EXPECT_NE(form.find("Agent: Administrator"), std::string::npos) << form;
    EXPECT_NE(form.find("Inbox and General are not offered"), std::string::npos) << form;
    ExpectAccessible("signature form");

    // A ticket's contacts lead back to the ticket; its merge dialog is called so.
    OpenTheParcelTicket();
    ASSERT_FALSE(HasFatalFailure());
    b.Click("article.message.inbound button.open");
    WaitInPane("document.getElementById('ticketContacts')!==null", "message view");
    ASSERT_FALSE(HasFatalFailure());
    b.Click("#ticketContacts");
    WaitInPane("document.getElementById('backToTicket')!==null", "contacts of the ticket");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(b.Script("return document.getElementById('contacts').innerText;").find("Farid"),
              std::string::npos);
    b.Click("#backToTicket");
    WaitInPane(
        "document.getElementById('ticketPage')!==null&&document.getElementById("
        "'ticketPage').dataset.ticket==='" +
            m_ticket + "'",
        "back at the ticket");
    ASSERT_FALSE(HasFatalFailure());
    b.Click("#mergeTicket");
    WaitInPane("document.getElementById('destTicket')!==null", "merge dialog");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(b.Script("return document.getElementById('pageTitle').textContent;"),
              "Merge Tickets");
}

}  // namespace
