// Page registry, page call and output, and failure handling, driven through a worker without its
// thread: each test runs whole jobs against a recording control block.
#include <cctype>
#include <stdexcept>
#include <utility>

#include "db/DatabaseMutex.h"
#include "db/records/Schema.h"
#include "extension/PageClasses.h"
#include "foundation/Exceptions.h"
#include "foundation/Registry.h"
#include "pages/framework/XMLDataClass.h"
#include "platform/ProtectiveHeaders.h"
#include "runtime/PageMap.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TestDb.h"

namespace {

// Test pages: each does one thing to its row or throws one kind of failure.
enum class Act {
    Redirect,
    File,
    TempFile,
    Nothing,
    Write,
    ThrowOrv,
    ThrowOrvLogged,
    ThrowOrvSilent,
    ThrowOdbc,
    ThrowTlm,
    ThrowStd,
    ThrowOther,
    Query
};
// The registry's factory builds the page, so a test cannot pass it arguments; the action travels
// through this variable instead. That works because Run() carries out the job on the test's own
// thread. Set it before the request is run.
thread_local Act t_act;
// Path served by Act::File and Act::TempFile; the test must create the file before it runs the
// job.
thread_local std::string t_file;

class CTestPage : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    // Changes the row it is given, and the worker then answers by what the row says. The throwing
    // cases need no break because control leaves the switch there.
    int Run(PageEntry_t& entry) override {
        switch (t_act) {
            case Act::Redirect:
                entry.SetRedirect("ticketlist.orv?x=1");
                break;
            case Act::File:
                entry.SetFileDownload(t_file.c_str(), "a.txt");
                break;
            case Act::TempFile:
                entry.SetTempFileDownload(t_file.c_str(), "report.csv");
                break;
            case Act::Nothing:
                entry.type = kOutputNothing;
                break;
            case Act::Write:
                // Positions the output document before adding, so the item comes out directly
                // under root, as the exact answer in XmlRequestsAnswerTheirDocument requires.
                m_request->m_outputDoc.FindElement();
                m_request->m_outputDoc.AddElement("Item", "value", false, true);
                break;
            case Act::ThrowOrv:
                // The third argument differs between the two worded cases: with 0 the exception
                // test expects an empty log, with 1 it expects a log line.
                ORV_THROW(1283, "Access denied", 0, "field");
            case Act::ThrowOrvLogged:
                // The angle brackets are there on purpose: the page must show them escaped, while
                // the log keeps them raw.
                ORV_THROW(771, "Bad <data>", 1, "");
            case Act::ThrowOrvSilent:
                // With no text to show, the page has to fall back to a general sentence.
                ORV_THROW(771, "", 0, "");
            case Act::ThrowOdbc: {
                // Filled by hand, so this failure kind can be tested without a database.
                ODBCError_t e;
                e.m_code = 512;
                std::strcpy(e.m_message, "driver says no");
                throw e;
            }
            case Act::ThrowTlm: {
                tlm::Exception e;
                std::wcscpy(e.m_text, L"key missing");
                throw e;
            }
            case Act::ThrowStd:
                throw std::runtime_error("vector too long");
            case Act::ThrowOther:
                // An int belongs to no exception class, so nothing but a catch-all handler can
                // take it.
                throw 42;
            case Act::Query:
                // Unlike ThrowOdbc this fails in a real statement, so it needs a connected worker
                // and also exercises what happens to the connection afterwards.
                Db().StatementQuery().Execute("SELECT no_such_column FROM no_such_table");
                break;
        }
        return 0;
    }
};

