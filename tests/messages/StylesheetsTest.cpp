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

// The document with the first `from` replaced by `to` (what the agent may do, say).
std::string With(std::string xml, const std::string& from, const std::string& to) {
    const size_t at = xml.find(from);
    if (at != std::string::npos) xml.replace(at, from.size(), to);
    return xml;
}

TEST(MessageStylesheets, RenderThePagesDocuments) {
    // The golden message view is a view-only agent's: he may neither answer nor delete.
    const std::string view = Golden("viewmsg-inbound");
    const std::string editor = With(view, "AccessLevel=\"2\"", "AccessLevel=\"3\"");
    const struct {
        const char* stylesheet;
        std::string document;
        const char* shown;
        const char* hidden;
    } cases[] = {
        {"viewmsg.orv", view, "[NO SUBJECT]", "data-go=\"replytoall.orv?MSG="},
        {"viewmsg.orv", Golden("inbound-html"),
         "sandbox=\"allow-same-origin allow-popups allow-popups-to-escape-sandbox\"", nullptr},
        {"viewmsg.orv", editor, "data-go=\"replytoall.orv?MSG=", "data-action=\"delete\""},
        {"viewmsg.orv", With(editor, "MayDelete=\"0\"", "MayDelete=\"1\""),
         "data-action=\"delete\"", nullptr},
        {"viewqmsg.orv", Golden("outbound"), "Auto-Responder", nullptr},
        {"approvemsg.orv", view, "Printer on fire", nullptr},
        {"printinboundmsg.orv", Golden("inbound-html"), "data-do=\"print\"", nullptr},
        {"updateinbound.orv", "<root><postresults><complete>true</complete></postresults></root>",
         ">true<", nullptr},
    };
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stylesheet) + " showing " + c.shown);
        ASSERT_FALSE(c.document.empty());
        std::string out;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        ASSERT_EQ(translator.Translate(c.document, path.c_str(), out), 0);
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        if (c.hidden) EXPECT_EQ(out.find(c.hidden), std::string::npos) << out;
        // The body's markup is never part of the page itself.
        EXPECT_EQ(out.find("<p>Hi"), std::string::npos) << out;
    }
}

}  // namespace
