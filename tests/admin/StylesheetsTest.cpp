// Every stylesheet of the administration pages compiles and renders the page documents the
// pages write (the golden documents) into the controls their forms post.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/Exceptions.h"
#include "runtime/XSLTranslator.h"

namespace {

std::string Golden(const char* name) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/admin/" + name + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AdminStylesheets, RenderTheirPages) {
    const struct {
        const char* stylesheet;
        std::string xml;
        const char* expected;
    } cases[] = {
        {"reportsysconfig.orv",
         "<root><Row Description=\"Database Type\" Value=\"SQLITE\"/></root>",
         "<td>Database Type</td><td>SQLITE</td>"},
        {"effectiverights.orv", Golden("effectiverights-first"), "name=\"TicketCategoryID\""},
        {"effectiverights.orv",
         "<root><EffectiveRights AgentGroup=\"0\" ObjectID=\"2\" Level=\"3\"/></root>",
         "<strong>Change</strong>"},
        {"securitysettings.orv", "<root><Settings ForceHTTPS=\"1\" SessionIPLock=\"0\"/></root>",
         "name=\"forcehttps\" checked"},
        {"customsettings.orv", Golden("customsettings-saved"),
         "name=\"SunAmPMEnd\" aria-label=\"AM or PM\"><option value=\"0\">AM</option><option "
         "value=\"1\" selected>PM"},
        {"customsettings.orv", Golden("customsettings-saved"),
         "name=\"chkEnableMyTickets\" value=\"1\" checked"},
        {"about.orv", Golden("about"), "Lumora Tidewell"},
        {"servers.orv", Golden("servers-list"),
         "href=\"server.orv?ID=1\">Main Server</a> (master)"},
        {"server.orv", Golden("server-new"), "name=\"Action\" value=\"insert\""},
    };
    CXSLTranslator xsl;
    ASSERT_EQ(xsl.Create(), 0);
    for (const auto& c : cases) {
        std::string xml = c.xml, html;
        try {
            xsl.Translate(xml, (std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet).c_str(),
                          html);
        } catch (const CORVException& e) {
            ADD_FAILURE() << c.stylesheet << ": " << e.GetMessageText();
            continue;
        }
        EXPECT_NE(html.find(c.expected), std::string::npos) << c.stylesheet << "\n" << html;
    }
}

}  // namespace