class PageOutput : public ::testing::Test {
protected:
    void SetUp() override {
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", config.LogFolder().c_str());
        RegisterPages(app.pages);
        PageEntry_t row;
        row.Set("Test Page", "placeholder.orv", MakePage<CTestPage>, true);
        // The key is the lower-case page name without folder or extension, which is how a request
        // for /testpage.orv reaches this row.
        app.pages.Insert("testpage", row);
        worker = std::make_unique<CWorkerThread>(&app);
        // The request keeps to the worker's connection and the application's cache and sessions,
        // so the tests see the same state through worker and app. No thread is started; Run()
        // drives the steps directly.
        worker->request = new CISAPIData(&worker->conn, &app.cache, &app.sessions);
        worker->xsl.Create();
    }
    // The request is deleted by hand while the worker, whose connection was passed to it, still
    // exists; the members are destroyed after TearDown.
    void TearDown() override { delete worker->request; }

    // One job of a logged-in browser: parse, call the page, end the request (the session and
    // login steps of the job are the login tests' concern).
    void Run(FakeRequest& fake) {
        // The control block lives inside the fake, so the fake must outlive the job.
        worker->ecb = fake.Prepare();
        worker->ResetHeaders();
        // Read again for each job, so a test may change URLSubDir between two runs, as
        // ServerNameFollowsPortAndSubFolder does.
        worker->ReadURLSubDir();
        worker->request->m_urlSubDir = worker->urlSubDir;
        try {
            worker->request->Init(worker->ecb);
            // Must follow Init, because the page name comes from the parsed request.
            worker->pageRule = app.pages.RuleFor(worker->request->PageName());
            // The maintenance notice replaces the page: when AnswerMaintenance has answered,
            // calling the page as well would send a second response.
            if (!worker->AnswerMaintenance()) worker->CallPage();
            worker->FinishJob();
        } catch (const CORVException& e) {
            // Reached when a step above throws, in which case FinishJob may have been skipped; the
            // handler must then send the answer and end the request itself. Other exception types
            // are not caught here, so CallPage has to turn them into an answer or they fail the
            // test.
            worker->HandleORVException(e);
        }
    }
    // Runs the test page with one action and returns status line, header block and body as one
    // string. It also checks that the request was ended exactly once, whether the page succeeded
    // or threw.
    std::string Page(Act act, const std::string& query = "") {
        t_act = act;
        FakeRequest fake;
        fake.path = "/testpage.orv";
        fake.query = query;
        Run(fake);
        EXPECT_EQ(fake.done, 1);
        return fake.Response();
    }

    // Declared first so that ORV_CONFIG points to the temporary store before app is constructed,
    // and is restored after worker and app are gone.
    TempConfig config;
    CISAPIApp app;
    // Declared after app, and so destroyed before it, because the worker holds app's address.
    std::unique_ptr<CWorkerThread> worker;
};

TEST(PageRegistry, RowsAndKeys) {
    CPageMap map;
    RegisterPages(map);
    // One more than the 202 rendered pages counted in EveryPageHasAHumanTitle; the extra row is
    // the file download. Registering a further page changes both numbers.
    EXPECT_EQ(map.Size(), 203u);
    PageEntry_t row;
    // Lookup ignores case, drops the folder and cuts at the first dot: "/app/ticketlist.orv.bak"
    // becomes "ticketlist". Cutting at the last dot would leave "ticketlist.orv" and miss the row.
    for (const char* name : {"TicketList", "ticketlist", "TICKETLIST", "/app/ticketlist.orv.bak"}) {
        ASSERT_TRUE(map.Find(name, row)) << name;
        EXPECT_EQ(row.path, "ticketlist.orv");
        EXPECT_EQ(row.title, "Ticket List");
        EXPECT_TRUE(row.lastPage);
    }
    EXPECT_FALSE(map.Find("nosuchpage", row));

    // "download" names the path and title a failed download's page shows.
    PageEntry_t download;
    ASSERT_TRUE(map.Find("download", download));
    EXPECT_EQ(download.type, kOutputFile);
    EXPECT_EQ(download.path, "regextest.orv");
    EXPECT_EQ(download.title, "Regular Expression Test");
    EXPECT_FALSE(download.allowXML);
    EXPECT_TRUE(download.lastPage);
    EXPECT_NE(download.factory, nullptr);

    int withFactory = 0, allowXML = 0, lastPage = 0;
    // These names are registered but have no factory, so a successful Find does not mean there is
    // a page object to create.
    for (const char* key : {"colorselect", "sessiontickler", "showlogentry"}) {
        ASSERT_TRUE(map.Find(key, row));
        EXPECT_EQ(row.factory, nullptr) << key;
    }
    (void)withFactory, (void)allowXML, (void)lastPage;
}

