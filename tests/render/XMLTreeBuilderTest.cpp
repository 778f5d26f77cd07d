// The page tree built from the document's index must be the tree libxml2's parser makes of its
// text: every golden page document and a table of texts where the parser's handling of blanks,
// line ends, references and CDATA is easy to get wrong.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/XMLDocument.h"
#include "runtime/XMLTreeBuilder.h"

namespace {

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Every node with its type, name, text and attributes, one a line, nested by indentation.
void DumpNode(xmlNodePtr node, int depth, std::string& out) {
    for (; node != nullptr; node = node->next) {
        out.append(depth * 2, ' ');
        out += std::to_string(node->type);
        if (node->type == XML_ELEMENT_NODE) {
            out += " <" + std::string(reinterpret_cast<const char*>(node->name)) + ">";
            for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next) {
                xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
                out += " " + std::string(reinterpret_cast<const char*>(a->name)) + "=[" +
                       reinterpret_cast<const char*>(value) + "]";
                xmlFree(value);
            }
            out += "\n";
            DumpNode(node->children, depth + 1, out);
        } else {
            out += " [" +
                   std::string(node->content ? reinterpret_cast<const char*>(node->content) : "") +
                   "]\n";
        }
    }
}

std::string Dump(xmlDocPtr doc) {
    std::string out =
        "version " + std::string(reinterpret_cast<const char*>(doc->version)) + " encoding " +
        (doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "-") + " standalone " +
        std::to_string(doc->standalone) + " properties " + std::to_string(doc->properties) + "\n";
    DumpNode(doc->children, 0, out);
    return out;
}

// Parses as the translator parses a page's text.
DocPtr Parse(xmlParserCtxtPtr parser, const std::string& text) {
    return DocPtr(xmlCtxtReadMemory(parser, text.data(), static_cast<int>(text.size()), "page.xml",
                                    "UTF-8",
                                    XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_COMPACT));
}

class TreeBuilder : public ::testing::Test {
protected:
    void SetUp() override { m_parser = xmlNewParserCtxt(); }
    void TearDown() override { xmlFreeParserCtxt(m_parser); }

    // Whether the tree was built; when it was, it must be the parser's.
    bool ExpectSameTree(const std::string& text, const std::string& what) {
        CXMLDocument doc;
        if (!doc.SetDocument(text)) return false;
        DocPtr built(BuildXmlTree(doc, m_parser->dict));
        if (!built) return false;
        DocPtr parsed = Parse(m_parser, text);
        EXPECT_TRUE(parsed) << what << " does not parse, yet a tree was built";
        if (parsed) EXPECT_EQ(Dump(built.get()), Dump(parsed.get())) << what;
        return true;
    }

    xmlParserCtxtPtr m_parser = nullptr;
};

TEST_F(TreeBuilder, EveryGoldenPageDocumentGivesTheParsersTree) {
    const auto folder = std::filesystem::path(ORV_SOURCE_DIR) / "tests" / "golden";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ++files;
        // As the document writes them, with CR LF line ends, and with LF alone.
        std::string lf;
        for (char c : text.str())
            if (c != '\r') lf += c;
        for (const std::string& form : {text.str(), lf}) {
            const bool built = ExpectSameTree(form, entry.path().string());
            // Only a document with a comment or a declaration goes to the parser (some files
            // hold two documents, which neither takes).
            if (form.find("<!--") == std::string::npos && form.find("<?") == std::string::npos &&
                form.find("<!D") == std::string::npos && Parse(m_parser, form))
                EXPECT_TRUE(built) << entry.path();
        }
    }
    EXPECT_GT(files, 100);
}

TEST_F(TreeBuilder, BlanksLineEndsReferencesAndCDataAsTheParserReadsThem) {
    struct Case {
        std::string text;
        bool built;
    };
    const Case cases[] = {
        // Blanks between elements, before an end tag, alone in an element, after text.
        {"<root>\r\n<a/>\r\n<b>  </b>\r\n<c>\r\n</c>\r\n<d> x <e/>\r\n</d></root>", true},
        {"<root><a/>x<c/>\r\n</root>", true},
        {"<root><a/> x<c/>\r\n</root>", true},
        {"<root><a/>\xC3\xA9<c/>\r\n</root>", true},
        {"<root>  \r\n  <a/></root>", true},
        {"<root>  \r\n  </root>", true},
        {"<root>\r\n\r\n</root>", true},
        {"<root>\n\n  \n<a/>\n \n</root>", true},
        {"<root>\t<a/>\t</root>", true},
        {"<root>  \r\n\xC3\xA9 \r\n <a/>  </root>", true},
        {"<root>x\r\ny\r\n<a>\r\n \xE2\x82\xAC\r\n</a></root>", true},
        // References: the five entities and character references, in text and attributes.
        {"<root>&lt;b&gt; &amp; &apos;&quot; &#65;&#x42;&#x20AC;  <a/>&amp;  \r\n</root>", true},
        {"<root>  &amp;<a/>  &#10;  </root>", true},
        {"<root a=\"x&amp;y &lt;&gt;&quot;&apos; &#10;&#9;z\" b='it&apos;s \"q\"'/>", true},
        {"<root a=\"one\r\ntwo\tthree\nfour\rfive\"/>", true},
        {"<root a = \"1\"\r\n  b=\"2\" ><c  d=\"\"  /></root>", true},
        // CDATA, empty, next to text and to another section.
        {"<root><a><![CDATA[<b> & ]]></a><a><![CDATA[]]></a>x<![CDATA[y\r\nz]]>w</root>", true},
        {"<root>\r\n<![CDATA[a]]><![CDATA[b]]>\r\n<c/>\r\n</root>", true},
        // Long runs of blanks and text, past the parser's slow path's pieces.
        {"<root><a/>\xC3\xA9" + std::string(700, ' ') + "<b/>" + std::string(650, '\n') + "</root>",
         true},
        // Left to the parser.
        {"<root><!-- note --><a/></root>", false},
        {"<?xml version=\"1.0\"?><root/>", false},
        {"<root xmlns:x=\"urn:x\"><x:a/></root>", false},
        {"<root a=\"1\" a=\"2\"/>", false},
        {"<root>&nbsp;</root>", false},
        {"<root>a\rb</root>", false},
        {"<root>]]></root>", false},
        {"<root><a b=\"1\"c=\"2\"/></root>", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpectSameTree(c.text, c.text), c.built) << c.text;
}

}  // namespace
