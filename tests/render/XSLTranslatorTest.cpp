// The XSL translator: cleaning of the page text, the error texts, the encoding fix-up, the
// node-set extension, the safety limits, the reload of changed stylesheets and workers rendering
// side by side.
#include <string>
#include <thread>
#include <vector>

#include "foundation/Exceptions.h"
#include "runtime/XSLTranslator.h"
#include "tests/render/RenderFixture.h"

namespace {

// Translates small stylesheets written to a temporary folder and checks the output or the error
// that comes back. A test writes its files with Sheet, then passes the path to Render when the
// translation must succeed or to Failure when it must throw. Create has to come before the first
// Translate, and compiled stylesheets sit in a cache that belongs to the class, so the fixture
// empties it before each test. This shared sheet prints the text of /root/v in a paragraph, which
// makes any change to the input text visible in the output.
const char* kCopyRoot = R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/"><p><xsl:value-of select="/root/v"/></p></xsl:template>
</xsl:stylesheet>)";

class Translator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(xsl.Create(), 0);
        CXSLTranslator::ClearCache();
    }
    // Writing the same name again replaces the file, which the recompile test uses to change a
    // stylesheet between two renders.
    std::string Sheet(const std::string& name, const std::string& text) {
        std::string path = config.Folder() + "/" + name;
        WriteFile(path, text);
        return path;
    }
    // The text is taken by value, so cleaning it during translation cannot reach the caller's
    // string.
    std::string Render(const std::string& sheet, std::string xml) {
        std::string out;
        EXPECT_EQ(xsl.Translate(xml, sheet.c_str(), out), 0);
        return out;
    }
    // The 796 message of a failing translation.
    std::string Failure(const std::string& sheet, std::string xml) {
        std::string out;
        try {
            xsl.Translate(xml, sheet.c_str(), out);
        } catch (const CORVException& e) {
            EXPECT_EQ(e.m_code, 796);
            EXPECT_EQ(e.m_log, 1);
            return e.GetMessageText();
        }
        // Reached only when Translate returned without throwing. The empty result then also fails
        // the callers' checks, which look for a message or a prefix.
        ADD_FAILURE() << "no exception";
        return {};
    }
    TempConfig config;
    CXSLTranslator xsl;
};

TEST_F(Translator, ControlBytesAndBrokenUtf8BecomeQuestionMarks) {
    std::string sheet = Sheet("copy.orv", kCopyRoot);
    // The literal is split because a hex escape takes every hex digit that follows: written
    // together, \x01 and b would be read as one number. The two bytes of the accented letter are
    // valid UTF-8 and must survive.
    EXPECT_NE(Render(sheet, std::string("<root><v>a\x01"
                                        "b\xff"
                                        "c\xc3\xa9</v></root>"))
                  .find("a?b?c\xc3\xa9"),
              std::string::npos);
}

// A page's own text is rendered without being changed, cleaned only in a copy; and a worker's
// kept parser renders the same after a page that failed to parse, many pages later.
TEST_F(Translator, ConstTextStaysAsItIsAndTheKeptParserRecoversFromFailures) {
    std::string sheet = Sheet("copy.orv", kCopyRoot);
    const std::string dirty =
        "<root><v>a\x01"
        "b\xff"
        "c\xc3\xa9</v></root>";
    std::string out;
    ASSERT_EQ(xsl.Translate(dirty, sheet.c_str(), out), 0);
    EXPECT_NE(out.find("a?b?c\xc3\xa9"), std::string::npos) << out;
    EXPECT_EQ(dirty,
              "<root><v>a\x01"
              "b\xff"
              "c\xc3\xa9</v></root>");
    // The first bad byte follows <root> (6), <v> (3) and the letter a (1), so its index is 10.
    EXPECT_EQ(FindUncleanXmlByte(dirty), 10u);
    // Tab, CR and LF are control bytes that XML permits, so together with valid UTF-8 they count
    // as clean and the search finds nothing.
    EXPECT_EQ(FindUncleanXmlByte("<root>\t\r\n\xc3\xa9</root>"), std::string::npos);

    for (int page = 0; page < 3000; ++page) {
        const std::string text = "<root><v>page " + std::to_string(page) + "</v></root>";
        // Pages 1, 1001 and 2001 are broken by an extra pair of start tags that nothing closes.
        // Each is followed by hundreds of good pages through the same translator, so damage left
        // in the parser would show.
        if (page % 1000 == 1) {
            EXPECT_NE(Failure(sheet, "<root><v>" + text), "") << page;
            continue;
        }
        // Emptied so that text from an earlier page cannot satisfy the search below.
        out.clear();
        ASSERT_EQ(xsl.Translate(text, sheet.c_str(), out), 0);
        ASSERT_NE(out.find("<p>page " + std::to_string(page) + "</p>"), std::string::npos) << out;
    }
}

