// The ticket-box stylesheets render the documents their page writes: each golden document goes
// through its stylesheet and the HTML carries the controls the posted forms are built from.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/Exceptions.h"
#include "runtime/XSLTranslator.h"

namespace {

std::string Golden(const std::string& name) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/boxadmin/" + name + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    xml.replace(xml.find("<root>"), 6, "<root><DOCUMENT><TITLE>Boxes</TITLE></DOCUMENT>");
    return xml;
}

TEST(TicketBoxStylesheets, RenderTheirPages) {
    const struct {
        const char* stylesheet;
        const char* golden;
        std::vector<std::string> expected;
    } cases[] = {
        {"ticketboxes.orv",
         "ticketboxes-list",
         {"editticketbox.orv?ID=7", "ticketboxdelete.orv?ID=", "In use by a routing rule"}},
        {"editticketbox.orv",
         "editticketbox-existing",
         {"name=\"Name\"", "value=\"Returns\"", "name=\"PersonalData2\"", "value=\"Dock 4\"",
          "class=\"tf-use\" value=\"5\" aria-label=\"Used\" checked", "name=\"AutoActionTarget1\"",
          "class=\"agent\" value=\"2\" checked", "value=\"move\"", "scripts/ticketbox.js",
          // Numbers stored for the box are picked by name; one outside the names stays.
          "<option value=\"60\">Thanks for writing</option>",
          "<option value=\"1\" selected>Address only</option>",
          "<option value=\"2\" selected>Setting 2</option>",
          "<option value=\"1\" selected>Between the answer and the quoted message</option>"}},
        {"editticketbox.orv",
         "editticketbox-new",
         {"value=\"insert\"", "class=\"agent\" value=\"3\"", "Select Message Destination"}},
    };
    for (const auto& c : cases) {
        CXSLTranslator translator;
        ASSERT_EQ(translator.Create(), 0);
        std::string html;
        std::string xml = Golden(c.golden);
        try {
            translator.Translate(
                xml, (std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet).c_str(), html);
        } catch (const CORVException& e) {
            ADD_FAILURE() << c.stylesheet << ": " << e.GetMessageText();
        }
        for (const std::string& text : c.expected)
            EXPECT_NE(html.find(text), std::string::npos) << c.golden << " lacks " << text;
        // A box not yet stored has no tickets to move, change or delete.
        if (std::string(c.golden) == "editticketbox-new")
            EXPECT_EQ(html.find("value=\"deleteAll\""), std::string::npos);
    }
}

}  // namespace
