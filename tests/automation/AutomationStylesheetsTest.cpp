// The automation rule stylesheets render their page documents (the golden files) into the forms
// that post the fields the pages read.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Exceptions.h"
#include "runtime/XSLTranslator.h"

namespace {

// Turns a golden page document into HTML with a stylesheet from the web folder and looks for the
// pieces of the form that must be there. Render adds the DOCUMENT element with title and URL
// parameters just after the root tag, since the golden files are used without it, and returns the
// HTML for the test to search.
std::string Render(const std::string& stylesheet, const std::string& golden,
                   const std::string& urlParameters) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/automation/" + golden + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    EXPECT_NE(xml.find("<root>"), std::string::npos) << golden;
    xml.insert(xml.find("<root>") + 6, "<DOCUMENT><TITLE>Title</TITLE><URLPARAMETERS>" +
                                           urlParameters + "</URLPARAMETERS></DOCUMENT>");
    CXSLTranslator translator;
    EXPECT_EQ(translator.Create(), 0);
    std::string out;
    const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + stylesheet;
    try {
        translator.Translate(xml, path.c_str(), out);
    } catch (const CORVException& e) {
        // The failure is recorded and the test goes on, so one broken stylesheet does not hide the
        // results of the others.
        ADD_FAILURE() << stylesheet << ": " << e.GetMessageText();
    }
    return out;
}

TEST(AutomationStylesheets, RenderTheirDocuments) {
    struct Case {
        const char* stylesheet;
        const char* golden;
        const char* parameters;
        std::vector<std::string> parts;
    };
    // The ID in the URL parameters has to reach the form's data-query. ID 7 is paired with the
    // document of a new rule and still expects the reset button, whereas the last check below
    // finds none with ID 0. Each part is matched as plain text, so attribute order and quoting in
    // the output matter.
    const Case cases[] = {
        {"wmalerts.orv",
         "wmalerts-list",
         "",
         {"data-selection=\"SELECTID\"", "href=\"editwmalert.orv?ID=6\"", ">Alpha<", ">Eli<"}},
        {"editwmalert.orv",
         "editwmalert-new",
         "<ID>0</ID>",
         {"data-query=\"ID=0\"", "name=\"LowWaterMark\"", "value=\"5\"", "name=\"AlertOnTcID\"",
          "name=\"Group\"", "data-always", "Alert Inbox"}},
        {"editautoresponse.orv",
         "editautoresponse-new",
         "<ID>7</ID>",
         {"data-query=\"ID=7\"", "value=\"resetHitCount\"", "name=\"WhenToSendVal\"",
          "name=\"FooterLocation\"", "name=\"ReplyToName\"", ">General<"}},
    };
    for (const Case& c : cases) {
        const std::string html = Render(c.stylesheet, c.golden, c.parameters);
        for (const std::string& part : c.parts)
            EXPECT_NE(html.find(part), std::string::npos) << c.stylesheet << ": " << part;
    }
    // A new rule has no counters to reset.
    EXPECT_EQ(Render("editwmalert.orv", "editwmalert-new", "<ID>0</ID>").find("resetHitCount"),
              std::string::npos);
}

}  // namespace
