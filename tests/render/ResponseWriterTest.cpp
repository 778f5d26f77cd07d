// The response writer: exact status lines and header blocks, body pieces, cookies, downloads and
// the browser and operating-system classes.
#include "foundation/Registry.h"
#include "platform/ProtectiveHeaders.h"
#include "tests/render/RenderFixture.h"

namespace {

// Runs a worker's response methods against a fake request and compares the exact status, headers
// and body that reach the web server side. The fixture links the two through worker->ecb, so each
// answer leaves its status line, header block, write sizes and output in the fake. Gathered
// headers live in the worker, not in the request, so a test that answers a second request must
// prepare another FakeRequest, point ecb at it and call ResetHeaders before sending. The
// user-agent table needs no fixture, because the classifiers are called without a worker.
class ResponseWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // The worker keeps working with app and fake through pointers. Both are declared before
        // it, so they are destroyed after it.
        worker = std::make_unique<CWorkerThread>(&app);
        worker->ecb = fake.Prepare();
        worker->ResetHeaders();
    }
    TempConfig config;
    CISAPIApp app;
    FakeRequest fake;
    std::unique_ptr<CWorkerThread> worker;
};

// Many agents carry several known words, so the rules' order decides. The iPhone row contains
// CriOS, Safari and Mac OS X yet must give iPhone.Chrome and iOS, and the Android row contains
// Linux yet must give Android. Internet Explorer 11 has no MSIE word and still gets its version.
// An empty agent is classified like an unknown one.
TEST(BrowserClass, UserAgentsClassifyByFirstMatchingRule) {
    struct Case {
        const char* agent;
        const char* browser;
        const char* os;
    } cases[] = {
        {"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0)", "Internet.Explorer.8.0",
         "Windows"},
        {"Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko", "Internet.Explorer.11.0",
         "Windows"},
        {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, "
         "like Gecko) CriOS/120.0 Mobile/15E148 Safari/604.1",
         "iPhone.Chrome", "iOS"},
        {"Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X) AppleWebKit (KHTML, like Gecko) Safari",
         "iPad.Safari", "iOS"},
        {"Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 "
         "Mobile Safari/537.36",
         "Android.Chrome", "Android"},
        {"Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0", "Firefox",
         "Linux"},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit (KHTML, like Gecko) Safari",
         "Safari", "OS X"},
        {"TidewellClient.5.1", "TidewellClient.5.1", "Unknown"},
        {"Opera/9.80 (Windows NT 6.0) Presto", "Opera", "Windows"},
        {"curl/7.88.1", "Unsupported", "Unknown"},
        {"", "Unsupported", "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CISAPIThread::ClassifyBrowser(c.agent), c.browser) << c.agent;
        EXPECT_EQ(CISAPIThread::ClassifyOS(c.agent), c.os) << c.agent;
    }
}