TEST_F(Translator, FirstUtf16DeclarationBecomesUtf8) {
    std::string sheet = Sheet("utf16.orv", R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-16" omit-xml-declaration="no"/>
  <xsl:template match="/"><p>UTF-16</p></xsl:template>
</xsl:stylesheet>)");
    std::string out = Render(sheet, "<root/>");
    // Both searches must stop at the same place, meaning that the first encoding named in the
    // output is UTF-8.
    EXPECT_EQ(out.find("encoding=\"UTF-8\""), out.find("encoding"));
    EXPECT_NE(out.find("<p>UTF-16</p>"), std::string::npos);  // the second one stays
}

TEST_F(Translator, ErrorTextsNameWhatWasLoaded) {
    std::string missing = config.Folder() + "/missing.orv";
    // Searching backwards from position 0 can match only at the very start, so this compares the
    // prefix and leaves the reason's wording open.
    EXPECT_EQ(Failure(missing, "<root/>")
                  .rfind("Error while (Loading XSL: " + missing + "): Reason: ", 0),
              0u);

    std::string sheet = Sheet("copy.orv", kCopyRoot);
    std::string message = Failure(sheet, "<root><v>x</root>");
    // For a stylesheet the message names the path, for a page it quotes the XML text itself.
    EXPECT_EQ(message.rfind("Error while (Loading XML: <root><v>x</root>): Reason: \"", 0), 0u)
        << message;
    EXPECT_NE(message.find("Line: 1, Position: "), std::string::npos) << message;

    // The file is well-formed XML, but its select expression is not valid XPath. The fault must be
    // reported as a loading error, before any page is transformed.
    std::string broken = Sheet("broken.orv", R"(<xsl:stylesheet version="1.0"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:template match="/">
        <xsl:value-of select="///"/></xsl:template></xsl:stylesheet>)");
    EXPECT_EQ(Failure(broken, "<root/>").rfind("Error while (Loading XSL: ", 0), 0u);
}

TEST_F(Translator, MsxslNodeSetIsAvailable) {
    // The raw string needs the X delimiter because the select expression contains a closing
    // parenthesis followed by a quote, which would end a plain one. In XSLT 1.0 a variable built
    // from elements is a fragment that a path cannot enter; node-set turns it into nodes, so the
    // three r elements can be counted.
    std::string sheet = Sheet("nodeset.orv", R"X(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:msxsl="urn:schemas-microsoft-com:xslt" exclude-result-prefixes="msxsl">
  <xsl:output method="html"/>
  <xsl:variable name="rows"><r>1</r><r>2</r><r>3</r></xsl:variable>
  <xsl:template match="/"><b><xsl:value-of select="count(msxsl:node-set($rows)/r)"/></b></xsl:template>
</xsl:stylesheet>)X");
    EXPECT_NE(Render(sheet, "<root/>").find("<b>3</b>"), std::string::npos);
}

