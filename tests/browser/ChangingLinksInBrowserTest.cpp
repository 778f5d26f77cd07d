// Pages whose GET changes something answer only requests that carry the session's token: the
// system's own links and scripts still work by clicks in headless Chromium. The administrator
// opens an alert from his alert list (which marks it read), and marks a ticket read and unread
// with the ticket list's buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "RoadSupport.h"

namespace {

using namespace browser_support;
using namespace road_support;
constexpr const char* kPassword = "Changing-Links-3";

class ChangingLinksInBrowser : public InstalledSystemInBrowser {
protected:
    ChangingLinksInBrowser() : InstalledSystemInBrowser("changinglinks", kPassword) {
        m_demoTickets = 6;
    }
    void Prepare() override {
        Exec(
            "INSERT INTO AlertMsgs (AlertEventID,TicketID,AgentID,Viewed,Subject,Body) VALUES "
            "(14,1,1,0,'Ticket 1 has been assigned to you by Agent Dana','A Ticket has been "
            "assigned to you.')");
    }
    std::string View(int type, int box = 0) {
        return QueryText(
            "SELECT MIN(TicketBoxViewID) FROM TicketBoxViews WHERE AgentID=1 AND "
            "TicketBoxViewTypeID=" +
            std::to_string(type) + " AND TicketBoxID=" + std::to_string(box));
    }
    void OpenView(const std::string& view) {
        ASSERT_TRUE(EnterLeftPane(*m_driver));
        m_driver->ClickWhenReady("#view" + view);
        m_driver->TopFrame();
    }
    int ReadMarks(const std::string& ticket) {
        return QueryInt(
            "SELECT COUNT(*) FROM InboundMessageRead WHERE AgentID=1 AND InboundMessageID IN "
            "(SELECT InboundMessageID FROM InboundMessages WHERE TicketID=" +
            ticket + ")");
    }
};

TEST_F(ChangingLinksInBrowser, AlertsOpenAndTicketsMarkReadAndUnreadByClicks) {
    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    const int alert = QueryInt("SELECT MAX(AlertMsgID) FROM AlertMsgs");

    // The alert list, then the alert: opening it marks it read.
    ASSERT_NO_FATAL_FAILURE(OpenView(View(8)));
    ASSERT_TRUE(b.WaitFor(InPane("p.querySelector('a[href^=\"viewalert.orv\"]')!==null")))
        << PaneText(*m_driver);
    ASSERT_TRUE(EnterPane(b));
    b.Click("a[href^='viewalert.orv']");
    b.TopFrame();
    ASSERT_TRUE(b.WaitFor(InPane("p.body.innerText.indexOf('A Ticket has been assigned')>=0")))
        << PaneText(*m_driver);
    EXPECT_EQ(PaneText(*m_driver).find("Request refused"), std::string::npos);
    EXPECT_EQ(QueryInt("SELECT Viewed FROM AlertMsgs WHERE AlertMsgID=" + std::to_string(alert)),
              1);

    // An open ticket nobody owns, ticked in its box's list and marked read, then unread, with
    // the list's buttons.
    const std::string ticket = std::to_string(
        QueryInt("SELECT MIN(TicketID) FROM Tickets WHERE TicketStateID>1 AND OwnerID=0 AND "
                 "IsDeleted=0 AND TicketID IN (SELECT TicketID FROM InboundMessages)"));
    ASSERT_NO_FATAL_FAILURE(
        OpenView(View(6, QueryInt("SELECT TicketBoxID FROM Tickets WHERE TicketID=" + ticket))));
    const std::string row = "#ticketRows tr[data-id=\"" + ticket + "\"] input.select-row";
    ASSERT_TRUE(b.WaitFor(InPane("p.querySelector('" + row + "')!==null"))) << PaneText(*m_driver);
    ASSERT_EQ(ReadMarks(ticket), 0);
    for (const auto& [button, marked] :
         {std::pair{"#actionMarkRead", true}, std::pair{"#actionMarkUnread", false}}) {
        ASSERT_TRUE(EnterPane(b));
        b.Click(row);
        b.Click(button);
        b.TopFrame();
        for (int i = 0; i < 100 && (ReadMarks(ticket) > 0) != marked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(ReadMarks(ticket) > 0, marked) << button << "\n" << PaneText(*m_driver);
        ASSERT_TRUE(b.WaitFor(InPane("p.querySelector('" + row + "')!==null")));
        EXPECT_EQ(PaneText(*m_driver).find("Request refused"), std::string::npos);
    }
}

}  // namespace
