// Another site's pages against a logged-in browser, in headless Chromium. A small HTTP server in
// the test serves the attacking pages twice: from a same-site origin (127.0.0.1 on another port,
// whose requests carry the session cookie even as images, frames and script posts) and from a
// cross-site one (localhost, whose top-level links carry it). Nothing they try may change
// anything, log the browser in, or show the system inside their frame.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "BrowserSupport.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Cross-Site-3";

// Answers GET /<name> with the page stored under that name.
class AttackerSite {
public:
    std::string SameSite() const { return "http://127.0.0.1:" + std::to_string(Port()) + "/"; }
    std::string CrossSite() const { return "http://localhost:" + std::to_string(Port()) + "/"; }
    void Put(const std::string& name, const std::string& html) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pages[name] = html;
    }

private:
    int Port() const { return m_server.Port(); }
    std::string Answer(const std::string& request) {
        const size_t start = request.find(" /") + 2;
        const std::string name = request.substr(start, request.find_first_of(" ?", start) - start);
        std::string body;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_pages.count(name)) body = m_pages[name];
        }
        return std::string(body.empty() ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
               "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_pages;
    LoopbackServer m_server{[this](const std::string& request) { return Answer(request); }};
};

class CrossSiteInBrowser : public InstalledSystemInBrowser {
protected:
    CrossSiteInBrowser() : InstalledSystemInBrowser("crosssite", kPassword) { m_demoTickets = 1; }

    void Prepare() override {
        Exec("INSERT INTO AlertMsgs (AgentID,Subject) VALUES (1,'keep')");
        Exec("INSERT INTO ContactNotes (AgentID,ContactID,Note) VALUES (1,0,'keep')");
        const int ticket = QueryInt("SELECT MIN(TicketID) FROM Tickets");
        ASSERT_GT(ticket, 0);
        Exec("INSERT INTO TicketNotes (TicketID,AgentID,Note) VALUES (" + std::to_string(ticket) +
             ",1,'keep')");
        m_contactNote = std::to_string(QueryInt("SELECT MAX(ContactNoteID) FROM ContactNotes"));
        m_ticketNote = std::to_string(QueryInt("SELECT MAX(TicketNoteID) FROM TicketNotes"));
    }

    // Links that delete a contact note, every alert and a ticket note.
    std::vector<std::string> Links() const {
        return {m_site + "contactnotes.orv?CONTACTID=0&action=delete&selectId=" + m_contactNote,
                m_site + "client.orv?Action=alerts_delete_all",
                m_site + "newmessage.orv?ReleaseTicketLock=0&Note=" + m_ticketNote};
    }

    void ExpectNothingChanged(const std::string& after) {
        EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM AlertMsgs"), 1) << after;
        EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ContactNotes"), 1) << after;
        EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TicketNotes WHERE TicketNoteID=" + m_ticketNote),
                  1)
            << after;
    }

    std::string m_contactNote, m_ticketNote;
};

