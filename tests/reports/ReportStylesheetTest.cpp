// The report stylesheets render what the pages write: the form fields under the names the pages
// read back, names from the database shown once escaped, the rows with their bars, and the print
// frame.
#include "pages/reports/ReportBusy.h"
#include "pages/reports/ReportOutboundMsgs.h"
#include "runtime/XSLTranslator.h"
#include "tests/reports/ReportsFixture.h"

namespace {

// Takes the document of a page that has just run through the real stylesheet and lets the tests
// look for pieces of the resulting HTML.
class ReportStylesheets : public ReportPages {
protected:
    // The page document as the runtime renders it, with the request's URL parameters.
    std::string Render(const char* sheet, const std::string& urlParameters) {
        // The page has to be run first. The inserted block goes directly behind the opening root
        // tag, whose length is the 6, and urlParameters is pasted in as XML markup.
        std::string xml = w->Xml();
        xml.insert(xml.find("<root>") + 6, "<DOCUMENT><TITLE></TITLE><URLPARAMETERS>" +
                                               urlParameters + "</URLPARAMETERS></DOCUMENT>");
        CXSLTranslator xsl;
        EXPECT_EQ(xsl.Create(), 0);
        std::string html;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + sheet;
        // A translation error becomes a test failure with its description. The HTML is still
        // returned, so the caller's own checks run as well.
        try {
            xsl.Translate(xml, path.c_str(), html);
        } catch (...) {
            ADD_FAILURE() << DescribeCurrentException();
        }
        return html;
    }
};

// One message at 9 AM and two at 10 AM, so 9 AM has 1 of 3, or 33.33 percent. The bars are scaled
// to the busiest row and not to the total: 10 AM gets 100% and 9 AM gets 50%.
TEST_P(ReportStylesheets, ReportFormAndRows) {
    Inbound("2013-03-05 09:05:00");
    Inbound("2013-03-05 10:05:00", 9);
    Inbound("2013-03-06 10:05:00", 9);
    ASSERT_EQ(Run<CReportBusy>("type=hour&TICKETBOX=-1&START_DATE=3,1,2013&END_DATE=3,31,2013"),
              "");
    // The type comes from the URL parameters and returns as a hidden field, so submitting the form
    // keeps the kind of report.
    const std::string html = Render("report.orv", "<TYPE>hour</TYPE>");
    // The box name must be escaped exactly once: unescaped it would be a tag, and escaped twice it
    // would show as &amp;lt;VIP.
    for (const char* part : {
             "<title>Busiest Hour of the Day</title>",
             "<input type=\"hidden\" name=\"type\" value=\"hour\">",
             "name=\"TICKETBOX\"",
             "name=\"DATE_RANGE_SEL\"",
             "<option value=\"9\">&lt;VIP&gt;</option>",
             "<td rowspan=\"2\">",
             "<p class=\"subtitle\">All TicketBoxes [3/1/2013 - 3/31/2013]</p>",
             "<th>Hour</th>",
             "<td>9 AM</td><td>1</td><td>33.33</td>",
             "<span style=\"width:100%;background:#3399CC\"></span>",
             "<span style=\"width:50%;background:#C2A00E\"></span>",
         })
        EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
}

// There is no outbound mail, so a limit of 0 leads to the empty result and not to the limit
// notice.
TEST_P(ReportStylesheets, CheckBoxEmptyResultAndLimitNotice) {
    Inbound("2013-03-05 09:05:00");
    ASSERT_EQ(Run<CReportOutboundMsgs>("type=ticketbox&TICKETBOX=7&INCLUDE_AUTO=on&MAX_LINES=0&"
                                       "SUMMARY_PERIOD_SEL=1&START_DATE=3,1,2013&"
                                       "END_DATE=3,31,2013"),
              "");
    std::string html = Render("report.orv", "<TYPE>ticketbox</TYPE>");
    EXPECT_NE(html.find("<input type=\"checkbox\" name=\"include_auto\" checked>"),
              std::string::npos)
        << html;
    // A limit of 0 must come back as 0 in the field, not as an empty box.
    EXPECT_NE(html.find("name=\"MAX_LINES\" size=\"4\" data-maxchars=\"4\" value=\"0\""),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<p class=\"empty\">No results returned</p>"), std::string::npos) << html;
}

// The print page carries no report itself, only the print date and the area found by its id.
TEST_P(ReportStylesheets, PrintFrame) {
    w->Begin("/printreport.orv", "");
    CPrintReport page(&w->request);
    PageEntry_t entry;
    page.Run(entry);
    const std::string html = Render("printreport.orv", "");
    EXPECT_NE(html.find("<p class=\"printed\">Printed "), std::string::npos) << html;
    EXPECT_NE(html.find("id=\"printArea\""), std::string::npos) << html;
}

INSTANTIATE_TEST_SUITE_P(Db, ReportStylesheets, REPORT_DB_KINDS);

}  // namespace
