// The virus pages' stylesheets render the golden documents their pages write, with the fields
// and buttons their posts need.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/Exceptions.h"
#include "runtime/XSLTranslator.h"

namespace {

// Renders golden documents of the virus pages through their stylesheets and looks for fragments of
// the HTML. Golden loads a document and adds the title block, and the test gives each one to a new
// translator.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/virus/" + name + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    // Replacing the six characters of "<root>" writes the tag back with the block behind it. A
    // file that cannot be read gives empty text, and replace then throws out_of_range.
    xml.replace(xml.find("<root>"), 6, "<root><DOCUMENT><TITLE>Virus</TITLE></DOCUMENT>");
    return xml;
}

TEST(VirusStylesheets, RenderTheirPages) {
    const struct {
        const char* stylesheet;
        std::string xml;
        std::vector<std::string> expected;
    } cases[] = {
        {"quarantine.orv",
         Golden("quarantine-list"),
         {"name=\"selectId\" value=\"3\"", "value=\"restore\"", "value=\"repairall\"",
          "ROOT/quarantine/b.exe", "Page 1 of 1"}},
        {"virusconfig.orv",
         Golden("virusconfig-show"),
         {"name=\"IsEnabled\"", "<option value=\"2\" selected", "name=\"SuspiciousAction\"",
          "value=\"/srv/quarantine\""}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.stylesheet);
        CXSLTranslator translator;
        ASSERT_EQ(translator.Create(), 0);
        std::string html, xml = c.xml;
        try {
            translator.Translate(
                xml, (std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet).c_str(), html);
        } catch (const CORVException& e) {
            // Unlike FAIL, this does not leave the test, so the other stylesheet is still tried.
            ADD_FAILURE() << e.GetMessageText();
        }
        for (const std::string& text : c.expected)
            EXPECT_NE(html.find(text), std::string::npos) << text << "\n" << html;
    }
}

}  // namespace
