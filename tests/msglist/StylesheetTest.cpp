// The message-list stylesheets render the documents the list writes: each kind of list gets its
// own buttons and posts to a message-list page, and a subject's markup stays text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "runtime/XSLTranslator.h"

namespace {

// Reads the whole file into a string. A file that cannot be opened gives an empty string rather
// than an error, so the caller has to check for that.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/msglist/" + name + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MessageListStylesheets, RenderTheListDocuments) {
    // The documents are the golden files that the message list tests compare the page's output
    // with, so both sides stay in step. Each "shown" text must occur in the rendered page and no
    // "absent" text may. The drafts case uses both for one subject: the escaped form has to appear
    // and the raw "<b>Draft" must not.
    const struct {
        const char* stylesheet;
        const char* document;
        std::vector<const char*> shown, absent;
    } cases[] = {
        {"drafts.orv",
         "drafts",
         {"&lt;b&gt;Draft&lt;/b&gt;", "data-url=\"drafts.orv?TicketBoxView=52\"",
          "data-action=\"delete\"", "senddraft.orv?MSG=30&amp;TYPE=outbound"},
         {"<b>Draft", "data-action=\"release\""}},
        {"messagelist.orv",
         "approvals",
         {"[No Subject]", "data-action=\"release\"", "data-action=\"return\"", ">Dana<", ">Sales<"},
         {"data-action=\"delete\""}},
        {"inboundqueue.orv",
         "queue-inbound",
         {"data-url=\"inboundqueue.orv?Queue=5\"", "data-action=\"deleteAll\"", "TYPE=inbound",
          "Inbound messages without a ticket"},
         {"class=\"sort\""}},
    };
    // One translator serves both loops, so the test stops here if it cannot be created.
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stylesheet) + " " + c.document);
        std::string xml = Golden(c.document);
        ASSERT_FALSE(xml.empty());
        std::string out;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        ASSERT_EQ(translator.Translate(xml, path.c_str(), out), 0);
        for (const char* text : c.shown) EXPECT_NE(out.find(text), std::string::npos) << text;
        for (const char* text : c.absent) EXPECT_EQ(out.find(text), std::string::npos) << text;
    }
    // Every page key of the list has its stylesheet.
    for (const char* key : {"sentitems", "outbox", "approvals", "outboundapproval", "drafts",
                            "outboundqueue", "inboundqueue"}) {
        // The drafts document stands in for every kind of list, because this loop asks only that
        // each stylesheet loads and translates without an error, not what it shows.
        std::string xml = Golden("drafts"), out;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + key + ".orv";
        EXPECT_EQ(translator.Translate(xml, path.c_str(), out), 0) << key;
    }
}

}  // namespace
