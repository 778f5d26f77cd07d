// The message pages' stylesheets compile and render the documents the pages write; the mail
// body only ever reaches the browser inside the frame that runs no script.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runtime/XSLTranslator.h"

namespace {

std::string Golden(const std::string& name) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/messages/" + name + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MessageStylesheets, RenderThePagesDocuments) {
    const struct {
        const char* stylesheet;
        const char* document;
        const char* shown;
    } cases[] = {
        {"viewmsg.orv", "viewmsg-inbound", "[NO SUBJECT]"},
        {"viewmsg.orv", "inbound-html",
         "sandbox=\"allow-same-origin allow-popups allow-popups-to-escape-sandbox\""},
        {"viewmsg.orv", "viewmsg-inbound", "data-go=\"replytoall.orv?MSG="},
        {"viewqmsg.orv", "outbound", "Auto-Responder"},
        {"approvemsg.orv", "viewmsg-inbound", "Printer on fire"},
        {"printinboundmsg.orv", "inbound-html", "data-do=\"print\""},
        {"updateinbound.orv", "<root><postresults><complete>true</complete></postresults></root>",
         ">true<"},
    };
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stylesheet) + " " + c.document);
        std::string xml = c.document[0] == '<' ? c.document : Golden(c.document);
        ASSERT_FALSE(xml.empty());
        std::string out;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        ASSERT_EQ(translator.Translate(xml, path.c_str(), out), 0);
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        // The body's markup is never part of the page itself.
        EXPECT_EQ(out.find("<p>Hi"), std::string::npos) << out;
    }
}

}  // namespace
