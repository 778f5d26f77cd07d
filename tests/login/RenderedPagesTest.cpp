// Answers of a logged-in browser over loopback: the real host loads the extension and the test
// checks status lines, header blocks and bodies of a rendered page, the 404 answer, raw XML, a
// script request and a page rendered from its stylesheet alone; and the protective headers that
// every kind of answer carries, the host's static files and refusals included.
#include <gtest/gtest.h>

#include "LiveSystem.h"
#include "platform/ProtectiveHeaders.h"

namespace {

void ExpectProtectiveHeaders(const HttpAnswer& answer, const std::string& what) {
    for (const auto& [name, value] : kProtectiveHeaders)
        EXPECT_EQ(answer.Header(name), value) << what << ": " << answer.headers;
    EXPECT_EQ(answer.headers.find("X-UA-Compatible"), std::string::npos) << what;
}

TEST(RenderedPages, StatusLinesHeadersAndBodiesOfEachKindOfAnswer) {
    LiveSystem sys;
    const std::string cookie = sys.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(cookie.empty());

    const HttpAnswer page = sys.Request("GET", "/about.orv", cookie);
    EXPECT_EQ(page.statusLine, "HTTP/1.1 200 OK");
    EXPECT_NE(page.headers.find("Cache-Control: no-cache\r\nExpires: -1\r\nContent-type: "
                                "text/html\r\nContent-length: " +
                                std::to_string(page.body.size()) + "\r\n"),
              std::string::npos)
        << page.headers;
    EXPECT_NE(page.body.find("<title>About Lumora Tidewell</title>"), std::string::npos)
        << page.body;
    EXPECT_EQ(page.body.substr(page.body.size() - 13), "</root></XML>");

    const HttpAnswer missing = sys.Request("GET", "/nosuchpage.orv", cookie);
    EXPECT_EQ(missing.statusLine, "HTTP/1.1 404 Object not found.");
    EXPECT_NE(missing.body.find("<title>Page not found</title>"), std::string::npos)
        << missing.body;
    EXPECT_NE(missing.body.find("class=\"page-header\""), std::string::npos);

    const HttpAnswer xml = sys.Request("GET", "/ticketboxlist.orv?OutputXML=1", cookie);
    EXPECT_EQ(xml.statusLine, "HTTP/1.1 200 OK");
    EXPECT_NE(xml.headers.find("Content-type: text/xml\r\n"), std::string::npos);
    EXPECT_EQ(xml.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><root>", 0), 0u);
    EXPECT_NE(xml.body.find("<TITLE>Ticket Boxes</TITLE>"), std::string::npos);

    const HttpAnswer script =
        sys.Send("POST", "/nosuchpage.orv?POSTXML=1", cookie, "<root><Form><A>1</A></Form></root>",
                 "Content-Type: text/xml\r\nX-ORV-Token: " + sys.TokenOf(cookie) + "\r\n");
    EXPECT_EQ(script.statusLine, "HTTP/1.1 200 OK");
    EXPECT_NE(script.headers.find("Content-type: text/xml\r\n"), std::string::npos);

    // A stylesheet-only row runs no page: it renders from the session and the URL alone.
    const HttpAnswer dialog = sys.Request("GET", "/colorselect.orv?field=x", cookie);
    EXPECT_EQ(dialog.statusLine, "HTTP/1.1 200 OK");
    EXPECT_NE(dialog.body.find("<title>Color Select</title>"), std::string::npos) << dialog.body;
    EXPECT_NE(dialog.body.find("<FIELD>x</FIELD>"), std::string::npos) << dialog.body;

    const HttpAnswer download = sys.Request("GET", "/reportsysconfig.orv?Action=download", cookie);
    EXPECT_NE(download.Header("Content-disposition").find("attachment"), std::string::npos)
        << download.headers;
    const HttpAnswer redirect = sys.Request("GET", "/formdump.orv");  // no session: login page
    const HttpAnswer file = sys.Request("GET", "/scripts/orv.js");
    EXPECT_EQ(file.status, 200);
    const HttpAnswer noFile = sys.Request("GET", "/scripts/nosuchfile.js");
    EXPECT_EQ(noFile.status, 404);
    const std::pair<const char*, const HttpAnswer*> answers[] = {
        {"page", &page},      {"404 page", &missing}, {"raw XML", &xml},
        {"script", &script},  {"dialog", &dialog},    {"download", &download},
        {"login", &redirect}, {"file", &file},        {"missing file", &noFile}};
    for (const auto& [what, answer] : answers) ExpectProtectiveHeaders(*answer, what);
}

// Deleting a schedule removes its result files from the report folder, which the installation
// must therefore name.
TEST(RenderedPages, AScheduledReportIsDeletedOnTheInstallationSetupMade) {
    LiveSystem sys;
    const std::string cookie = sys.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(cookie.empty());
    sys.Exec(
        "INSERT INTO ReportScheduled (ScheduledReportID,Description,ReportID,IsCustom,IsEnabled,"
        "OwnerID,CreatedBy,EditedBy,LastResultCode,RunFreq,RunOn,RunAtHour,RunAtMin,TargetID) "
        "VALUES (5,'Weekly',1,0,1,1,1,1,2,1,1,9,0,-1)");
    const HttpAnswer deleted = sys.Request("POST", "/scheduledreports.orv?POSTXML=1", cookie,
                                           "<root><Form><Action>delete</Action><ID>5</ID>"
                                           "</Form></root>");
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.body.find("ReportPath"), std::string::npos) << deleted.body;
    EXPECT_EQ(sys.QueryInt("SELECT COUNT(*) FROM ReportScheduled"), 0) << deleted.body;
}

}  // namespace