// Every page's title bar shows a title people read: none is empty and none is a class name
// joined into one word ("ViewMsg", "CustomSettings"). Titles that were already words stay as they
// are, the system's own spelling "TicketBox" included. The file download's row answers files.
TEST(PageRegistry, EveryPageHasAHumanTitle) {
    CPageMap map;
    RegisterPages(map);
    int checked = 0;
    map.ForEach([&](const std::string& key, const PageEntry_t& row) {
        // Leaves out rows that render no page; the return ends this visit and not the whole walk.
        if (row.type != kOutputXSL) return;
        ++checked;
        EXPECT_FALSE(row.title.empty()) << key;
        // A title with a space counts as words and passes. This is what lets "Edit TicketBox"
        // through, although its second word has a small letter followed by a capital.
        if (row.title.find(' ') != std::string::npos) return;
        // Looks for a small letter directly followed by a capital: "ViewMsg" fails at "wM", while
        // "Main" passes. Starting at 1 keeps i - 1 in range, and an empty title skips the loop.
        // The casts matter because islower and isupper are undefined for negative char values.
        for (size_t i = 1; i < row.title.size(); ++i)
            EXPECT_FALSE(std::islower(static_cast<unsigned char>(row.title[i - 1])) &&
                         std::isupper(static_cast<unsigned char>(row.title[i])))
                << key << ": " << row.title;
    });
    // Guards against a walk that visits nothing and so passes without checking a title.
    EXPECT_EQ(checked, 202);
    const std::pair<const char*, const char*> titles[] = {
        {"main", "Main"},
        {"tidewell", "Tidewell"},
        {"client", "Client"},
        {"ntagents", "Select NT User"},
        {"editticketbox", "Edit TicketBox"},
        {"ticketboxfooters", "TicketBox Footers"},
        {"viewmsg", "View Message"},
        {"customsettings", "Custom Settings"},
        {"reportbusy", "Busiest Time Report"},
    };
    for (const auto& [key, title] : titles) {
        PageEntry_t row;
        ASSERT_TRUE(map.Find(key, row)) << key;
        EXPECT_EQ(row.title, title) << key;
    }
}

