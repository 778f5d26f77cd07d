// A help desk too busy to take a request, in headless Chromium: the one worker is held and its
// queue filled by uploads that stop half-way (as long as the test likes, not for a time), and the
// host lets a request wait for no worker at all, so that a request waits its longest at once.
// A click on My Tickets then shows, in the frame, the page in the help desk's look that says it
// is busy and to try again; a script's save is refused with those words; once the uploads are gone,
// "Try again" shows the page.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "BrowserSupport.h"
#include "RoadSupport.h"

namespace {

using namespace browser_support;
using namespace road_support;
constexpr const char* kPassword = "Busy-Desk-4";

class BusyInBrowser : public InstalledSystemInBrowser {
protected:
    BusyInBrowser() : InstalledSystemInBrowser("busy", kPassword) {
        // The held uploads are never cut off by the host's own time-out while the test runs.
        m_hostOptions = {"--worker-wait", "0", "--timeout", "300"};
    }

    void Prepare() override {
        Exec("UPDATE ServerParameters SET DataValue='1' WHERE ServerParameterID=29");
    }

    void TearDown() override {
        Release();
        InstalledSystemInBrowser::TearDown();
    }

    int Connect() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port =
            htons(static_cast<uint16_t>(std::stoi(m_site.substr(m_site.rfind(':') + 1))));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval wait{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // A form whose body stops after more than the host reads ahead: a worker that takes it waits
    // for the rest, and the requests behind it wait in the queue.
    void HoldOne() {
        const int fd = Connect();
        ASSERT_GE(fd, 0);
        const std::string body(64 * 1024, 'a');
        const std::string request =
            "POST /formdump.orv HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
            "application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size() * 4) + "\r\n\r\n" + body;
        ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
        m_held.push_back(fd);
    }

    // The status of a plain request for a page.
    int Probe() {
        const int fd = Connect();
        if (fd < 0) return 0;
        const std::string request = "GET /login.orv HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char head[32] = {};
        const ssize_t got = ::recv(fd, head, sizeof head - 1, 0);
        ::close(fd);
        return got > 12 ? std::atoi(head + 9) : 0;
    }

    // The worker and every place in the queue taken; true once a request finds no room.
    bool Hold() {
        for (int i = 0; i < 33; ++i) HoldOne();
        for (int look = 0; look < 100; ++look) {
            if (Probe() == 503) return true;
            // A probe that came before all the uploads were queued was answered: room for one
            // more upload.
            HoldOne();
        }
        return false;
    }

    void Release() {
        for (int fd : m_held) ::close(fd);
        m_held.clear();
    }

    std::vector<int> m_held;
};

TEST_F(BusyInBrowser, ARequestThatFindsNoWorkerIsToldTheHelpDeskIsBusy) {
    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    const std::string myTickets =
        "#view" + QueryText(
                      "SELECT TicketBoxViewID FROM TicketBoxViews WHERE "
                      "TicketBoxViewTypeID=1 AND AgentID=1 AND AgentBoxID=1");
    const auto openMyTickets = [&] {
        ASSERT_TRUE(EnterLeftPane(b));
        b.ClickWhenReady(myTickets);
        b.TopFrame();
    };
    ASSERT_NO_FATAL_FAILURE(openMyTickets());
    ASSERT_TRUE(b.WaitFor(InPane("p.defaultView.orv!==undefined"))) << PaneText(b);
    ASSERT_TRUE(EnterPane(b));
    ASSERT_TRUE(Hold());

    // A script's save is refused with the words, in the shape every refusal has.
    EXPECT_EQ(b.Script("var x=new XMLHttpRequest();x.open('POST','formdump.orv?POSTXML=1',false);"
                       "x.setRequestHeader('Content-Type','text/xml; charset=utf-8');"
                       "x.send('<root><Form/></root>');return x.status+'|'+"
                       "x.getResponseHeader('Retry-After')+'|'+orv.answerError(x.status,"
                       "x.responseXML);"),
              "503|5|The help desk is busy with other requests and could not take this one in "
              "time, so nothing was done. Please try again in a moment.");

    // A click on My Tickets: the frame shows the busy page, in the help desk's look.
    ASSERT_NO_FATAL_FAILURE(openMyTickets());
    const std::string busy =
        "document.getElementById('mainFrame').contentDocument.getElementById('busyPage')";
    ASSERT_TRUE(b.WaitFor(busy + "!==null")) << PaneText(b);
    ASSERT_TRUE(b.EnterFrame("#mainFrame"));
    EXPECT_EQ(b.Script("return document.getElementById('pageTitle').textContent;"),
              "The help desk is busy");
    EXPECT_NE(b.Script("return document.querySelector('.error-message').textContent;")
                  .find("try again in a moment"),
              std::string::npos);
    EXPECT_EQ(b.Script("return getComputedStyle(document.querySelector('.page-header'))"
                       ".borderTopWidth;"),
              "3px");
    EXPECT_EQ(AxeFindings(b), "");

    // Once the help desk has room again, "Try again" shows the page.
    Release();
    for (int look = 0; look < 100 && Probe() == 503; ++look)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NE(Probe(), 503);
    b.Click("a[href='']");
    b.TopFrame();
    EXPECT_TRUE(b.WaitFor(InPane("p.getElementById('ticketRows')!==null||"
                                 "p.getElementById('noTickets')!==null"),
                          30))
        << PaneText(b);
}

}  // namespace
