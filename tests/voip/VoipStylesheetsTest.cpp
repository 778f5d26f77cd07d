// The telephony pages' stylesheets compile and render what the pages write.
#include <gtest/gtest.h>

#include "runtime/XSLTranslator.h"

namespace {

TEST(VoipStylesheets, RenderThePagesDocuments) {
    // Each shown text is a fragment that depends on values in the document: ID 4 makes the server
    // form an update, while ID 0 makes the dialling code form an insert. Links are matched with
    // the ampersand escaped, as it stands in the rendered output.
    const struct {
        const char* stylesheet;
        const char* document;
        const char* shown;
    } cases[] = {
        {"voipconfig.orv",
         "<root><customsettings><voipintegration>1</voipintegration></customsettings></root>",
         "checked"},
        {"voipservers.orv",
         "<root><VoipServers><Server ID=\"4\" Description=\"Main\" IsEnabled=\"1\" TypeID=\"1\" "
         "IsDefault=\"1\" Url=\"pbx.local\" Port=\"80\"/></VoipServers><VoipServerTypes/></root>",
         "voipdialingcodes.orv?VSID=4"},
        {"voipserver.orv",
         "<root><Server ID=\"4\" Description=\"Main\" IsEnabled=\"1\" TypeID=\"1\" IsDefault=\"0\" "
         "Url=\"pbx.local\" Port=\"80\"/><VoipServerTypes><Type VSTID=\"1\" Description=\"HTTP\"/>"
         "</VoipServerTypes></root>",
         "value=\"update\""},
        {"voipdialingcodes.orv",
         "<root><VoipDialingCodes VSID=\"4\" ServerDescription=\"Main\"><DialingCode ID=\"7\" "
         "Description=\"Outside\" IsEnabled=\"1\" IsDefault=\"1\" DialingCode=\"9\"/>"
         "</VoipDialingCodes></root>",
         "voipdialingcode.orv?VSID=4&amp;ID=7"},
        {"voipdialingcode.orv",
         "<root><DialingCode ID=\"0\" VSID=\"4\" Description=\"\" IsEnabled=\"1\" IsDefault=\"0\" "
         "DialingCode=\"\"/></root>",
         "value=\"insert\""},
        {"voipextensions.orv",
         "<root><VoipExtensions><Extension ID=\"3\" Description=\"Desk\" IsEnabled=\"1\" "
         "ServerID=\"4\" IsDefault=\"1\" Extension=\"201\"/></VoipExtensions><VoipServers><Server "
         "VSID=\"4\" Description=\"Main\"/></VoipServers></root>",
         "<td>Main</td>"},
        {"voipextension.orv",
         "<root><Extension ID=\"3\" Description=\"Desk\" IsEnabled=\"1\" ServerID=\"4\" "
         "IsDefault=\"1\" Extension=\"201\" Pin=\"********\"/><VoipServers/></root>",
         "value=\"********\""},
        {"voipcall.orv",
         "<root><Contact ID=\"10\" Name=\"Ann\"/><Number CID=\"10\" NumberType=\"Home\" "
         "Number=\"555 1000\" PDID=\"101\"/><VoipCall IsTicket=\"0\"/><VoipExtensions/>"
         "<VoipServers/><VoipDialingCodes/></root>",
         "value=\"555 1000\""},
    };
    // One translator serves all cases, so the loop also covers using it again with a different
    // stylesheet. Create has to succeed before the first Translate.
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        // Adds the stylesheet name to failure messages, which would otherwise not tell the cases
        // apart.
        SCOPED_TRACE(c.stylesheet);
        std::string xml = c.document, out;
        // The source directory is fixed at build time, so the stylesheets are found whatever
        // directory the test is started from.
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        // A failed translation ends the whole test, as there is no output to search; a missing
        // fragment below only fails its own case, and the loop goes on.
        ASSERT_EQ(translator.Translate(xml, path.c_str(), out), 0);
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    }
}

}  // namespace
