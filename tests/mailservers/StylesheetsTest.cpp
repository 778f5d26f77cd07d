// The mail-server stylesheets render the documents their pages write: the golden documents go
// through each stylesheet, and what a browser needs to work the page is in the HTML.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/Exceptions.h"
#include "runtime/XSLTranslator.h"

namespace {

// Reads a golden document from the source tree and adds the title block that the stylesheets are
// given along with the page's own data.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/mailservers/" + name + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    // The 6 is the length of "<root>", so the tag is replaced by itself plus the title block. If
    // the file cannot be read the text is empty, find returns npos and replace throws, which fails
    // the test.
    xml.replace(xml.find("<root>"), 6, "<root><DOCUMENT><TITLE>Mail</TITLE></DOCUMENT>");
    return xml;
}

// Create reports trouble by its return value and Translate by an exception, so both are checked.
// After an exception the failure is recorded and the HTML gathered so far is returned.
std::string Render(const char* stylesheet, std::string xml) {
    CXSLTranslator translator;
    EXPECT_EQ(translator.Create(), 0);
    std::string html;
    try {
        translator.Translate(xml, (std::string(ORV_SOURCE_DIR) + "/web/" + stylesheet).c_str(),
                             html);
    } catch (const CORVException& e) {
        ADD_FAILURE() << stylesheet << ": " << e.GetMessageText();
    }
    return html;
}

// Five cases use the golden documents that the page tests compare against, so a change there can
// alter the fragments expected here: the order numbered 14 and the source with USER=in come from
// those tests' data. The two login-test pages have their documents written out in place.
TEST(MailServerStylesheets, RenderTheirPages) {
    const struct {
        const char* stylesheet;
        std::string xml;
        std::vector<std::string> expected;
    } cases[] = {
        {"messagesources.orv",
         Golden("messagesources-list"),
         {"Support &lt;inbox&gt;", "name=\"selectId\" value=\"1\"", "value=\"checkMail\""}},
        {"messagesource.orv",
         Golden("messagesource-edit"),
         {"class=\"panel mailserver-form\" data-id=\"1\"",
          "name=\"AuthPassword\" type=\"password\" "
          "value=\"********\"",
          "data-js=\"Support \\u003Cinbox\\u003E\"", "scripts/mailservers.js",
          "<option value=\"1\" selected>Relay</option>", "Collector"}},
        {"messagedestinations.orv",
         Golden("messagedestinations-list"),
         {"deliveryfailures.orv?ID=1", "Default", "value=\"makedefault\""}},
        {"messagedestination.orv",
         Golden("messagedestination-edit"),
         {"name=\"AuthPass\" type=\"password\" value=\"********\"", "data-test=\"md\"",
          "pop.example.com, USER=in, PORT=110"}},
        {"deliveryfailures.orv",
         Golden("deliveryfailures"),
         {"deliveryfailures.orv?ID=1", "Re: &lt;order&gt; 14", "value=\"respool_olderthan\""}},
        {"testlogin.orv",
         "<root><DOCUMENT><TITLE>Login Test</TITLE></DOCUMENT><Test "
         "URL=\"/testloginresults.orv?OutputXML=1\" qu=\"md\" pt=\"25\" ho=\"smtp.example.com\" "
         "un=\"desk\" pw=\"********\" ct=\"9\" sl=\"0\" sm=\"0\"/></root>",
         {"data-results=\"/testloginresults.orv?OutputXML=1\"", "smtp.example.com:25"}},
        {"testloginresults.orv",
         "<root><DOCUMENT><TITLE>Results</TITLE></DOCUMENT><LoginTestResults Code=\"2\" "
         "Description=\"Test successful\"/></root>",
         {"Test successful"}},
    };
    for (const auto& c : cases) {
        // Each page is rendered once and searched for all its fragments. A missing one does not
        // stop the loop, so a single run reports everything that is absent, together with the
        // HTML.
        const std::string html = Render(c.stylesheet, c.xml);
        for (const std::string& part : c.expected)
            EXPECT_NE(html.find(part), std::string::npos) << c.stylesheet << ": " << part << "\n"
                                                          << html;
    }
}

}  // namespace
