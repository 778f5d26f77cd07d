// The attachment frames' stylesheets render the frame document: the files, the error shown in
// the frame, and forms that post back to the owner with the next upload id.
#include <gtest/gtest.h>

#include <string>

#include "runtime/XSLTranslator.h"

namespace {

// Feeds hand-written XML through CXSLTranslator with the .orv stylesheets of the source tree's web
// folder and searches the rendered text for fragments. No page class, request or database takes
// part, so the XML built in the test is the whole input. One translator is created per test and
// reused for its cases. Since only substrings are compared, the layout may change freely while
// links, file names and the upload field must stay.
TEST(FrameStylesheets, RenderListErrorAndForms) {
    const std::string attachment =
        "<Upload ID=\"7\"/><Attachment ID=\"81\" FileExists=\"1\" IsInfected=\"0\" "
        "VirusScanStateID=\"2\"><FileSize>1 KB</FileSize><FileName>a &amp; b.txt</FileName>"
        "<VirusName/><State>Ok</State></Attachment>";
    const struct {
        const char* stylesheet;
        const char* params;
        // Every row fills all three entries: a shorter list would leave a null pointer, which
        // std::string::find must not be given.
        const char* shown[3];
        bool forms;
    } cases[] = {
        {"noteattachments.orv",
         "<NOTEID>30</NOTEID><NOTETYPE>1</NOTETYPE>",
         {"?noteid=30&amp;notetype=1&amp;UploadID=7", "download.orv?ID=81&amp;TYPE=note",
          "a &amp; b.txt"},
         true},
        {"newmessage_attachments.orv",
         "<MESSAGE>0</MESSAGE>",
         {"?message=0&amp;UploadID=7", "download.orv?ID=81\"", "Virus found"},
         true},
        {"attachments.orv",
         "<MESSAGE>6</MESSAGE>",
         {"?message=6&amp;isinbound=&amp;noteid=&amp;notetype=&amp;UploadID=7",
          "download.orv?ID=81\"", "1 KB"},
         true},
        // Inbound messages are listed only.
        {"attachments.orv",
         "<MESSAGE>5</MESSAGE><ISINBOUND>1</ISINBOUND>",
         {"download.orv?ID=81\"", "Ok", "Virus found"},
         false},
    };
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stylesheet) + " " + c.params);
        // Error and attachment are the same in every case; only the stylesheet and the URL
        // parameters vary, so a difference in the forms comes from those two.
        std::string xml = std::string("<root><DOCUMENT><TITLE>Frame</TITLE><URLPARAMETERS>") +
                          c.params +
                          "</URLPARAMETERS></DOCUMENT><error><title>t</title><code>1030"
                          "</code><message>Virus found</message></error>" +
                          attachment + "</root>";
        std::string out;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        ASSERT_EQ(translator.Translate(xml, path.c_str(), out), 0);
        for (const char* shown : c.shown) EXPECT_NE(out.find(shown), std::string::npos) << out;
        // Compared in both directions: the row with ISINBOUND 1 fails if the file field appears,
        // the other rows fail if it is absent.
        EXPECT_EQ(out.find("name=\"UPLOADFILE\"") != std::string::npos, c.forms) << out;
    }
}

TEST(FrameStylesheets, PluginPagesOfferTheInstallerOnlyWhenPresent) {
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (auto [stylesheet, element] : {std::pair{"download_svg", "SVG"},
                                       {"download_acrobat", "AcrobatReader"},
                                       {"download_3cxplugin", "PLUG"}}) {
        SCOPED_TRACE(stylesheet);
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + stylesheet + ".orv";
        for (const char* exists : {"0", "1"}) {
            std::string xml = std::string("<root><DOCUMENT><TITLE>Plug-in</TITLE></DOCUMENT><") +
                              element + " Exists=\"" + exists + "\"/></root>";
            std::string out;
            ASSERT_EQ(translator.Translate(xml, path.c_str(), out), 0);
            const std::string link = std::string(stylesheet) + ".orv?Download=1";
            // With Exists="0" the page must not contain, for example,
            // "download_svg.orv?Download=1"; with "1" it must.
            EXPECT_EQ(out.find(link) != std::string::npos, exists[0] == '1') << out;
        }
    }
}

}  // namespace
