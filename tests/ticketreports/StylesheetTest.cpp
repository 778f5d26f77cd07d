// The ticket report stylesheets render what the pages write: a picker of several objects that
// sends its choices as one list (chosen ones marked again), the rows with their totals, and the
// chart type that lets the distribution page run from its form.
#include "pages/reports/ReportStdResp.h"
#include "pages/reports/ReportTicketBoxDetails.h"
#include "pages/reports/ReportTicketCountSum.h"
#include "pages/reports/ReportTicketsOpen.h"
#include "runtime/XSLTranslator.h"
#include "tests/ticketreports/TicketReportsFixture.h"

namespace {

// Runs a report page, feeds the document it wrote through the matching stylesheet and looks for
// pieces of the resulting HTML. Render works on the document of the last Run, so each Run has to
// come directly before the Render that checks it. ExpectParts then searches the HTML for fixed
// fragments, which leaves the rest of the layout free to change. The URL parameters given to
// Render must repeat those of the request, since Run does not pass them on.
class TicketReportStylesheets : public TicketReports {
protected:
    // The page document as the runtime renders it, with the request's file name and URL
    // parameters.
    std::string Render(const char* sheet, const std::string& urlParameters,
                       const char* fileName = nullptr) {
        std::string xml = w->Xml();
        // The request data becomes the first child of the root element; 6 is the length of its
        // opening tag.
        xml.insert(xml.find("<root>") + 6, std::string("<DOCUMENT><TITLE></TITLE><FILENAME>") +
                                               (fileName ? fileName : sheet) +
                                               "</FILENAME><URLPARAMETERS>" + urlParameters +
                                               "</URLPARAMETERS></DOCUMENT>");
        CXSLTranslator xsl;
        // ASSERT and FAIL cannot be used in a function that returns a value, so a problem is
        // recorded and the caller goes on with whatever html holds.
        EXPECT_EQ(xsl.Create(), 0);
        std::string html;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + sheet;
        try {
            xsl.Translate(xml, path.c_str(), html);
        } catch (...) {
            ADD_FAILURE() << DescribeCurrentException();
        }
        return html;
    }
    // The parts may occur in any order, and each missing one is reported on its own with the whole
    // page.
    void ExpectParts(const std::string& html, std::initializer_list<const char*> parts) {
        for (const char* part : parts)
            EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
    }
};

TEST_P(TicketReportStylesheets, PickersOfSeveralAndRows) {
    ASSERT_EQ(Run<CReportTicketBoxDetails>(std::string("type=1&TBIDCollection=7,8&MAX_LINES=9&") +
                                           kMarch),
              "");
    // Boxes 7 and 8 were requested, so both options are selected again while Inbox is not. The 50%
    // in the Billing row is 1 of 2.
    ExpectParts(
        Render("reportticketboxdetails.orv", "<TYPE>1</TYPE><TBIDCOLLECTION>7,8</TBIDCOLLECTION>"),
        {"<input type=\"hidden\" name=\"type\" value=\"1\">",
         "<input type=\"hidden\" name=\"TBIDCollection\" value=\"\">",
         "multiple size=\"6\" data-collect=\"TBIDCollection\"",
         "<option value=\"8\" selected>Billing</option>",
         "<option value=\"7\" selected>Sales</option>", "<option value=\"1\">Inbox</option>",
         "<td>Billing</td><td>Eli</td><td>1</td><td>1</td><td>2</td><td>50%</td>",
         "<tr class=\"total total-1\"><td>Billing Total</td>",
         "<tr class=\"total total-2\"><td>Grand Total</td>"});

    ASSERT_EQ(
        Run<CReportTicketsOpen>(std::string("type=owner&IDCollection=-1&MAX_LINES=9&") + kMarch),
        "");
    // Tickets without an owner are grouped under None with their own total, and markup in stored
    // text must come out escaped.
    ExpectParts(
        Render("reportticketsopen.orv", "<TYPE>owner</TYPE><IDCOLLECTION>-1</IDCOLLECTION>"),
        {"data-collect=\"IDCollection\"", "<option value=\"-1\" selected>-- ALL --</option>",
         "<th>Owner</th><th>ID</th><th>Subject</th>",
         "<th>Ticket box</th><th>Category</th><th>Days Created</th>",
         "<td>None</td><td><a href=\"tickethistory.orv?ID=103\">103</a></td><td>On hold</td>",
         "<td>&lt;b&gt;VIP&lt;/b&gt;</td>", "<td>None Total</td><td>2</td>"});

    ASSERT_EQ(Run<CReportTicketCountSum>(
                  std::string("type=ticketcategory&IDCollection=1&MAX_LINES=9&") + kMarch),
              "");
    // The share is again part of the row's total: 1 of 5 gives 20%.
    ExpectParts(Render("reportticketcountsum.orv", "<TYPE>ticketcategory</TYPE>"),
                {"<th>Ticket Category</th><th>Open</th>",
                 "<td>General</td><td>4</td><td>1</td><td>5</td><td>20%</td>"});
}

TEST_P(TicketReportStylesheets, DistributionFormAsksForAChart) {
    ASSERT_EQ(Run<CReportStdResp>("type=category"), "");
    // This page is rendered by the shared report.orv, so the file name is passed separately from
    // the sheet.
    ExpectParts(Render("report.orv", "<TYPE>category</TYPE>", "reportstdresp.orv"),
                {"<input type=\"hidden\" name=\"graph_type\" value=\"bar\">"});
    ASSERT_EQ(Run<CReportTicketsOpen>("type=ticketbox"), "");
    // Only absence is checked here, so a translation that throws shows up through the failure
    // Render records, not through this comparison.
    EXPECT_EQ(Render("reportticketsopen.orv", "").find("graph_type"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, TicketReportStylesheets, REPORT_DB_KINDS);

}  // namespace
