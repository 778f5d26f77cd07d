// Every stylesheet of the administration pages compiles and renders the page documents the
// pages write (the golden documents) into the controls their forms post.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/Exceptions.h"
#include "runtime/XSLTranslator.h"

namespace {

// Renders each administration stylesheet with the real translator and searches the HTML for one
// telling fragment. The input is either a short document written in the table or a golden document
// read by Golden, which ties the stylesheets to what the page tests expect the pages to write. A
// changed golden document can therefore break a case here.
std::string Golden(const char* name) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/admin/" + name + ".xml");
    std::stringstream text;
    // A file that cannot be opened gives an empty string and no error at this point; the problem
    // surfaces only when its case is rendered.
    text << in.rdbuf();
    return text.str();
}

// The fragments are chosen to depend on the data. In the log settings, type 3 with Error set to 1
// must give a checked box named "3.3", and page 1 of 3 must offer an "Older" link to page 2. An
// escaped ampersand must come out still escaped.
TEST(AdminStylesheets, RenderTheirPages) {
    const struct {
        const char* stylesheet;
        // This owns its text because Golden returns a temporary string; a plain pointer into it
        // would dangle once the table is built.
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
        {"dbmaintenanceresults.orv",
         "<root><Results Code=\"4\" Description=\"done\"><Reenter Name=\"PIN of the telephone "
         "extension A &amp; B\"/></Results></root>",
         "<li>PIN of the telephone extension A &amp; B</li>"},
        {"servers.orv", Golden("servers-list"),
         "href=\"server.orv?ID=1\">Main Server</a> (master)"},
        {"server.orv", Golden("server-new"), "name=\"Action\" value=\"insert\""},
        {"logconfig.orv",
         "<root><LogEntryType ID=\"3\" Description=\"Routing\" Informational=\"1\" "
         "Warning=\"0\" Error=\"1\" CriticalError=\"0\"/><LogPath>/var/log</LogPath>"
         "<LogToDb>1</LogToDb><DeleteLogs>0</DeleteLogs></root>",
         "name=\"3.3\" aria-label=\"Routing 3\" checked"},
        {"showlogs.orv", "<root><LogFile FileName=\"LOG1.txt\" Date=\"d\" Bytes=\"1 KB\"/></root>",
         "href=\"showlogdetails.orv?selectId=LOG1.txt\""},
        {"showlogdetails.orv",
         "<root><Log Date=\"08:00\" SeverityDesc=\"Warning\">hello</Log><Options "
         "selectId=\"L.txt\" "
         "SevInfo=\"1\" SevWarning=\"0\" SevError=\"0\" SevCritical=\"0\" LogEntryType=\"\" "
         "Component=\"0\" Time=\"\"/><Page LineCount=\"60\" Current=\"1\" Count=\"3\"/></root>",
         "CurrentPage=2\">Older</a>"},
        {"showdblogs.orv", Golden("showdblogs"),
         "href=\"showdblogdetails.orv?selectId=1&amp;LogServerId=1&amp;LogDate=03/05/2014\""},
        {"showdblogdetails.orv",
         "<root><None Description=\"No log entries match criteria\"/><Options ServerID=\"1\" "
         "LogDate=\"03/05/2014\" SevInfo=\"1\" SevWarning=\"1\" SevError=\"1\" "
         "SevCritical=\"1\" StartHr=\"00\"/><Page LineCount=\"0\" Current=\"1\" "
         "Count=\"1\"/></root>",
         "No log entries match criteria"},
    };
    CXSLTranslator xsl;
    // One translator serves all cases, so nothing can be tested if it cannot be created, and the
    // test stops here.
    ASSERT_EQ(xsl.Create(), 0);
    for (const auto& c : cases) {
        // The output is declared inside the loop, so HTML from an earlier case cannot satisfy a
        // later search.
        std::string xml = c.xml, html;
        try {
            xsl.Translate(xml, (std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet).c_str(),
                          html);
        } catch (const CORVException& e) {
            // The failure is recorded without ending the test: the search is skipped for this
            // stylesheet and the remaining ones are still rendered.
            ADD_FAILURE() << c.stylesheet << ": " << e.GetMessageText();
            continue;
        }
        EXPECT_NE(html.find(c.expected), std::string::npos) << c.stylesheet << "\n" << html;
    }
}

}  // namespace