TEST_F(CrossSiteInBrowser, AnotherSitesPagesChangeNothing) {
    AttackerSite attacker;
    WebDriver& b = *m_driver;
    const std::string admin = std::string("username=admin&password=") + kPassword;

    // A link with credentials logs a browser without a session in as nobody.
    attacker.Put("login",
                 "<script>location.href = '" + m_site + "formdump.orv?" + admin + "';</script>");
    b.Go(attacker.CrossSite() + "login");
    ASSERT_TRUE(
        b.WaitFor("location.href.indexOf('formdump.orv') > 0 && "
                  "document.readyState === 'complete'"));
    EXPECT_EQ(b.Script("return String(document.getElementById('loginForm') !== null);"), "true");
    b.Go(m_site + "tidewell.orv");
    ASSERT_TRUE(b.WaitFor("document.readyState === 'complete'"));
    EXPECT_EQ(b.Script("return String(document.getElementById('mainFrame'));"), "null");

    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());

    // Cross-site: top-level links, one after the other; each answers the refusal page.
    for (const std::string& link : Links()) {
        attacker.Put("link", "<script>location.href = '" + link + "';</script>");
        b.Go(attacker.CrossSite() + "link");
        ASSERT_TRUE(b.WaitFor("location.href.indexOf('" + m_site +
                              "') === 0 && "
                              "document.readyState === 'complete'"))
            << link;
        EXPECT_NE(b.Script("return document.body.innerText;").find("Request refused"),
                  std::string::npos)
            << link;
        ExpectNothingChanged(link);
    }

    // Same-site: images, a form posted into a frame, an XML form sent as text, and a frame of
    // the system itself; the page says when all have answered.
    std::string page =
        "<!DOCTYPE html><title>waiting</title><iframe name=sink></iframe>"
        "<script>var left = 0;\nfunction done() { if (--left === 0) "
        "document.title = 'done'; }\n";
    for (const std::string& link : Links())
        page +=
            "left++; var i = new Image(); i.onload = i.onerror = done; i.src = '" + link + "';\n";
    page += "left++; fetch('" + m_site +
            "client.orv?Action=alerts_delete_all&POSTXML=1', {method: 'POST', mode: 'no-cors', "
            "credentials: 'include', headers: {'Content-Type': 'text/plain'}, body: "
            "'<root><Form><Action>alerts_delete_all</Action></Form></root>'}).then(done, done);\n"
            "</script><form id=f method=post target=sink action='" +
            m_site +
            "client.orv?Action=alerts_delete_all'><input name=a value=1></form>"
            "<iframe id=app src='" +
            m_site +
            "tidewell.orv'></iframe><script>left++; document.getElementById('f').submit(); "
            "document.querySelector('iframe[name=sink]').onload = done;</script>";
    attacker.Put("page", page);
    b.ConsoleErrors();
    b.Go(attacker.SameSite() + "page");
    ASSERT_TRUE(b.WaitFor("document.title === 'done'", 30)) << b.Script("return document.title;");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the frame of the system
    ExpectNothingChanged("the same-site page");
    bool framingRefused = false;
    for (const std::string& line : b.ConsoleErrors())
        framingRefused = framingRefused || line.find("frame-ancestors") != std::string::npos;
    EXPECT_TRUE(framingRefused);

    // The browser's own session lives on.
    b.Go(m_site + "tidewell.orv");
    EXPECT_TRUE(b.WaitFor("document.getElementById('mainFrame') !== null"));
}

// The system's own links that change something (a standard response's favourite mark) carry the
// token when clicked, as its forms and scripts do.
TEST_F(CrossSiteInBrowser, TheSystemsOwnChangingLinksWork) {
    Exec("INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES (5,'Printers')");
    Exec(
        "INSERT INTO StandardResponses (StandardResponseID,Subject,StdResponseCatID,"
        "StandardResponse,IsApproved,AgentID,IsDeleted,Note,UseKeywords) VALUES "
        "(40,'Paper jam steps',5,'Open the tray.',1,1,0,'',0)");
    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    const std::string favourites = "SELECT COUNT(*) FROM StdResponseFavorites WHERE AgentID=1";
    b.Go(m_site + "stdresponse.orv?ID=40&CATEGORYID=5");
    ASSERT_TRUE(b.WaitFor("document.querySelector('a[href*=addfavorite]') !== null"));
    b.Click("a[href*=addfavorite]");
    ASSERT_TRUE(b.WaitFor("document.querySelector('a[href*=removefavorite]') !== null"))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(QueryInt(favourites), 1);
    b.Click("a[href*=removefavorite]");
    ASSERT_TRUE(b.WaitFor("document.querySelector('a[href*=addfavorite]') !== null"));
    EXPECT_EQ(QueryInt(favourites), 0);

    // A form that changes something by GET: the administrator ends his own session.
    b.Go(m_site + "sessioninfo.orv");
    ASSERT_TRUE(b.WaitFor("document.querySelector('form[data-changes] button') !== null"));
    b.Click("form[data-changes] button");
    b.AcceptAlert();
    ASSERT_TRUE(
        b.WaitFor("document.readyState === 'complete' && "
                  "document.body.innerText.indexOf('Request refused') < 0"));
    b.Go(m_site + "tidewell.orv");
    EXPECT_TRUE(b.WaitFor("document.getElementById('loginForm') !== null"))
        << b.Script("return document.body.innerText;");
}

}  // namespace
