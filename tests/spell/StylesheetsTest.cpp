// The spell pages' stylesheets render the documents the pages write; the remove controls are
// shown only to those who may change the dictionary.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runtime/XSLTranslator.h"

namespace {

// Feeds XML documents, some read by Golden and some written inline, through one CXSLTranslator and
// checks each output for one text that must appear and one that must not. Golden reads a whole
// file below the source folder and gives an empty string when the file cannot be opened.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/spell/" + name + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SpellStylesheets, RenderThePagesDocuments) {
    const struct {
        const char* stylesheet;
        std::string document;
        const char* shown;
        const char* hidden;
    } cases[] = {
        {"spellcheck.orv", Golden("spellcheck-problems"), "data-word=\"Tech\"", "No spelling"},
        {"spellcheck.orv", "<root><Summary WordCount=\"0\"/></root>", "No spelling problems",
         "<table"},
        {"customdictionary.orv", Golden("customdictionary-list"), "Zorblax", "Remove selected"},
        {"customdictionary.orv",
         "<root><Access Level=\"3\"/><CUSTOM_ENTRY ID=\"4\"><WORD>a&lt;b</WORD></CUSTOM_ENTRY>"
         "</root>",
         "value=\"4\"", "a<b"},
    };
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stylesheet) + " " + c.document);
        // A golden file that could not be read arrives here as an empty string; stopping now keeps
        // that apart from a fault in the stylesheet.
        ASSERT_FALSE(c.document.empty());
        std::string out;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        std::string xml = c.document;
        ASSERT_EQ(translator.Translate(xml, path.c_str(), out), 0);
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        // In the last case a raw "a<b" in the output would mean that the word had lost its
        // escaping.
        EXPECT_EQ(out.find(c.hidden), std::string::npos) << out;
    }
}

}  // namespace
