// Stored files in headless Chromium: an attachment mailed in or uploaded as a script, named by a
// script element on one of the system's own pages (what an injected element would do), does not
// run, and opened on its own it is neither a page nor a script of this origin; an image attachment
// still shows where a message names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BrowserSupport.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Downloads-Test-2";

class DownloadsInBrowser : public InstalledSystemInBrowser {
protected:
    DownloadsInBrowser() : InstalledSystemInBrowser("downloads", kPassword) {}

    // Ticket 500 with message 700, which carries x.js (71) and dot.png (72), and a reply (800).
    void Prepare() override {
        Exec(
            "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,PriorityID,"
            "TicketCategoryID,IsDeleted) VALUES (500,2,1,0,'Script',3,1,0)");
        Exec(
            "INSERT INTO InboundMessages (InboundMessageID,TicketID,EmailFrom,Subject,Body,"
            "MediaType,MediaSubType,VirusScanStateID,IsDeleted,PriorityID) VALUES "
            "(700,500,'eve@example.org','Script','Hello','text','plain',2,0,3)");
        const fs::path inbound = m_run / "attachments" / "inbound";
        fs::create_directories(inbound);
        std::ofstream(inbound / "x.js") << "window.storedScriptRan = true;";
        // The smallest PNG: one transparent pixel.
        static const unsigned char kPng[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
            0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
            0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        std::ofstream(inbound / "dot.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(kPng), sizeof kPng);
        Exec(
            "INSERT INTO Attachments (AttachmentID,AttachmentLocation,MediaType,MediaSubType,"
            "FileName,FileSize,ContentDisposition,VirusScanStateID,IsInbound) VALUES "
            "(71,'x.js','text','javascript','x.js',31,'attachment',2,1),"
            "(72,'dot.png','image','png','dot.png',67,'attachment',2,1)");
        Exec(
            "INSERT INTO InboundMessageAttachments (InboundMessageID,AttachmentID) VALUES "
            "(700,71),(700,72)");
        Exec(
            "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,IsDeleted,AgentID) VALUES "
            "(800,500,0,1)");
    }
};

TEST_F(DownloadsInBrowser, AStoredScriptNeverRunsAsScriptOrPage) {
    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());

    // The same script uploaded through the attachment frame of a reply, under the type the
    // browser gives it.
    const fs::path script = m_run / "x.js";
    std::ofstream(script) << "window.storedScriptRan = true;";
    b.Go(m_site + "attachments.orv?message=800");
    ASSERT_TRUE(b.WaitFor("document.getElementById('uploadFile') !== null"))
        << b.Script("return document.body.innerText;");
    b.Type("#uploadFile", script.string());
    b.Click("#attachButton");
    ASSERT_TRUE(b.WaitFor("document.body.innerText.indexOf('x.js') >= 0"))
        << b.Script("return document.body.innerText;");
    const int uploaded =
        QueryInt("SELECT AttachmentID FROM OutboundMessageAttachments WHERE OutboundMessageID=800");
    ASSERT_GT(uploaded, 72);

    b.Go(m_site + "tickethistory.orv?ShowTicketDetails=1&ShowBodies=1&ID=500");
    ASSERT_TRUE(b.WaitFor("document.readyState === 'complete'"));
    // The page's own policy lets scripts of this origin run: the file's type must stop it.
    for (const int id : {71, uploaded}) {
        SCOPED_TRACE(id);
        b.Script(
            "window.scriptAnswer = '';"
            "var s = document.createElement('script'); s.src = 'download.orv?ID=" +
            std::to_string(id) +
            "';"
            "s.onload = function () { window.scriptAnswer = 'loaded'; };"
            "s.onerror = function () { window.scriptAnswer = 'refused'; };"
            "document.head.appendChild(s);");
        ASSERT_TRUE(b.WaitFor("window.scriptAnswer !== ''"));
        EXPECT_EQ(b.Script("return window.scriptAnswer;"), "refused");
        EXPECT_EQ(b.Script("return String(window.storedScriptRan);"), "undefined");
    }
    // An image a message names still shows.
    b.Script(
        "var i = new Image(); i.onload = function () { window.imageAnswer = i.naturalWidth; };"
        "i.onerror = function () { window.imageAnswer = -1; }; i.src = 'download.orv?ID=72';");
    ASSERT_TRUE(b.WaitFor("window.imageAnswer !== undefined"));
    EXPECT_EQ(b.Script("return String(window.imageAnswer);"), "1");
    b.ConsoleErrors();  // the refused scripts are reported there, as they should be

    // The answer itself: plain bytes, always a download, in a sandbox, never sniffed.
    const std::string headers =
        "var x = new XMLHttpRequest(); x.open('GET', 'download.orv?ID=71', false); x.send();"
        "return [x.getResponseHeader('Content-Type'), x.getResponseHeader('Content-Disposition'),"
        "x.getResponseHeader('Content-Security-Policy'),"
        "x.getResponseHeader('X-Content-Type-Options')].join('|');";
    const std::string answer = b.Script(headers);
    EXPECT_EQ(answer.find("application/octet-stream;"), 0u) << answer;
    EXPECT_NE(answer.find("|attachment; filename=\"x.js\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("sandbox"), std::string::npos) << answer;
    EXPECT_NE(answer.find("|nosniff"), std::string::npos) << answer;
}

}  // namespace
