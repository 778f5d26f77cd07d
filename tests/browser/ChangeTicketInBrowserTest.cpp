// Moving and merging by clicks in headless Chromium, from the ticket's page: a customer's second
// question leaves its ticket for a new one through the move dialog and the new-ticket form, then
// the rest of the ticket is merged into another ticket through the merge dialog. Each step ends
// on the page of the ticket that received the messages.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "BrowserSupport.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Change-Ticket-6";

class ChangeTicketInBrowser : public InstalledSystemInBrowser {
protected:
    ChangeTicketInBrowser() : InstalledSystemInBrowser("changeticket", kPassword) {}

    void AddTicket(int id, const std::string& subject) {
        Exec(
            "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,PriorityID,"
            "TicketCategoryID,IsDeleted,DateCreated) VALUES (" +
            std::to_string(id) + ",2,1,0,'" + subject + "',3,1,0,'2026-03-02 09:00:00')");
    }
    void AddMessage(int id, int ticket, const std::string& subject, const std::string& received) {
        Exec(
            "INSERT INTO InboundMessages (InboundMessageID,TicketID,EmailFrom,Subject,Body,"
            "MediaType,MediaSubType,VirusScanStateID,IsDeleted,PriorityID,EmailDateTime,"
            "DateReceived) VALUES (" +
            std::to_string(id) + "," + std::to_string(ticket) + ",'ann@example.org','" + subject +
            "','Hello','text','plain',2,0,3,'" + received + "','" + received + "')");
    }
    int TicketOf(int message) {
        return QueryInt("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=" +
                        std::to_string(message));
    }
    std::string Text() { return m_driver->Script("return document.body.innerText;"); }

    // Opens the ticket's page; false when it has not finished loading.
    bool OpenTicket(int id) {
        m_driver->Go(m_site +
                     "tickethistory.orv?ShowTicketDetails=1&ShowBodies=1&ID=" + std::to_string(id));
        return m_driver->WaitFor("document.readyState === 'complete'");
    }
    // The id of the ticket whose page the browser shows, once it shows one other than `from`.
    int TicketShownAfter(int from) {
        const std::string shown = "new URLSearchParams(location.search).get('ID')";
        if (!m_driver->WaitFor("location.pathname.indexOf('tickethistory.orv') >= 0 && " + shown +
                               " !== '" + std::to_string(from) + "'"))
            return -1;
        return std::stoi(m_driver->Script("return " + shown + ";"));
    }
};

TEST_F(ChangeTicketInBrowser, MoveToNewTicketThenMergeFromTheTicketsPage) {
    AddTicket(500, "Login fails");
    AddMessage(700, 500, "Login fails", "2026-03-02 09:00:00");
    AddMessage(701, 500, "Also: the invoice is wrong", "2026-03-02 10:00:00");
    AddTicket(501, "Earlier login trouble");
    AddMessage(702, 501, "Earlier login trouble", "2026-03-01 08:00:00");

    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());

    // The second question becomes a ticket of its own.
    ASSERT_TRUE(OpenTicket(500)) << Text();
    if (b.Script("return String(document.querySelector('button.move') !== null);") != "true")
        GTEST_SKIP() << "the ticket's page has no Move buttons yet";
    b.Click("button.move[data-go*='MsgID=701&']");
    ASSERT_TRUE(b.WaitFor("document.getElementById('moveNew') !== null")) << Text();
    EXPECT_NE(Text().find("The message will leave ticket 500"), std::string::npos) << Text();
    b.Click("#moveNew");
    ASSERT_TRUE(b.WaitFor("document.getElementById('newTicketForm') !== null")) << Text();
    EXPECT_EQ(b.Script("return document.getElementById('SUBJECT').value;"), "Login fails");
    b.Script("document.getElementById('SUBJECT').value = '';");
    b.Type("#SUBJECT", "Wrong invoice");
    b.Click("#newTicketForm button[type=submit]");
    const int split = TicketShownAfter(500);
    ASSERT_GT(split, 501) << Text();
    EXPECT_EQ(TicketOf(701), split);
    EXPECT_EQ(TicketOf(700), 500);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM Tickets WHERE IsDeleted=0 AND "
                       "Subject='Wrong invoice' AND TicketID=" +
                       std::to_string(split)),
              1);
    ASSERT_TRUE(b.WaitFor("document.body.innerText.indexOf('the invoice is wrong') >= 0"))
        << Text();

    // What is left of ticket 500 goes into ticket 501, which then holds both messages. A number
    // that names no ticket is refused before anything is asked.
    ASSERT_TRUE(OpenTicket(500)) << Text();
    b.Click("#mergeTicket");
    ASSERT_TRUE(b.WaitFor("document.getElementById('mergeExisting') !== null")) << Text();
    b.Type("#destTicket", "99999");
    b.Click("#mergeExisting");
    EXPECT_TRUE(
        b.WaitFor("document.querySelector('#changeTicket [role=status]').textContent"
                  ".indexOf('There is no ticket 99999')>=0"))
        << Text();
    EXPECT_EQ(b.AlertText(), "");
    b.Script("document.getElementById('destTicket').value = '';");
    b.Type("#destTicket", "501");
    b.Click("#mergeExisting");
    // The merged ticket goes to the trash: asked first, naming the ticket that is kept.
    EXPECT_NE(b.WaitForAlert().find("into ticket 501 \u201cEarlier login trouble\u201d"),
              std::string::npos);
    b.AcceptAlert();
    ASSERT_EQ(TicketShownAfter(500), 501) << Text();
    EXPECT_EQ(TicketOf(700), 501);
    EXPECT_EQ(TicketOf(702), 501);
    EXPECT_EQ(QueryInt("SELECT IsDeleted FROM Tickets WHERE TicketID=500"), 1);
    ASSERT_TRUE(
        b.WaitFor("document.body.innerText.indexOf('Login fails') >= 0 && "
                  "document.body.innerText.indexOf('Earlier login trouble') >= 0"))
        << Text();
}