TEST_F(PageOutput, RenderedPageHasExactHeadersDocumentAndDataIsland) {
    FakeRequest fake;
    fake.path = "/app/about.orv";
    // A name that is no XML name must not break the page. A value is kept as typed; the island
    // holds it escaped instead of in a CDATA section, which a browser reading the island as HTML
    // would end at the first '>'.
    fake.query = "a=1&1bad=2&q=%3Cb%3E%22x%22";
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "URLSubDir", "/");
    Run(fake);
    EXPECT_EQ(fake.status, "200 OK");
    // The whole header block is compared, so order, line ends and the closing blank line count.
    // The length is taken from the bytes really written, which catches a Content-length computed
    // before the body was complete.
    EXPECT_EQ(fake.header,
              "Cache-Control: no-cache\r\nExpires: -1\r\nContent-type: text/html\r\n"
              "Content-length: " +
                  std::to_string(fake.output.size()) + "\r\n" + ProtectiveHeaderLines() + "\r\n");
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test; the same idiom is used further down.
    EXPECT_EQ(fake.output.rfind("<!DOCTYPE html", 0), 0u);
    EXPECT_NE(fake.output.find("<title>About Lumora Tidewell</title>"), std::string::npos);
    size_t island = fake.output.find("<XML id=\"docXML\"><root><DOCUMENT>");
    ASSERT_NE(island, std::string::npos);
    // Searching from the island onward keeps a match in the visible HTML from satisfying the
    // checks below.
    std::string doc = fake.output.substr(island);
    // The port is shown because 8080 is not a default one. The browser's string also names Safari,
    // yet the answer must be Chrome. No server parameters are loaded here, so the ticket and time
    // elements show their defaults. Query names come out in capitals, and %3Cb%3E%22x%22 is
    // decoded to <b>"x" before it is escaped.
    for (const char* part :
         {"<LCID>1033</LCID>", "<TITLE>About Lumora Tidewell</TITLE>",
          "<CHGNOTSAVEDMSG>Your changes have not been saved!</CHGNOTSAVEDMSG>",
          "<servername>helpdesk.example:8080</servername>", "<useragent>Chrome</useragent>",
          "<useros>Linux</useros>", "<FILENAME>about.orv</FILENAME>", "<usevoip>0</usevoip>",
          "<ticketclose>2</ticketclose>", "<ticketroute>2</ticketroute>",
          "<usedatetime>0</usedatetime>", "<A>1</A>", "<Q>&lt;b&gt;\"x\"</Q>"})
        EXPECT_NE(doc.find(part), std::string::npos) << part;
    // Without its server parameter this element is left out altogether instead of getting a
    // default.
    EXPECT_EQ(doc.find("usehttps"), std::string::npos);
    // Searched in capitals because that is how query names are written; a name beginning with a
    // digit cannot be an element, so it is dropped.
    EXPECT_EQ(doc.find("1BAD"), std::string::npos);
    // The closing "</root></XML>" is 13 characters long, so the island must be the last thing in
    // the output.
    EXPECT_EQ(doc.substr(doc.size() - 13), "</root></XML>");
    EXPECT_EQ(fake.done, 1);

    // A session's page carries its request token once, on the island, for the pages' scripts;
    // the URL's token is never written back into the document.
    const std::string token = "QWERTYUIOPASDFGHJKLZXCVBNMQWERTY";
    // Run() leaves out the session step, so the session state is set by hand.
    worker->hasSessionCookie = 1;
    worker->browserSession.RequestToken = token;
    FakeRequest session;
    session.path = "/about.orv";
    // Sends the same token in the URL, so that echoing the query into the document would produce a
    // second occurrence.
    session.query = "ORVToken=" + token;
    Run(session);
    const size_t at = session.output.find("<XML id=\"docXML\" data-token=\"" + token + "\"><root>");
    EXPECT_NE(at, std::string::npos);
    // The text before the token, from "<XML" to the opening quote, is 29 characters long. A search
    // from the start of the output must land there, and the next line searches on from just behind
    // it.
    EXPECT_EQ(session.output.find(token), at + 29);
    EXPECT_EQ(session.output.find(token, at + 29 + token.size()), std::string::npos);
}

