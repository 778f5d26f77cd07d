// The stylesheets of the standard-response, signature and system-address pages compile and
// render the documents the pages write (the golden documents where there are some).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runtime/XSLTranslator.h"

namespace {

// Renders sample documents with the web stylesheets and looks for one telling piece of text in
// each result. A document is either a golden file, read by Golden from the source tree, or XML
// written in the table. Golden answers an empty string when the file can't be opened, and the test
// relies on that to stop before translating. One translator serves all cases, so Create must
// succeed first.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/stdresp/" + name + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StdRespStylesheets, RenderThePagesDocuments) {
    // One document may serve several stylesheets: the category list is rendered by three of them,
    // each looked at for a different text. The inline documents cover cases such as a group
    // without signatures.
    const struct {
        const char* stylesheet;
        const char* document;  // a golden document, or the XML itself
        const char* shown;
    } cases[] = {
        {"stdrespcategories.orv", "stdrespcategories-list", "editstdrespcategory.orv?selectId=10"},
        {"standardresponse_menu.orv", "stdrespcategories-list", "stdresponselist.orv?ID=11"},
        {"liststdrespcategories.orv", "stdrespcategories-list", "Sales"},
        {"editstdrespcategory.orv", "editstdrespcategory-show", "selectId=12"},
        {"stdresponselist.orv", "stdresponselist-category", "Partial refund"},
        {"stdresponselist.orv", "stdresponselist-favorites", "My Favorites"},
        // The body was converted to HTML by the page: its escaped brackets stay text.
        {"stdresponse.orv", "stdresponse-show", "Line one<br/>Line &lt;two&gt;"},
        {"editstdresponse.orv", "editstdresponse-edit", "<option value=\"0\">Uncategorized"},
        {"signatures_agent.orv", "signatures-agent", "Ticket box Sales"},
        {"editsignaturepref.orv",
         "<root><Signatures Type=\"Agent\" ID=\"2\" Name=\"Dana\"><Signature ID=\"1\" "
         "Name=\"Formal\" "
         "ActualID=\"7\" ObjectTypeID=\"2\"><![CDATA[<b>Hi</b>]]></Signature></Signatures>"
         "<TicketBoxNames><TicketBox ID=\"7\" Name=\"Sales\"/></TicketBoxNames></root>",
         "&lt;b&gt;Hi&lt;/b&gt;</textarea>"},
        {"editsignaturepref.orv",
         "<root><Signatures Type=\"Group\" ID=\"3\" Name=\"Support\"/></root>",
         "data-next=\"signatures_group.orv?GroupID=3\""},
        {"systememailaddress.orv",
         "<root><SystemEmailAddress><![CDATA[help@example.com]]></SystemEmailAddress></root>",
         "value=\"help@example.com\""},
    };
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stylesheet);
        // A leading "<" marks inline XML; anything else is the name of a golden document.
        std::string xml = c.document[0] == '<' ? c.document : Golden(c.document);
        // Stops at a golden file that is missing or empty, so it isn't mistaken for a stylesheet
        // that fails.
        ASSERT_FALSE(xml.empty());
        std::string out;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        ASSERT_EQ(translator.Translate(xml, path.c_str(), out), 0);
        // A text that isn't found lets the remaining cases run, while a failed translation ends
        // the test.
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    }
}

}  // namespace