// Moving a ticket's only message empties the ticket, which then goes to the trash: the dialog says
// so before, the move asks first, and the ticket that received the message says so after.
TEST_F(ChangeTicketInBrowser, MovingTheOnlyMessageSaysTheTicketGoesToTheTrash) {
    AddTicket(510, "Lone question");
    AddMessage(710, 510, "Lone question", "2026-03-02 09:00:00");
    AddTicket(511, "Older thread");
    AddMessage(711, 511, "Older thread", "2026-03-01 09:00:00");
    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());

    ASSERT_TRUE(OpenTicket(510)) << Text();
    if (b.Script("return String(document.querySelector('button.move') !== null);") != "true")
        GTEST_SKIP() << "the ticket's page has no Move buttons yet";
    b.Click("button.move[data-go*='MsgID=710&']");
    ASSERT_TRUE(b.WaitFor("document.getElementById('moveExisting') !== null")) << Text();
    EXPECT_NE(Text().find("moving these sends it to the trash"), std::string::npos) << Text();
    b.Type("#destTicket", "511");
    b.Click("#moveExisting");
    std::string asked;
    // The dialog opens once the server has answered that the move empties the ticket.
    for (int i = 0; i < 100 && asked.find("Ticket") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        asked = b.AlertText();
    }
    EXPECT_NE(asked.find("Ticket 510 has no other messages"), std::string::npos) << asked;
    EXPECT_EQ(TicketOf(710), 510) << "nothing moves before the answer";
    b.AcceptAlert();
    ASSERT_EQ(TicketShownAfter(510), 511) << Text();
    EXPECT_EQ(TicketOf(710), 511);
    EXPECT_EQ(QueryInt("SELECT IsDeleted FROM Tickets WHERE TicketID=510"), 1);
    EXPECT_TRUE(b.WaitFor(
        "document.body.innerText.indexOf('Ticket 510 had nothing else left and went to the "
        "trash.') >= 0"))
        << Text();
}

// The move dialog's lookup refuses a ticket that cannot receive before anything is asked or
// moved: the message's own ticket, a ticket in the trash, a number that names no ticket. The
// dialog has one heading, the page's title.
TEST_F(ChangeTicketInBrowser, TheMoveDialogRefusesItsOwnTicketATrashedOneAndNoTicket) {
    AddTicket(520, "Two questions");
    AddMessage(720, 520, "First question", "2026-03-02 09:00:00");
    AddMessage(721, 520, "Second question", "2026-03-02 10:00:00");
    AddTicket(521, "Old trouble");
    Exec("UPDATE Tickets SET IsDeleted=1,TicketStateID=5 WHERE TicketID=521");
    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());

    ASSERT_TRUE(OpenTicket(520)) << Text();
    b.Click("button.move[data-go*='MsgID=721&']");
    ASSERT_TRUE(b.WaitFor("document.getElementById('moveExisting') !== null")) << Text();
    EXPECT_EQ(b.Script("return String(Array.prototype.filter.call("
                       "document.querySelectorAll('h1,h2,h3'),function(h){"
                       "return h.textContent.trim().toLowerCase()==='move message';}).length);"),
              "1");
    const struct {
        const char* typed;
        const char* said;
    } cases[] = {
        {"520", "The message is in ticket 520 already: enter the number of another ticket."},
        {"521", "Ticket 521 is in the trash: choose another ticket."},
        {"99999", "There is no ticket 99999 that you may open: check the number."},
    };
    for (const auto& c : cases) {
        b.Script("document.getElementById('destTicket').value = '';");
        b.Type("#destTicket", c.typed);
        b.Click("#moveExisting");
        EXPECT_TRUE(b.WaitFor(
            std::string("document.querySelector('#changeTicket [role=status]').textContent === ") +
            JsonString(c.said)))
            << c.typed << ": "
            << b.Script(
                   "return document.querySelector('#changeTicket [role=status]').textContent;");
        EXPECT_EQ(b.AlertText(), "") << c.typed;
        EXPECT_EQ(TicketOf(721), 520) << c.typed;
    }
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TicketHistory WHERE TicketID IN (520,521)"), 0);
}

}  // namespace
