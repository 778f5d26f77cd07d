// The stylesheets of the agents, groups, preference and address-range pages render the
// documents those pages write (the golden files) with the stored values in their forms.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/XSLTranslator.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The golden page document with the request-wide element the runtime adds beside it.
std::string Document(const char* golden) {
    std::string xml =
        ReadFile(std::string(ORV_SOURCE_DIR) + "/tests/golden/agents/" + golden + ".xml");
    const std::string document =
        "<DOCUMENT><TITLE>Page</TITLE><URLPARAMETERS><SELECTID>2</SELECTID></URLPARAMETERS>"
        "</DOCUMENT>";
    if (xml.rfind("<root/>", 0) == 0) return "<root>" + document + "</root>";
    const size_t root = xml.find("<root>");
    if (root == std::string::npos) return xml;
    // Second-document elements after the root end are left out.
    const size_t end = xml.find("</root>");
    return "<root>" + document + xml.substr(root + 6, end - root - 6) + "</root>";
}

TEST(PeopleStylesheets, RenderTheirPageDocuments) {
    struct Case {
        const char* stylesheet;
        const char* golden;
        const char* expected;  // a piece of the HTML that shows the data arrived
    } cases[] = {
        {"agents.orv", "agents-list", "editagent.orv?selectId=2"},
        {"editagent.orv", "editagent-existing", "value=\"********\""},
        {"editagent.orv", "editagent-new", "value=\"CORP\""},
        {"groups.orv", "groups-list", "Administrator, Dana, Eli"},
        {"editgroup.orv", "editgroup-existing", "value=\"Support\""},
        {"ipranges.orv", "ipranges-agent", "value=\"255.255.255.255\""},
        {"agent_ipaccess.orv", "agent_ipaccess", "ipranges.orv?agentID=3"},
        {"group_ipaccess.orv", "agent_ipaccess", "No restrictions"},
        {"preferencegeneral.orv", "preferencegeneral", "id=\"ShowTicketBox\""},
        {"preferencesignatures.orv", "agents-list", "No signatures"},
        {"apreferences.orv", "agents-list", "preferencegeneral.orv?selectId="},
        {"agentpreferences.orv", "agents-list", "preferencesignatures.orv?selectId="},
        {"ipaccess.orv", "agents-list", "agent_ipaccess.orv"},
        {"agents.orv", "agents-list", "href=\"ntagents.orv\""},
        {"ntagents.orv", "ntagents-ldap",
         "editagent.orv?UserType=1&amp;Username=ann&amp;Name=Ann%20Archer"},
        {"xlrconfig.orv", "xlrconfig-saved", "value=\"********\""},
        {"xlragents.orv", "xlragents-users", "editagent.orv?UserType=2&amp;Username=ann"},
    };
    CXSLTranslator xsl;
    ASSERT_EQ(xsl.Create(), 0);
    for (const Case& c : cases) {
        std::string xml = Document(c.golden);
        std::string html;
        const std::string sheet = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        try {
            xsl.Translate(xml, sheet.c_str(), html);
        } catch (...) {
            ADD_FAILURE() << c.stylesheet << " does not render " << c.golden;
            continue;
        }
        EXPECT_NE(html.find(c.expected), std::string::npos) << c.stylesheet << ":\n" << html;
    }
}

}  // namespace