// The DOCUMENT element and the version cookies read the cached parameters: each change shows
// once the list is reloaded, and a missing row gives the element's own default.
TEST_F(PageOutput, DocumentAndVersionCookiesFollowTheCachedServerParameters) {
    CTestDb db;
    CreateSchema(db.Query());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", config.LogFolder().c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ResourceDLL",
                   (std::string(ORV_SOURCE_DIR) + "/platform/texts.txt").c_str());
    RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ServerID", 7);
    // ReloadStale below reads the parameters through this connection.
    worker->conn.Connect();
    // Cases build on each other: a row that a case does not list keeps its earlier value. That is
    // why the last two cases still expect versions 2.5.1 and 6.1 from the second. They also show
    // that usehttps is 1 when parameter 25 is "1" or the request came over HTTPS, and is missing
    // when the parameter is missing.
    struct Case {
        const char* https;
        std::vector<std::pair<int, const char*>> rows;  // null: no row
        std::vector<std::string> shown;                 // "!name": no such element
        const char* pluginCookie;
        const char* clientCookie;
    } cases[] = {
        {"on",
         {{25, nullptr},
          {67, nullptr},
          {68, nullptr},
          {87, nullptr},
          {88, nullptr},
          {94, nullptr},
          {95, nullptr}},
         {"<serverid>7</serverid>", "!usehttps", "<usevoip>0</usevoip>",
          "<ticketclose>2</ticketclose>", "<ticketroute>2</ticketroute>",
          "<usedatetime>0</usedatetime>"},
         "RequiredPlugInVersion=;",
         "RequiredClientVersion=;"},
        {"on",
         {{25, "0"}, {67, "1"}, {68, "1"}, {87, "2.5.1"}, {88, "6.1"}, {94, "0"}, {95, "1"}},
         {"<usehttps>1</usehttps>", "<usevoip>1</usevoip>", "<ticketclose>0</ticketclose>",
          "<ticketroute>1</ticketroute>", "<usedatetime>1</usedatetime>"},
         "RequiredPlugInVersion=2.5.1;",
         "RequiredClientVersion=6.1;"},
        {"off",
         {{25, "0"}, {67, "2"}, {94, "1"}, {95, "x"}},
         {"<usehttps>0</usehttps>", "<ticketclose>1</ticketclose>", "<ticketroute>0</ticketroute>",
          "<usedatetime>2</usedatetime>"},
         "RequiredPlugInVersion=2.5.1;",
         "RequiredClientVersion=6.1;"},
        {"off",
         {{25, "1"}, {68, "0"}},
         {"<usehttps>1</usehttps>", "<usevoip>0</usevoip>"},
         "RequiredPlugInVersion=2.5.1;",
         "RequiredClientVersion=6.1;"},
    };
    for (const Case& c : cases) {
        for (const auto& [id, value] : c.rows) {
            const std::string key = std::to_string(id);
            db.Exec(("DELETE FROM ServerParameters WHERE ServerParameterID=" + key).c_str());
            // The old row is already deleted, so a null value leaves the parameter missing, and a
            // new value cannot clash with the former one.
            if (value)
                db.Exec(("INSERT INTO ServerParameters (ServerParameterID,Description,DataValue) "
                         "VALUES (" +
                         key + ",'p" + key + "','" + value + "')")
                            .c_str());
        }
        // Without both steps the worker would go on answering from the list cached for the
        // previous case.
        app.cache.MarkStale(app.cache.m_ServerParameters);
        app.cache.ReloadStale(worker->conn);

        t_act = Act::Write;
        FakeRequest page;
        page.path = "/testpage.orv";
        page.vars["HTTPS"] = c.https;
        Run(page);
        const size_t island = page.output.find("<DOCUMENT>");
        ASSERT_NE(island, std::string::npos);
        const std::string doc = page.output.substr(island);
        for (const std::string& part : c.shown) {
            // "!usehttps" loses its mark and becomes a search for "usehttps" that must fail.
            if (part[0] == '!')
                EXPECT_EQ(doc.find(part.substr(1)), std::string::npos) << part;
            else
                EXPECT_NE(doc.find(part), std::string::npos) << c.https << " " << part;
        }

        for (const char* agent : {"3CXPlugIn 16.0", "TidewellClient/6.0"}) {
            FakeRequest login;
            login.vars["HTTP_USER_AGENT"] = agent;
            // SetSessionCookie is called without running a page, so it needs just a control block
            // for the browser's name and fresh headers. The reset comes first so that the text
            // checked below belongs to this login.
            worker->ecb = login.Prepare();
            worker->ResetHeaders();
            worker->SetSessionCookie();
            // The first character tells the two agents apart. With no parameter row the cookie is
            // still sent, with an empty value: "RequiredPlugInVersion=;".
            const std::string cookie = agent[0] == '3' ? c.pluginCookie : c.clientCookie;
            EXPECT_NE(worker->headerText.str().find("Set-Cookie: " + cookie), std::string::npos)
                << worker->headerText.str();
        }
    }
}

