// The stylesheets of the ticket-box list pages render the documents the pages write (the golden
// documents) into the links and controls their forms post.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/Exceptions.h"
#include "runtime/XSLTranslator.h"

namespace {

// Translates one document for each list and edit page of the box lists through its stylesheet and
// looks for a telling piece of the HTML, such as a link or a form control. Some documents are the
// golden files that the page tests compare with, so a change in what a page writes also reaches
// its stylesheet here; the others are short literals.
std::string Golden(const char* name) {
    // A file that cannot be opened gives an empty string and no error here; it only shows when the
    // case fails.
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/boxref/" + name + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BoxListStylesheets, RenderTheirPages) {
    // A stylesheet may appear twice to have two pieces of its output checked.
    const struct {
        const char* stylesheet;
        std::string xml;
        const char* expected;
    } cases[] = {
        {"editticketboxfooter.orv", Golden("editticketboxfooter-show"),
         "name=\"FOOTERTEXT\" rows=\"12\" cols=\"80\">Line one &amp; two</textarea>"},
        {"ticketboxfooters.orv", "<root><TicketBoxFooter ID=\"4\" Description=\"Legal\"/></root>",
         "href=\"editticketboxfooter.orv?selectId=4\">Legal</a>"},
        {"editticketboxheader.orv",
         "<root><TicketBoxHeader ID=\"0\" Description=\"\"><![CDATA[\n]]></TicketBoxHeader></root>",
         "name=\"ID\" value=\"0\""},
        {"ticketboxheaders.orv", "<root><TicketBoxHeader ID=\"2\" Description=\"Top\"/></root>",
         "data-fields=\"Action=delete\""},
        {"ticketboxowners.orv", Golden("ticketboxowners-list"),
         "href=\"editticketboxowner.orv?ID=2\">North</a>"},
        {"editticketboxowner.orv", "<root><TicketBoxOwner Description=\"East\"/></root>",
         "value=\"East\""},
        {"ticketcategories.orv", Golden("ticketcategories-list"),
         "href=\"editticketcategory.orv?ID=3\">Third</a>"},
        {"editticketcategory.orv",
         "<root><TicketCategory Description=\"Returns\" ID=\"2\"/></root>", "value=\"Returns\""},
        {"ticketfields.orv",
         "<root><TicketFields><TicketField ID=\"5\" Description=\"Region\"/>"
         "</TicketFields></root>",
         "href=\"editticketfield.orv?ID=5\">Region</a>"},
        {"editticketfield.orv", Golden("editticketfield-show"),
         "name=\"TFCollection\" value=\"1,8,7\""},
        {"editticketfield.orv", Golden("editticketfield-show"),
         "name=\"DefaultValue7\" data-maxchars=\"255\" value=\"EU\""},
    };
    CXSLTranslator xsl;
    // One translator serves all cases, so nothing below makes sense if it cannot be created.
    ASSERT_EQ(xsl.Create(), 0);
    for (const auto& c : cases) {
        std::string xml = c.xml, html;
        try {
            xsl.Translate(xml, (std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet).c_str(),
                          html);
        } catch (const CORVException& e) {
            // The failure is recorded and the loop goes on, so one broken stylesheet does not hide
            // the rest.
            ADD_FAILURE() << c.stylesheet << ": " << e.GetMessageText();
            continue;
        }
        EXPECT_NE(html.find(c.expected), std::string::npos) << c.stylesheet << "\n" << html;
    }
}

}  // namespace
