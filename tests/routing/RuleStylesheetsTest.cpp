// The rule pages' stylesheets render their page documents (the golden files) into the forms
// and lists the scripts work on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/Exceptions.h"
#include "runtime/XSLTranslator.h"

namespace {

// Runs stylesheets from the web directory over stored page documents and checks the resulting HTML
// for expected fragments. Each row of the test's table pairs a stylesheet with a golden document
// and the text it must yield; Render completes the document, translates it and returns the HTML
// for the search. A CORVException from the translation is recorded as a non-fatal failure, so the
// remaining cases still run.
std::string Render(const char* stylesheet, const char* golden) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/routing/" + golden + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    // 6 is the length of "<root>", so the title element becomes the root's first child. The golden
    // file must hold that tag without attributes. For a missing file the text is empty, find gives
    // npos, npos + 6 wraps to 5 and insert throws std::out_of_range.
    xml.insert(xml.find("<root>") + 6, "<DOCUMENT><TITLE>Title</TITLE></DOCUMENT>");
    CXSLTranslator translator;
    EXPECT_EQ(translator.Create(), 0);
    std::string out;
    const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + stylesheet;
    try {
        translator.Translate(xml, path.c_str(), out);
    } catch (const CORVException& e) {
        ADD_FAILURE() << stylesheet << ": " << e.GetMessageText();
    }
    return out;
}

TEST(RuleStylesheets, RenderTheirDocuments) {
    struct Case {
        const char* stylesheet;
        const char* golden;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"routingrule.orv",
         "routingrule-stored",
         {"class=\"panel rule-editor\"", "data-id=\"1\"", "value=\"Sales mail\"",
          "name=\"MatchToAddressCollection\" size=\"60\" value=\"a@x.com,b@x.com\"",
          "<option value=\"3\" selected>Support</option>",
          "id=\"perc7\" data-skip=\"\" min=\"0\" "
          "max=\"100\" value=\"50\"",
          "class=\"mt-text\"", "<option value=\"5\" selected>Thanks \"for\" writing</option>"}},
        {"routingrule.orv", "routingrule-new", {"data-id=\"0\"", "<template>"}},
        {"routingrules.orv",
         "routingrules-list",
         {"data-page=\"routingrules.orv\"", "href=\"routingrule.orv?ID=2\"",
          "routingrules.orv?Action=sort&amp;SortBy=0&amp;SortAscending=0", "Not deleted"}},
        {"rroptions.orv", "rroptions", {"id=\"optionsForm\"", "name=\"CreateNewTicket\""}},
        {"processingrule.orv",
         "processingrule-stored",
         {"data-page=\"processingrule.orv\"", "value=\"invoice &lt;no&gt;\"",
          "<option value=\"3\" selected>"}},
        {"processingrules.orv", "processingrules-list", {"href=\"processingrule.orv?ID=3\""}},
    };
    for (const Case& c : cases) {
        const std::string html = Render(c.stylesheet, c.golden);
        // The search is byte for byte, so attribute order and escaping count: an ampersand in a
        // link must be listed as "&amp;".
        for (const std::string& part : c.parts)
            EXPECT_NE(html.find(part), std::string::npos)
                << c.stylesheet << " lacks " << part << "\n"
                << html;
    }
}

}  // namespace