TEST_F(PageOutput, ServerNameFollowsPortAndSubFolder) {
    // Ports 80 and 443 are left off the name, here even with HTTPS set to "off"; another port is
    // appended. A sub folder loses its closing slash, so 8080 with "/app/" gives
    // "helpdesk.example:8080/app", while "/" adds nothing.
    struct Case {
        const char* port;
        const char* subDir;
        const char* expected;
    } cases[] = {{"80", "/", "helpdesk.example"},
                 {"443", "/", "helpdesk.example"},
                 {"8080", "/app/", "helpdesk.example:8080/app"}};
    for (const Case& c : cases) {
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "URLSubDir", c.subDir);
        FakeRequest fake;
        fake.vars["SERVER_PORT"] = c.port;
        fake.path = "/app/ticketboxlist.orv";
        fake.query = "OutputXML=1";
        fake.webRoot = std::string(ORV_SOURCE_DIR) + "/web/..";  // "/app/" must still map
        Run(fake);
        EXPECT_NE(fake.output.find(std::string("<servername>") + c.expected + "</servername>"),
                  std::string::npos)
            << c.port << " " << c.subDir;
    }
}

TEST_F(PageOutput, OutputXmlOnlyWhereTheRowAllowsIt) {
    FakeRequest allowed;
    allowed.path = "/ticketboxlist.orv";
    allowed.query = "OutputXML=1";
    Run(allowed);
    EXPECT_NE(allowed.header.find("Content-type: text/xml"), std::string::npos);
    EXPECT_EQ(allowed.output.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><root>", 0), 0u);
    EXPECT_NE(allowed.output.find("<TITLE>Ticket Boxes</TITLE>"), std::string::npos);

    // The same query on a page whose row does not allow XML is ignored: the reader gets the normal
    // HTML page and no error.
    FakeRequest ignored;
    ignored.path = "/about.orv";
    ignored.query = "OutputXML=1";
    Run(ignored);
    EXPECT_NE(ignored.header.find("Content-type: text/html"), std::string::npos);
}

TEST_F(PageOutput, OutputTypesOfTheRowAfterRun) {
    std::string redirect = Page(Act::Redirect);
    // Response() ends with the body, so this exact comparison also proves that a redirect sends
    // none.
    EXPECT_EQ(redirect, "302 Object Moved.\nLocation: ticketlist.orv?x=1\r\n" +
                            ProtectiveHeaderLines() + "\r\n");

    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "webType", "B");
    t_file = config.Folder() + "/data.txt";
    WriteFile(t_file, "hello");
    std::string file = Page(Act::File);
    EXPECT_EQ(file.rfind("200 OK\nContent-type: application/octet-stream; name=\"a.txt\"\r\n", 0),
              0u);
    // The body can be checked in one place because the fake appends to output both what is written
    // in pieces and what is sent as a file.
    EXPECT_EQ(file.substr(file.size() - 5), "hello");
    EXPECT_TRUE(std::filesystem::exists(t_file));

    // Uses the file left by the plain download, so this call must come second; afterwards the file
    // is gone.
    std::string temp = Page(Act::TempFile);
    EXPECT_EQ(temp.substr(temp.size() - 5), "hello");
    EXPECT_FALSE(std::filesystem::exists(t_file));  // type 4 deletes it after sending

    // Status, headers and body are empty, and what remains is the separator that Response() adds.
    // Page() still requires that the request was ended.
    EXPECT_EQ(Page(Act::Nothing), "\n");

    FakeRequest missing;
    missing.path = "/nosuchpage.orv";
    Run(missing);
    // The status stays 404; the body is the error page in the pages' layout.
    EXPECT_EQ(missing.status, "404 Object not found.");
    EXPECT_NE(missing.output.find("<title>Page not found</title>"), std::string::npos)
        << missing.output;
    EXPECT_NE(missing.output.find("There is no page \"nosuchpage.orv\"."), std::string::npos);
}