TEST_F(Translator, NoEntityExpansionNoFileWrites) {
    std::string secret = Sheet("secret.txt", "TOPSECRET");
    std::string sheet = Sheet("copy.orv", kCopyRoot);
    // The document declares an entity that refers to a local file and uses it in the text that the
    // stylesheet prints.
    std::string xml =
        "<!DOCTYPE root [<!ENTITY e SYSTEM \"file://" + secret + "\">]><root><v>&e;</v></root>";
    std::string out;
    // Either outcome is accepted, an exception or a page, as long as the file's content does not
    // appear in the output.
    try {
        out = Render(sheet, xml);
    } catch (const CORVException&) {
    }
    EXPECT_EQ(out.find("TOPSECRET"), std::string::npos);

    std::string target = config.Folder() + "/written.txt";
    std::string writer = Sheet("writer.orv", R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
  <xsl:template match="/"><exsl:document href=")" +
                                                 target + R"(">x</exsl:document></xsl:template>
</xsl:stylesheet>)");
    // The sheet loads and the write is refused while it runs, hence the different prefix from the
    // loading errors. The file check below confirms that nothing was created before the refusal.
    EXPECT_EQ(Failure(writer, "<root/>").rfind("Error transforming XML: ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(Translator, ChangedStylesheetOrImportIsRecompiled) {
    std::string base = Sheet("base.orv", R"(<xsl:stylesheet version="1.0"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
        <xsl:template name="mark">one</xsl:template></xsl:stylesheet>)");
    std::string page = Sheet("page.orv", R"(<xsl:stylesheet version="1.0"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:import href="base.orv"/>
        <xsl:output method="html"/>
        <xsl:template match="/"><i><xsl:call-template name="mark"/></i></xsl:template>
        </xsl:stylesheet>)");
    // This render compiles page.orv together with its import. Only base.orv is rewritten
    // afterwards, so the new text can appear only if a change in an imported file also discards
    // the compiled page.
    EXPECT_NE(Render(page, "<root/>").find("<i>one</i>"), std::string::npos);
    // A rewrite of the imported file (other size) shows on the next page.
    Sheet("base.orv", R"(<xsl:stylesheet version="1.0"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
        <xsl:template name="mark">second</xsl:template></xsl:stylesheet>)");
    EXPECT_NE(Render(page, "<root/>").find("<i>second</i>"), std::string::npos);
    (void)base;
}

// Workers render at the same time, each with its own translator: every page comes out as it
// would alone, and a transform that fails on one worker leaves the others running.
TEST_F(Translator, WorkersRenderSideBySide) {
    std::string sheet = Sheet("rows.orv", R"X(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <xsl:if test="/root/@fail"><xsl:message terminate="yes">stopped</xsl:message></xsl:if>
    <xsl:variable name="n"><b><xsl:value-of select="count(/root/r)"/></b></xsl:variable>
    <p id="p{/root/@id}"><xsl:copy-of select="$n"/></p>
  </xsl:template>
</xsl:stylesheet>)X");
    constexpr int kWorkers = 8, kPages = 300;
    // Each worker writes only its own element and the vector is never resized, so no lock is
    // needed. The main thread reads the texts after the joins.
    std::vector<std::string> faults(kWorkers);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            CXSLTranslator own;
            own.Create();
            for (int page = 0; page < kPages && faults[w].empty(); ++page) {
                const std::string id = std::to_string(w) + "-" + std::to_string(page);
                // Pages 7, 57, 107 and so on up to 257 ask the stylesheet to terminate, six for
                // each worker, while the other workers are rendering.
                const bool fail = page % 50 == 7;
                // The id is unique to worker and page, so output mixed up between threads would be
                // noticed. Zero to four letters before the rows vary the input without changing
                // the expected count of 2.
                std::string xml = "<root id=\"" + id + "\"" + (fail ? " fail=\"1\"" : "") + ">" +
                                  std::string(page % 5, 'x') + "<r/><r/></root>";
                std::string out;
                try {
                    own.Translate(xml, sheet.c_str(), out);
                    // A page that should have failed but returned normally is a fault too,
                    // whatever it contains.
                    if (fail || out.find("<p id=\"p" + id + "\"><b>2</b></p>") == std::string::npos)
                        faults[w] = id + ": " + out;
                } catch (const CORVException& e) {
                    // An exception is right only on a failing page and only with code 796. Any
                    // other one is recorded, and the loop condition then stops this worker at its
                    // first fault.
                    if (!fail || e.m_code != 796) faults[w] = id + ": " + e.GetMessageText();
                }
            }
        });
    for (std::thread& t : workers) t.join();
    for (const std::string& fault : faults) EXPECT_EQ(fault, "");
}

TEST(TranslatorState, WithoutCreateNothingIsTranslated) {
    CXSLTranslator xsl;
    std::string xml = "<root/>", out = "kept";
    // The stylesheet does not exist, yet the result is -1 and not a loading exception, so the call
    // gives up before it opens the file. The output string keeps its earlier content.
    EXPECT_EQ(xsl.Translate(xml, "/nowhere.orv", out), -1);
    EXPECT_EQ(out, "kept");
}

}  // namespace
