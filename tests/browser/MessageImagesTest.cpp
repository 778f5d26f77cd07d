// Remote images of an inbound mail in headless Chromium: the message view and the reply's composer
// load nothing from the sender's server until the agent clicks "Show images". The "sender's
// server" is a small HTTP server in the test that counts the requests it answers.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "BrowserSupport.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Images-Test-5";

// Answers every request with a one-pixel GIF and counts them.
class PixelServer {
public:
    int Port() const { return m_server.Port(); }
    int Hits() const { return m_hits; }

private:
    static std::string Pixel() {
        static const unsigned char kGif[] = {
            'G', 'I',  'F',  '8',  '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0, 0,
            0,   0xFF, 0xFF, 0xFF, 0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0, 0,
            0,   0,    1,    0,    1,    0,    0, 2, 2, 0x44, 1,    0, 0x3B};
        return "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
               std::to_string(sizeof kGif) + "\r\nConnection: close\r\n\r\n" +
               std::string(reinterpret_cast<const char*>(kGif), sizeof kGif);
    }

    std::atomic<int> m_hits{0};
    LoopbackServer m_server{[this](const std::string&) {
        ++m_hits;
        return Pixel();
    }};
};

class MessageImagesInBrowser : public InstalledSystemInBrowser {
protected:
    MessageImagesInBrowser() : InstalledSystemInBrowser("images", kPassword) { m_demoTickets = 3; }
    // A reply goes out without a spelling round first.
    void Prepare() override { Exec("UPDATE Agents SET ForceSpellCheck=0 WHERE AgentID=1"); }

    // The first inbound mail as HTML holding a one-pixel image from the sender's server; its
    // address.
    std::string PlantPixel(const PixelServer& sender, int message) {
        const std::string pixel = "http://127.0.0.1:" + std::to_string(sender.Port()) + "/open.gif";
        Exec(
            "UPDATE InboundMessages SET MediaType='text', MediaSubType='html', Body='<p>Hello</p>"
            "<img src=\"" +
            pixel + "\" width=\"1\" height=\"1\"><p>Regards</p>' WHERE InboundMessageID=" +
            std::to_string(message));
        return pixel;
    }
};

TEST_F(MessageImagesInBrowser, RemoteImagesWaitForShowImages) {
    PixelServer sender;
    const int message = QueryInt("SELECT MIN(InboundMessageID) FROM InboundMessages");
    ASSERT_GT(message, 0);
    const std::string pixel = PlantPixel(sender, message);

    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());

    b.Go(m_site + "viewmsg.orv?MSG=" + std::to_string(message) + "&TYPE=inbound");
    ASSERT_TRUE(b.WaitFor("document.getElementById('remoteImagesNotice') !== null"))
        << b.Script("return document.body.innerText;");
    constexpr const char* kFrameSource =
        "return document.querySelector('iframe.message-body').getAttribute('srcdoc');";
    EXPECT_NE(b.Script(kFrameSource).find("Regards"), std::string::npos);
    EXPECT_EQ(b.Script(kFrameSource).find("open.gif"), std::string::npos);
    EXPECT_NE(b.Script("return document.body.innerText;").find("Remote images are hidden"),
              std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(sender.Hits(), 0);

    b.Click("#remoteImagesNotice button");
    ASSERT_TRUE(
        b.WaitFor("document.getElementById('remoteImagesNotice') === null && "
                  "document.querySelector('iframe.message-body') !== null"));
    EXPECT_NE(b.Script(kFrameSource).find("open.gif"), std::string::npos);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sender.Hits() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(sender.Hits(), 1);
}

// Replying quotes the mail with its remote images held: opening the composer loads nothing from
// the sender's server, the message sent keeps the images, and they load in the composer only
// when the agent asks.
TEST_F(MessageImagesInBrowser, ReplyHoldsRemoteImagesUntilAsked) {
    PixelServer sender;
    const int message = QueryInt("SELECT MIN(InboundMessageID) FROM InboundMessages");
    const int ticket = QueryInt("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=" +
                                std::to_string(message));
    ASSERT_GT(ticket, 0);
    const std::string pixel = PlantPixel(sender, message);

    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    const std::string ticketPage =
        m_site + "tickethistory.orv?ShowTicketDetails=1&ShowBodies=1&ID=" + std::to_string(ticket);
    const std::string reply =
        "article.message.inbound[data-id='" + std::to_string(message) + "'] button.reply";
    constexpr const char* kQuoted =
        "return document.getElementById('BODYFRAME').contentDocument.body.innerHTML;";
    for (const bool show : {false, true}) {
        b.Go(ticketPage);
        ASSERT_TRUE(b.WaitFor("document.querySelector(\"" + reply + "\") !== null"))
            << b.Script("return document.body.innerText;");
        b.Click(reply);
        ASSERT_TRUE(b.WaitFor(
            "document.getElementById('remoteImagesNotice') !== null && "
            "document.getElementById('BODYFRAME').contentDocument.readyState === 'complete'"))
            << b.Script("return document.body.innerText;");
        EXPECT_NE(b.Script(kQuoted).find("Regards"), std::string::npos);
        EXPECT_NE(b.Script(kQuoted).find("data-held-src"), std::string::npos) << b.Script(kQuoted);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(sender.Hits(), 0);
        if (show) break;

        // Sent without showing them: the message keeps the image, still unloaded here.
        b.Click("#sendButton");
        ASSERT_TRUE(b.WaitFor("document.getElementById('composer') === null"))
            << b.Script("return document.body.innerText;");
        const std::string sent = QueryText(
            "SELECT Body FROM OutboundMessages WHERE OutboundMessageID=(SELECT "
            "MAX(OutboundMessageID) FROM OutboundMessages WHERE TicketID=" +
            std::to_string(ticket) + ")");
        EXPECT_NE(sent.find("src=\"" + pixel + "\""), std::string::npos) << sent;
        EXPECT_EQ(sent.find("data-held-src"), std::string::npos) << sent;
        EXPECT_EQ(sender.Hits(), 0);
    }

    b.Click("#showImagesButton");
    ASSERT_TRUE(b.WaitFor("document.getElementById('remoteImagesNotice') === null"));
    EXPECT_EQ(b.Script(kQuoted).find("data-held-src"), std::string::npos);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sender.Hits() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(sender.Hits(), 1);
}

}  // namespace