TEST_F(PageOutput, XmlRequestsAnswerTheirDocument) {
    // Sends an XML body and asks for an XML answer. The returned object is for reading the
    // recorded answer; its control block would have to be prepared again before another job.
    auto post = [&](const char* path) {
        FakeRequest fake;
        fake.method = "POST";
        fake.path = path;
        fake.query = "POSTXML=1";
        fake.body = "<root><Form><Name>x</Name></Form></root>";
        fake.vars["CONTENT_TYPE"] = "text/xml";
        Run(fake);
        return fake;
    };
    t_act = Act::Write;
    FakeRequest ok = post("/testpage.orv");
    EXPECT_EQ(ok.output,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><root>\r\n<Item>value</Item>\r\n"
              "<postresults>\r\n<complete>true</complete>\r\n</postresults>\r\n</root>");

    // A script that posts XML must be able to parse a failure too, so the thrown code 1283 arrives
    // inside the document together with complete set to false.
    t_act = Act::ThrowOrv;
    FakeRequest failed = post("/testpage.orv");
    EXPECT_NE(failed.output.find("<code>1283</code>"), std::string::npos);
    EXPECT_NE(failed.output.find("<complete>false</complete>"), std::string::npos);
    EXPECT_NE(failed.header.find("text/xml"), std::string::npos);

    // An unknown page takes another path than a throwing one, but a script must get XML here as
    // well.
    FakeRequest unregistered = post("/nosuchpage.orv");
    EXPECT_NE(unregistered.header.find("text/xml"), std::string::npos);
}

TEST_F(PageOutput, EachExceptionKindRendersTheExceptionPageAndLogs) {
    struct Case {
        Act act;
        const char* shown;   // in the rendered error page
        const char* logged;  // engine log line, or nullptr for none
    } cases[] = {
        {Act::ThrowOrv, "Access denied", nullptr},
        {Act::ThrowOrvLogged, "Bad &lt;data&gt;",
         "\"Agent: Unknown, URL: /testpage.orv?password=*****&amp;b=1, Exception: Bad <data>\""},
        // A failure without words is no bare number on screen.
        {Act::ThrowOrvSilent, "The page could not be shown.", nullptr},
        {Act::ThrowOdbc, "driver says no", "ODBC Exception: driver says no"},
        {Act::ThrowTlm, "key missing", "TLM Library Exception: key missing"},
        {Act::ThrowStd, "vector too long", "STD Exception: vector too long"},
        {Act::ThrowOther, "Unhandled exception",
         "URL: /testpage.orv?password=*****&b=1, Unhandled exception"},
    };
    for (const Case& c : cases) {
        // Emptying the folder makes the log belong to this case alone. It is created again because
        // EngineLog() lists it, and listing a missing folder throws.
        std::filesystem::remove_all(config.LogFolder());
        std::filesystem::create_directories(config.LogFolder());
        // The password in the query checks masking: URLs in the log must carry asterisks in its
        // place.
        std::string answer = Page(c.act, "password=secret&b=1");
        // A page that throws is still answered with 200; the failure shows in the body.
        EXPECT_EQ(answer.rfind("200 OK\n", 0), 0u);
        EXPECT_NE(answer.find("class=\"error-message\">" + std::string(c.shown)), std::string::npos)
            << c.shown;
        std::string log = config.EngineLog();
        EXPECT_EQ(log.find("secret"), std::string::npos);
        // For the logged case the short piece with raw angle brackets is searched for instead of
        // the whole line in the table. A null entry means that the log must stay empty.
        if (c.logged)
            EXPECT_NE(log.find(c.act == Act::ThrowOrvLogged ? "Exception: Bad <data>" : c.logged),
                      std::string::npos)
                << log;
        else
            EXPECT_EQ(log, "");
    }
}

