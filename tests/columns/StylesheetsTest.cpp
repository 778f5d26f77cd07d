// The column, folder and subscription stylesheets render the documents their pages write (the
// golden files) with the stored switches in their forms.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/XSLTranslator.h"

namespace {

// The golden files are turned into input for the stylesheets, and each rendered page is searched
// for one piece of HTML that shows stored data reached it. Document cuts the page's own root out
// of a golden file and adds a title block; the test then passes the result through one shared
// translator, sheet by sheet.
std::string Document(const char* golden) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/columns/" + golden + ".xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    const size_t root = xml.find("<root>");
    const size_t end = xml.find("</root>");
    if (root == std::string::npos || end == std::string::npos) return xml;
    // Both 6s are the length of "<root>". For "<root><A/></root>" root is 0 and end is 10, so the
    // four characters "<A/>" are kept; text outside the root is dropped.
    return "<root><DOCUMENT><TITLE>Page</TITLE></DOCUMENT>" + xml.substr(root + 6, end - root - 6) +
           "</root>";
}

TEST(ViewStylesheets, RenderTheirPageDocuments) {
    struct Case {
        const char* stylesheet;
        const char* golden;
        const char* expected;
    } cases[] = {
        {"editcolumns.orv", "editcolumns-mytickets", "name=\"TF2\" checked"},
        {"editcolumns.orv", "editcolumns-mytickets", "name=\"ShowState\" checked"},
        {"customticketboxviews.orv", "customticketboxviews-list", "name=\"txtFolder\""},
        {"PreferenceAgents.orv", "PreferenceAgents-list", "value=\"3\""},
        {"PreferenceTicketboxes.orv", "PreferenceTicketboxes-list", "<td>Sales</td>"},
    };
    CXSLTranslator xsl;
    ASSERT_EQ(xsl.Create(), 0);
    for (const Case& c : cases) {
        std::string xml = Document(c.golden);
        std::string html;
        const std::string sheet = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        // An exception is recorded as a failure of this case alone, so the remaining stylesheets
        // are still tried.
        try {
            xsl.Translate(xml, sheet.c_str(), html);
        } catch (...) {
            ADD_FAILURE() << c.stylesheet << " does not render " << c.golden;
            continue;
        }
        EXPECT_NE(html.find(c.expected), std::string::npos) << c.stylesheet << ":\n" << html;
    }
}

}  // namespace
