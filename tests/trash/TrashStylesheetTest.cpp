// The deleted-items stylesheet renders the page document into the list, the agent filter and
// the action buttons the form posts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/Exceptions.h"
#include "runtime/XSLTranslator.h"

// Runs the golden document of the deleted-items page through the page's stylesheet and looks for
// fragments of the HTML.
TEST(TrashStylesheet, RendersListFilterAndActions) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/trash/deleteditems-tickets.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    // The 6 is the length of "<root>", so the added block lands just inside the root element.
    xml.insert(xml.find("<root>") + 6,
               "<DOCUMENT><TITLE>Deleted Items</TITLE><URLPARAMETERS/></DOCUMENT>");
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    std::string html;
    try {
        translator.Translate(xml, ORV_SOURCE_DIR "/web/deleteditems.orv", html);
    } catch (const CORVException& e) {
        FAIL() << e.GetMessageText();
    }
    // The document shows the last page of three trashed tickets at two rows a page, hence badge 3,
    // CurrentPage=2 and "Previous". "Old &lt;b&gt;" proves that markup in a name stays escaped.
    for (const char* part :
         {"action=\"deleteditems.orv?VIEW=1&amp;AGENTFILTER=-1&amp;CurrentPage=2\"",
          "data-selection=\"IDCOLLECTION\"",
          "aria-current=\"page\">Tickets <span class=\"badge count\">3</span>",
          "href=\"deleteditems.orv?VIEW=2\"", "<option value=\"-1\" selected", "-- System -- (1)",
          "value=\"restore_selected\"", "value=\"destroy_all\"", "Old &lt;b&gt;", "Previous"})
        EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
}