TEST_F(PageOutput, WorkerLevelFailuresStillAnswer) {
    // The request body cannot be read: the job fails before any page runs.
    FakeRequest page;
    page.method = "POST";
    page.path = "/about.orv";
    page.body = "a=1";
    // Makes Prepare() announce three body bytes but hand over none, so that Init has to read them
    // and fails.
    page.failReads = true;
    Run(page);
    EXPECT_EQ(page.status, "200 OK");
    EXPECT_NE(page.output.find("<title>Lumora Tidewell Exception</title>"), std::string::npos);
    EXPECT_EQ(page.done, 1);

    // The copy brings along the first job's results, so those checked below are cleared; done in
    // particular is a counter and would otherwise reach 2. The header block needs no clearing
    // because it is overwritten.
    FakeRequest script = page;
    script.query = "POSTXML=1";
    script.status.clear();
    script.output.clear();
    script.done = 0;
    Run(script);
    EXPECT_NE(script.header.find("text/xml"), std::string::npos);
    EXPECT_NE(script.output.find("<postresults>"), std::string::npos);
    EXPECT_EQ(script.done, 1);
}

TEST_F(PageOutput, FailingServerVariableGivesOneErrorPage) {
    FakeRequest fake;
    fake.vars.erase("SERVER_NAME");  // as with a Host header too long for the buffer
    Run(fake);
    // The failure must come before a header has gone out, otherwise the error page would follow a
    // half-sent answer with a second header.
    EXPECT_EQ(fake.headerCalls, 1);
    EXPECT_NE(fake.output.find("Failed to get server name from web server"), std::string::npos);
    EXPECT_EQ(fake.done, 1);
}

TEST_F(PageOutput, MaintenanceNoticeIsTheOnlyAnswer) {
    // The worker asks the lock, which lives with the database, before it answers with the notice.
    CTestDb db;
    // Declared after the database so that it is released before the database goes away.
    CDBMaintenanceMutex held;
    ASSERT_TRUE(held.Lock(1000));
    app.maintenanceRunning = true;
    FakeRequest fake;
    Run(fake);
    EXPECT_EQ(fake.headerCalls, 1);
    EXPECT_NE(fake.output.find("The Lumora Tidewell Engine is performing database maintenance."),
              std::string::npos);
    EXPECT_NE(fake.output.find("<title>Please Wait</title>"), std::string::npos);

    // Flag and lock are both still set, so this shows that logging out is exempt from the notice.
    FakeRequest exempt;
    exempt.path = "/logout.orv";
    Run(exempt);
    EXPECT_EQ(exempt.output.find("database maintenance"), std::string::npos);
}

TEST_F(PageOutput, DatabaseErrorDropsConnectionAndNextJobReconnects) {
    CTestDb db;
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", config.LogFolder().c_str());
    worker->conn.Connect();
    ASSERT_TRUE(worker->conn.IsConnected());

    // The failing statement must both give the user an error page and close the connection, so
    // that a broken one is not used again.
    std::string failed = Page(Act::Query);
    EXPECT_NE(failed.find("ODBC (Database) Exception"), std::string::npos);
    EXPECT_FALSE(worker->conn.IsConnected());

    ASSERT_TRUE(worker->Reconnect(false));
    EXPECT_TRUE(worker->conn.IsConnected());
    // A rendered page after reconnecting shows that the failed job left the worker usable.
    EXPECT_NE(Page(Act::Write).find("<title>Test Page</title>"), std::string::npos);
}

TEST_F(PageOutput, UnreachableDatabaseAnswersTheConnectError) {
    CTestDb db;
    CORVString login("Driver=/nonexistent/libnodriver.so;Database=/nonexistent/x.db");
    // The login string is encrypted before it is stored, as the connecting code expects, so the
    // failure comes from the missing driver and not from an unreadable setting.
    login.Encrypt();
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", login.c_str());
    FakeRequest fake;
    // The steps are done by hand because Run() has no reconnect step.
    worker->ecb = fake.Prepare();
    worker->ResetHeaders();
    worker->request->Init(worker->ecb);
    // On failure Reconnect sends the error page and ends the request itself, so its caller must
    // not answer again when it returns false.
    EXPECT_FALSE(worker->Reconnect(true));
    EXPECT_NE(fake.output.find("Error connecting to database: "), std::string::npos);
    EXPECT_EQ(fake.done, 1);
}

}  // namespace