// The name must match a whole cookie name, not a part of another name or of a value. A matching
// cookie with an empty value counts as no session.
TEST_F(ResponseWriter, SessionCookieIsFoundByItsExactName) {
    const struct {
        const char* header;
        const char* session;  // nullptr: no session cookie
    } cases[] = {
        {"a=1; ORVSessionID=ABCDEFGHIJKLMNOP; theme=dark", "ABCDEFGHIJKLMNOP"},
        {"ORVSessionID=ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"theme=dark", nullptr},
        // Another cookie whose name or value merely contains the session's name.
        {"XORVSessionID=EVILEVILEVILEVIL", nullptr},
        {"note=ORVSessionID=EVILEVILEVILEVIL", nullptr},
        {"XORVSessionID=EVILEVILEVILEVIL; ORVSessionID=ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"ORVSessionID=", nullptr},
    };
    for (const auto& c : cases) {
        fake.vars["HTTP_COOKIE"] = c.header;
        // The same worker reads every row, so each call must also clear what the row before it
        // found: the third row expects 0 after two rows that expect 1.
        worker->ReadSessionCookie();
        EXPECT_EQ(worker->hasSessionCookie, c.session ? 1 : 0) << c.header;
        if (c.session) EXPECT_STREQ(worker->sessionId, c.session) << c.header;
    }
}

TEST_F(ResponseWriter, HtmlBodyGoesOutInPiecesOf2920Bytes) {
    std::string body(6000, 'x');
    EXPECT_EQ(worker->SendHTML(body), 0);
    EXPECT_EQ(fake.status, "200 OK");
    // The length covers the whole body although it leaves in several writes. The protective lines
    // come last, and the extra line break closes the block.
    EXPECT_EQ(fake.header,
              "Cache-Control: no-cache\r\nExpires: -1\r\nContent-type: text/html\r\n"
              "Content-length: 6000\r\n" +
                  ProtectiveHeaderLines() + "\r\n");
    // 6000 bytes make two full pieces of 2920, which is 5840, and a last one of 160.
    EXPECT_EQ(fake.writes, (std::vector<DWORD>{2920, 2920, 160}));
    EXPECT_EQ(fake.output, body);
}

TEST_F(ResponseWriter, XmlAnswerCarriesTheDeclarationAndCleansControlBytes) {
    // An empty text still produces a body, the declaration alone, whose 39 bytes are what
    // Content-length must count.
    EXPECT_EQ(worker->SendXML(""), 0);
    EXPECT_EQ(fake.output, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    EXPECT_NE(fake.header.find("Content-type: text/xml\r\nContent-length: 39\r\n"),
              std::string::npos);

    FakeRequest second;
    worker->ecb = second.Prepare();
    worker->ResetHeaders();
    // The byte 0x01 is not allowed in XML and becomes a question mark, while the tab is allowed
    // and stays.
    worker->SendXML(std::string("<a>x\x01y\tz</a>"));
    EXPECT_EQ(second.output, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><a>x?y\tz</a>");
}

TEST_F(ResponseWriter, RedirectAfterNewSessionSendsCookieAndLocationInOneBlock) {
    std::strcpy(worker->sessionId, "QWERTYUIOPASDFGH");
    // The cookie is only gathered here; nothing is sent until Redirect, which is why a single
    // header call carries both lines.
    worker->SetSessionCookie();
    // Line breaks are taken out of the target, so the text after them stays part of the Location
    // value instead of becoming a header line of its own.
    worker->Redirect("tidewell.orv\r\nX-Injected: 1");
    EXPECT_EQ(fake.status, "302 Object Moved.");
    EXPECT_EQ(fake.header,
              "Set-Cookie: ORVSessionID=QWERTYUIOPASDFGH;expires=Thu 31-Dec-2099 11:59:59 GMT; "
              "path=/; HttpOnly; SameSite=Lax\r\nLocation: tidewell.orvX-Injected: 1\r\n" +
                  ProtectiveHeaderLines() + "\r\n");
    EXPECT_EQ(fake.output, "");
    EXPECT_EQ(fake.headerCalls, 1);
}

TEST_F(ResponseWriter, NotFoundReplacesGatheredHeaders) {
    worker->AddHeader("X-Extra: 1\r\n");
    // The gathered X-Extra line must not appear in the answer. The small HTML page travels in the
    // header text, after the blank line, and not as a separate body write.
    worker->SendNotFound();
    EXPECT_EQ(fake.status, "404 Object not found.");
    EXPECT_EQ(fake.header, ProtectiveHeaderLines() +
                               "\r\n\r\n<html><head><title>Object Not Found</title></head><body>"
                               "<h1>HTTP/1.1 404 Object Not Found</h1></body></html>");
}

TEST_F(ResponseWriter, FileDownloadInBothModes) {
    std::string file = config.Folder() + "/report.csv";
    WriteFile(file, "a,b\r\n1,2\r\n");
    // The name is given twice: in quotes with the quote character and line breaks removed, and
    // percent-encoded in filename*. Only the encoded form differs between the two sends below,
    // since one name contains a quote (%22) and the other does not. The length 10 is two lines of
    // three characters plus CR LF.
    auto expectedHeaders = [](const char* encoded) {
        return std::string(
                   "Content-type: application/octet-stream; name=\"re port.csv\"\r\n"
                   "Content-length: 10\r\n"
                   "Content-disposition: attachment; filename=\"re port.csv\"; filename*=UTF-8''") +
               encoded + "\r\n" + DownloadHeaderLines() + "\r\n";
    };

    // Asynchronous (default): the web server sends head and file, then the request ends. A name
    // from a mail can carry quotes and line breaks; neither reaches the header block raw.
    EXPECT_EQ(worker->SendFile(file.c_str(), "re\"\r\n port.csv", "text/csv"), 0);
    // In this mode the status line is part of the transmitted head, so it is checked there and not
    // in fake.status.
    EXPECT_EQ(fake.transmitHead, "HTTP/1.0 200 OK\r\n" + expectedHeaders("re%22%20port.csv"));
    EXPECT_EQ(fake.output, "a,b\r\n1,2\r\n");
    EXPECT_EQ(fake.done, 1);
    worker->DoneWithSession();  // the job's own end must not end it again
    EXPECT_EQ(fake.done, 1);

    // Synchronous: the worker copies the file.
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "webType", "b");
    FakeRequest sync;
    worker->ecb = sync.Prepare();
    worker->ResetHeaders();
    EXPECT_EQ(worker->SendFile(file.c_str(), "re port.csv", "text/csv"), 0);
    EXPECT_EQ(sync.status, "200 OK");
    EXPECT_EQ(sync.header, expectedHeaders("re%20port.csv"));
    EXPECT_EQ(sync.output, "a,b\r\n1,2\r\n");
}

// A stored file keeps its type only when no browser runs or shows that type as a page; every
// other type, whatever a mail or an upload claimed, goes as plain bytes.
TEST_F(ResponseWriter, DownloadsKeepOnlySafeTypes) {
    std::string file = config.Folder() + "/x";
    WriteFile(file, "x");
    // Types are compared without regard to case and sent in lower case, as IMAGE/JPEG shows. A
    // value with anything after the type is replaced whole, not cut down to a usable part.
    const struct {
        const char* stored;
        const char* sent;
    } cases[] = {
        {"image/png", "image/png"},
        {"IMAGE/JPEG", "image/jpeg"},
        {"text/plain", "text/plain"},
        {"application/pdf", "application/pdf"},
        {"text/javascript", "application/octet-stream"},
        {"application/javascript", "application/octet-stream"},
        {"text/html", "application/octet-stream"},
        {"image/svg+xml", "application/octet-stream"},
        {"text/xml", "application/octet-stream"},
        {"text/html\r\nSet-Cookie: x=1", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        FakeRequest sent;
        worker->ecb = sent.Prepare();
        worker->ResetHeaders();
        ASSERT_EQ(worker->SendFile(file.c_str(), "x", c.stored), 0);
        // The match must begin right after the 15 characters of the status line, so the type is
        // the first header. Including "; name=" in the search proves that nothing follows the type
        // itself.
        EXPECT_EQ(sent.transmitHead.find(std::string("\r\nContent-type: ") + c.sent + "; name="),
                  std::string("HTTP/1.0 200 OK").size())
            << c.stored;
        // The sandbox line is expected for the kept types as well as for the replaced ones.
        EXPECT_NE(sent.transmitHead.find("\r\nContent-Security-Policy: sandbox\r\n"),
                  std::string::npos);
    }
}

// The visitor gets the same 404 in both modes, but the return value differs: 0 when asynchronous,
// -1 when synchronous. Callers cannot read 0 as proof that the file was found.
TEST_F(ResponseWriter, MissingFileAnswersNotFoundInBothModes) {
    std::string missing = config.Folder() + "/nothing.csv";
    EXPECT_EQ(worker->SendFile(missing.c_str(), "n.csv", "text/csv"), 0);
    EXPECT_EQ(fake.status, "404 Object not found.");

    // The download test selects the synchronous mode with a small b, this one with a capital B;
    // both must work.
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "webType", "B");
    FakeRequest sync;
    worker->ecb = sync.Prepare();
    worker->ResetHeaders();
    EXPECT_EQ(worker->SendFile(missing.c_str(), "n.csv", "text/csv"), -1);
    EXPECT_EQ(sync.status, "404 Object not found.");
}

TEST_F(ResponseWriter, UrlSubFolderAlwaysEndsInSlash) {
    // Without a configured value the folder is the root. The second call shows that the registry
    // is read again each time and that the missing slash is appended.
    worker->ReadURLSubDir();
    EXPECT_STREQ(worker->urlSubDir, "/");
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "URLSubDir", "/app");
    worker->ReadURLSubDir();
    EXPECT_STREQ(worker->urlSubDir, "/app/");
}

}  // namespace
