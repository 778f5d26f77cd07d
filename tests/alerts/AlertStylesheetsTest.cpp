// The alert pages' stylesheets render their page documents (the golden files) into the lists
// and forms the scripts work on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Exceptions.h"
#include "runtime/XSLTranslator.h"

namespace {

// Reads a golden page document, splices in the title and URL parameters that the stylesheets also
// read, and returns the HTML the stylesheet makes of it. The golden file has to be there and
// contain a root tag without attributes, because the insertion point is found by that exact text.
std::string Render(const char* stylesheet, const char* golden, const char* urlParameters) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/alerts/" + golden + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    // The opening root tag is six characters long, so the new element lands right behind it as the
    // first child. The parameters go in unescaped: a case passes ready XML, such as an AGENTID
    // element holding 3.
    xml.insert(xml.find("<root>") + 6,
               std::string("<DOCUMENT><TITLE>Title</TITLE><URLPARAMETERS>") + urlParameters +
                   "</URLPARAMETERS></DOCUMENT>");
    CXSLTranslator translator;
    EXPECT_EQ(translator.Create(), 0);
    std::string out;
    const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + stylesheet;
    try {
        translator.Translate(xml, path.c_str(), out);
    } catch (const CORVException& e) {
        // A failed translation is recorded without stopping the test, so the remaining stylesheets
        // are still rendered.
        ADD_FAILURE() << stylesheet << ": " << e.GetMessageText();
    }
    return out;
}

TEST(AlertStylesheets, RenderTheirDocuments) {
    struct Case {
        const char* stylesheet;
        const char* golden;
        const char* parameters;
        std::vector<std::string> parts;
    };
    // Parts are matched as exact text of the finished HTML, so an ampersand inside an attribute is
    // written in its escaped form.
    const Case cases[] = {
        {"alertconfiglist.orv",
         "alertconfiglist-rows",
         "",
         {"data-selection=\"SelectID\"", "href=\"alertconfig.orv?SelectID=2\"", "Support (Group)"}},
        {"alertconfig.orv",
         "alertconfig-edit",
         "",
         {"data-query=\"SelectID=1\"", "name=\"TICKETBOX\"", "<option value=\"0\">Any TicketBox",
          "placeholder=\"help@example.com\"", "value=\"a@example.com\"",
          // The stored sender stays in the form, so saving again keeps it.
          "value=\"f@example.com\""}},
        {"myalerts.orv",
         "myalerts-list",
         "<AGENTID>3</AGENTID>",
         {"data-query=\"agentid=3\"", "Message Approved", "b@example.com"}},
        {"editmyalert.orv",
         "editmyalert-new",
         "<AGENTID>3</AGENTID>",
         {"data-query=\"agentid=3&amp;ID=0\"", "name=\"AlertEvent\"", "Ticket Assigned"}},
        {"alertlist.orv",
         "alertlist-own",
         "",
         {"action=\"alertlist.orv?TicketBoxView=30&amp;CurrentPage=1\"", "value=\"delete_all\"",
          "Message Needs Approval :: Re: order", "3 unread"}},
        {"viewalert.orv",
         "viewalert-escalated",
         "<ID>5</ID>",
         {"<a href=\"javascript:ViewTicketHistory('7');\">Ticket #7 :: Order &lt;late&gt;</a>",
          "action=\"viewalert.orv?ID=5\""}},
    };
    // The golden files are those the page tests compare with, so a changed page document is tried
    // on its stylesheet too.
    for (const Case& c : cases) {
        const std::string html = Render(c.stylesheet, c.golden, c.parameters);
        for (const std::string& part : c.parts)
            EXPECT_NE(html.find(part), std::string::npos) << c.stylesheet << ": " << part << "\n"
                                                          << html;
    }
}

}  // namespace
