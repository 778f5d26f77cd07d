// The composer's stylesheets render the documents the page writes; the prepared body reaches the
// browser only inside the editing frame that runs no script.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runtime/XSLTranslator.h"

namespace {

TEST(ComposerStylesheets, RenderTheComposerDocuments) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/composer/reply-inbound.xml");
    std::stringstream golden;
    golden << in.rdbuf();
    // A body with script, as mail from outside may carry.
    // The golden file holds the page document and, after it, the script's data document.
    std::string reply = golden.str();
    reply.erase(reply.find("</root>") + 7);
    const size_t at = reply.find("Hi &lt;there&gt;");
    ASSERT_NE(at, std::string::npos);
    reply.replace(at, 16, "<script>alert(1)</script>");
    const struct {
        const char* stylesheet;
        mutable std::string document;
        const char* shown;
    } cases[] = {
        {"newmessage.orv", reply, "value=\"RE: Help\""},
        {"newmessage.orv", reply, "sandbox=\"allow-same-origin\""},
        {"unlockmsg.orv", "<root/>", "closed"},
    };
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stylesheet);
        std::string out;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        ASSERT_EQ(translator.Translate(c.document, path.c_str(), out), 0);
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        EXPECT_EQ(out.find("<script>alert"), std::string::npos) << out;
    }
}

}  // namespace
