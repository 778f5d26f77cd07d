// The XML document: exact output bytes of every edit, parse errors, reading, positions, and
// the index staying true to the text after edits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "foundation/XMLDocument.h"

namespace {

// Walks the element under the position and its descendants through the public interface only.
void DumpCurrent(CXMLDocument& d, std::string& out) {
    // Needs a current element. Writes one line for it (tag, raw text, data and ID attribute) and
    // then recurses, so parents come before their children. The result goes through a parameter
    // because the ASSERT macros work only in functions that return void.
    int cur = d.GetCurrent();
    out += d.GetTagName(cur) + "|" + d.GetSubDocument(cur) + "|" + d.GetElementData(cur) + "|" +
           d.GetAttribute(cur, "ID") + "\n";
    // Each search goes on from the child position. EnterElement clears that position for the level
    // below, and LeaveElement puts it back on the child just visited, so the next search moves on
    // to its sibling.
    while (d.FindChildElement()) {
        ASSERT_TRUE(d.EnterElement());
        DumpCurrent(d, out);
        ASSERT_TRUE(d.LeaveElement());
    }
}

std::string Dump(CXMLDocument d) {  // by value: the walk moves the position
    // The copy keeps the caller's position, so the walk has to be sent back to before the root. An
    // empty document gives an empty dump.
    d.ResetPosition();
    std::string out;
    if (d.FindElement()) DumpCurrent(d, out);
    return out;
}

// After edits the index must describe the text exactly as a fresh parse of it does.
void ExpectIndexMatchesText(const CXMLDocument& edited) {
    CXMLDocument parsed;
    // Also catches an edit that leaves text which no longer parses. The assertion leaves only this
    // helper, and the calling test carries on.
    ASSERT_TRUE(parsed.SetDocument(edited.GetDocument())) << parsed.GetParseError();
    // The dumps hold the raw text of every element, so an offset that is wrong by even one
    // character usually shows up as a difference.
    EXPECT_EQ(Dump(edited), Dump(parsed));
}

// The build function gets an empty document, expected is the complete text afterwards, and what
// labels a failure.
struct BuildCase {
    const char* what;
    std::function<void(CXMLDocument&)> build;
    const char* expected;
};

}  // namespace

TEST(XMLDocumentOutput, ExactBytes) {
    const BuildCase cases[] = {
        {"root on an empty document", [](CXMLDocument& d) { d.AddElement("root"); }, "<root/>\r\n"},
        {"child opens an empty parent",
         [](CXMLDocument& d) {
             d.AddElement("p");
             // The last two arguments are before and child. Adding a child to an empty-form
             // element drops its slash and writes a line break and an end tag.
             d.AddElement("c", nullptr, false, true);
         },
         "<p>\r\n<c/>\r\n</p>\r\n"},
        {"element text escapes < & > only",
         [](CXMLDocument& d) {
             d.AddElement("root");
             d.AddElement("t", "a<b&c>d'e\"f", false, true);
         },
         "<root>\r\n<t>a&lt;b&amp;c&gt;d'e\"f</t>\r\n</root>\r\n"},
        {"attribute escapes all five",
         [](CXMLDocument& d) {
             d.AddElement("root");
             d.SetAttribute(d.GetCurrent(), "v", "<&>'\"");
         },
         "<root v=\"&lt;&amp;&gt;&apos;&quot;\"/>\r\n"},
        {"attribute replaced, not repeated; on a non-empty element before '>'",
         [](CXMLDocument& d) {
             d.AddElement("root", "x");
             // Replacing the long value of a with a shorter one keeps a in first place and pulls b
             // back, so the offsets behind it must shrink as well.
             d.SetAttribute(d.GetCurrent(), "a", "long value");
             d.SetAttribute(d.GetCurrent(), "b", 2);
             d.SetAttribute(d.GetCurrent(), "a", "s");
         },
         "<root a=\"s\" b=\"2\">x</root>\r\n"},
        {"ticket list: list beside, rows as children, count as integer child",
         [](CXMLDocument& d) {
             d.AddElement("root");
             // Inside the empty root there is no current element, so adding Tickets beside nothing
             // makes it root's first child and the current element. The rows are then added as its
             // children, and each new row becomes the child position that GetChild returns.
             d.EnterElement();
             d.AddElement("Tickets", nullptr, false, false);
             d.AddElement("Ticket", nullptr, false, true);
             d.SetAttribute(d.GetChild(), "ID", 1);
             d.SetAttribute(d.GetChild(), "Subject", "a<b");
             d.AddElement("Ticket", nullptr, false, true);
             d.SetAttribute(d.GetChild(), "ID", -2);
             // The integer overload adds a child by default, so Count lands inside Tickets after
             // the last row.
             d.AddElement("Count", 2);
         },
         "<root>\r\n<Tickets>\r\n<Ticket ID=\"1\" Subject=\"a&lt;b\"/>\r\n<Ticket "
         "ID=\"-2\"/>\r\n<Count>2</Count>\r\n</Tickets>\r\n</root>\r\n"},
        {"before: first among children, and before an anchor",
         [](CXMLDocument& d) {
             d.AddElement("r");
             d.AddElement("b", nullptr, false, true);
             d.AddElement("a", nullptr, true, false);  // ignored: beside at the top level
             d.AddElement("a", nullptr, true, true);   // before the child b
             d.EnterElement();                         // into a
             d.LeaveElement();
             d.AddElement("z", nullptr, false, true);  // after a (the child position)
         },
         "<r>\r\n<a/>\r\n<z/>\r\n<b/>\r\n</r>\r\n"},
        {"element data: CDATA, escaped when it holds ]]>, replacing content",
         [](CXMLDocument& d) {
             d.AddElement("r");
             d.AddElement("c", nullptr, false, true);
             d.SetElementData(d.GetChild(), "<b>x</b>", true);
             d.AddElement("e", "old", false, true);
             // The sequence in this value would end a CDATA section early, so the text is written
             // escaped even though CDATA was asked for.
             d.SetElementData(d.GetChild(), "a]]>b", true);
             d.AddElement("t", "old", false, true);
             d.SetElementData(d.GetChild(), "n&", false);
         },
         "<r>\r\n<c><![CDATA[<b>x</b>]]></c>\r\n<e>a]]&gt;b</e>\r\n<t>n&amp;</t>\r\n</r>\r\n"},
    };
    for (const auto& c : cases) {
        CXMLDocument d;
        c.build(d);
        EXPECT_EQ(d.GetDocument(), c.expected) << c.what;
        ExpectIndexMatchesText(d);
    }
}

TEST(XMLDocumentOutput, WritesRefusedWhereThePositionDoesNotAllowThem) {
    CXMLDocument d;
    EXPECT_FALSE(d.AddElement("c", nullptr, false, true));  // no current element
    EXPECT_FALSE(d.SetAttribute(0, "a", "1"));
    EXPECT_FALSE(d.SetAttribute(7, "a", "1"));  // index not in use
    ASSERT_TRUE(d.AddElement("root"));
    EXPECT_FALSE(d.AddElement("root2"));     // one root only
    EXPECT_FALSE(d.AddSubDocument("<x/>"));  // beside the root
    ASSERT_TRUE(d.AddElement("c", nullptr, false, true));
    // Kept before g is added, because adding g moves the child position. The index still names c
    // afterwards.
    int c = d.GetChild();
    ASSERT_TRUE(d.AddElement("g", nullptr, false, true));  // under root, after c
    // Data replaces an element's content, so it is refused where that content is child elements.
    EXPECT_FALSE(d.SetElementData(d.GetCurrent(), "x"));   // root has children
    EXPECT_TRUE(d.SetElementData(c, "x"));
    // The refused calls above have left nothing behind in the text.
    EXPECT_EQ(d.GetDocument(), "<root>\r\n<c>x</c>\r\n<g/>\r\n</root>\r\n");
}

TEST(XMLDocumentParse, ErrorTexts) {
    // An element that is never closed counts as a missing tag, because the parser runs out of text
    // while looking for the next one. A wrong end tag is reported against the innermost open
    // element, and names must match in full: a does not close ab.
    const struct {
        const char* xml;
        const char* error;
    } cases[] = {
        {"no markup", "Element tag not found"},
        {"<a><b/>", "Element tag not found"},
        {"<", "Abrupt end within tag"},
        {"<a>  <  ", "Abrupt end within tag"},
        {"<\"a\">", "Tag starts with quote"},
        {"<!-- x", "Invalid node"},
        {"<?pi <a/>", "Invalid node"},
        {"<a", "End of tag not found"},
        {"<a x=\"1>", "End of tag not found"},  // the quote is never closed
        {"<a><b></c></a>", "End tag does not correspond to b"},
        {"<ab></a>", "End tag does not correspond to ab"},
        {"<a></a", "End tag not completed for element a"},
        {"<a></", "End tag not completed for element a"},
    };
    for (const auto& c : cases) {
        CXMLDocument d;
        EXPECT_FALSE(d.SetDocument(c.xml)) << c.xml;
        EXPECT_EQ(d.GetParseError(), c.error) << c.xml;
        EXPECT_EQ(d.GetDocument(), c.xml);  // the text stays as given
        EXPECT_FALSE(d.FindElement());      // with an empty index
    }
}

TEST(XMLDocumentParse, SkipsNodesAndKeepsQuotedGreaterThan) {
    CXMLDocument d;
    // The DOCTYPE has a greater-than sign inside a quoted entity value and another behind its
    // bracket; only the last one ends it. The root tag must likewise not end inside its when
    // attribute.
    ASSERT_TRUE(d.SetDocument(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- lead -->\r\n"
        "<!DOCTYPE r [<!ENTITY e 'x>y'> ]>\r\n"
        "<r when=\"a>b\" q='it\"s'>text<!-- c --><i n=\"1\"/><?pi x?><d><![CDATA[<not an "
        "element>]]></d></r>trailing <x/>"))
        << d.GetParseError();
    ASSERT_TRUE(d.FindElement("r"));
    EXPECT_EQ(d.GetAttribute(d.GetCurrent(), "when"), "a>b");
    EXPECT_EQ(d.GetAttribute(d.GetCurrent(), "q"), "it\"s");
    ASSERT_TRUE(d.FindChildElement("i"));
    EXPECT_EQ(d.GetChildAttribute("n"), "1");
    // Without a name the search takes the next element, passing over the processing instruction
    // between i and d.
    ASSERT_TRUE(d.FindChildElement());
    EXPECT_EQ(d.GetChildTagName(), "d");
    EXPECT_EQ(d.GetChildData(), "<not an element>");
    EXPECT_FALSE(d.FindChildElement());
    EXPECT_FALSE(d.FindElement());  // what follows the root is not indexed
}

TEST(XMLDocumentRead, AttributesDataAndSubDocuments) {
    CXMLDocument d;
    // The values of n and s contain the text ID, and s even looks like an ID assignment, so a
    // plain text search for the name would find the wrong place.
    ASSERT_TRUE(d.SetDocument(
        "<root><a x=\"1\" y=2 n=\"ID\" s=\"x ID=&quot;5&quot;\" ID=\"7\" e=\"&lt;&amp;&gt;&apos;"
        "&quot;&#10;&x\"/><b>t&amp;u</b>\r\n  <c>  <![CDATA[a&amp;]]> rest</c><e></e></root>"));
    ASSERT_TRUE(d.FindElement("root"));
    d.SavePosition("root");
    ASSERT_TRUE(d.FindChildElement("b"));
    EXPECT_EQ(d.GetChildData(), "t&u");
    // The raw text of an element includes the white space behind it, up to the next tag, and its
    // entities stay encoded.
    EXPECT_EQ(d.GetChildSubDocument(), "<b>t&amp;u</b>\r\n  ");  // white space before '<'
    ASSERT_TRUE(d.FindChildElement("c"));
    EXPECT_EQ(d.GetChildData(), "a&amp;");  // CDATA as it stands, the rest ignored
    ASSERT_TRUE(d.FindChildElement());
    EXPECT_EQ(d.GetChildData(), "");
    EXPECT_EQ(d.GetChildSubDocument(), "<e></e>");
    EXPECT_EQ(d.GetElementData(d.GetCurrent()), "");  // has children
    EXPECT_EQ(d.GetSubDocument(0), "");
    EXPECT_EQ(d.GetTagName(0), "");

    d.EnterElement();  // current := e (the child position)
    // The position was saved before any child had been found, so the search for a starts at the
    // first child again, although the walk had already reached e.
    ASSERT_TRUE(d.RestorePosition("root"));
    ASSERT_TRUE(d.FindChildElement("a"));
    // Only the five named entities are decoded; the numeric reference and the lone ampersand stay
    // as they are. The unquoted y reads as empty but does not stop later attributes from being
    // found, and a name with a trailing equals sign is accepted too.
    const struct {
        const char* name;
        const char* value;
    } attributes[] = {
        {"x", "1"},
        {"y", ""},    // unquoted
        {"ID", "7"},  // not fooled by values that hold the name
        {"e", "<&>'\"&#10;&x"},
        {"missing", ""},
        {"ID=", "7"},
    };
    for (const auto& a : attributes) EXPECT_EQ(d.GetChildAttribute(a.name), a.value) << a.name;
    EXPECT_EQ(d.GetChildData(), "");  // empty-form
}

TEST(XMLDocumentPosition, FindEnterLeaveSaveRestore) {
    CXMLDocument d;
    EXPECT_FALSE(d.FindElement());
    EXPECT_FALSE(d.FindChildElement());
    ASSERT_TRUE(d.SetDocument("<r><a><a1/></a><b/><a/></r>"));
    EXPECT_FALSE(d.EnterElement());  // before the root
    EXPECT_FALSE(d.LeaveElement());
    EXPECT_TRUE(d.FindChildElement("a"));  // moves onto the root first
    EXPECT_EQ(d.GetTagName(d.GetCurrent()), "r");
    int firstA = d.GetChild();
    // A repeated search continues behind the last match, so it passes b and reaches the second a;
    // the third search finds nothing and fails.
    EXPECT_TRUE(d.FindChildElement("a"));
    EXPECT_NE(d.GetChild(), firstA);
    EXPECT_FALSE(d.FindChildElement("a"));
    EXPECT_FALSE(d.RestorePosition("never"));
    EXPECT_FALSE(d.SavePosition(nullptr));

    // Saves both parts of the position: r as current element and the second a as child.
    d.SavePosition("p");
    ASSERT_TRUE(d.EnterElement());  // current := the second a
    EXPECT_EQ(d.GetChild(), 0);
    // FindElement only moves forward among the siblings, so the b ahead of the second a is out of
    // reach.
    EXPECT_FALSE(d.FindElement("b"));  // nothing after the second a
    ASSERT_TRUE(d.LeaveElement());
    EXPECT_EQ(d.GetTagName(d.GetCurrent()), "r");
    // At the root there is no level above to return to. RestorePosition then brings back the saved
    // pair.
    EXPECT_FALSE(d.LeaveElement());
    ASSERT_TRUE(d.RestorePosition("p"));
    EXPECT_EQ(d.GetTagName(d.GetChild()), "a");

    // Entering an element without children leaves no current element to enter further.
    ASSERT_TRUE(d.EnterElement());
    ASSERT_TRUE(d.EnterElement());
    EXPECT_EQ(d.GetCurrent(), 0);
    EXPECT_FALSE(d.EnterElement());
    // Here the second a is the parent and no element is current. After LeaveElement it is current
    // again, and the same change is accepted.
    EXPECT_FALSE(d.SetAttribute(d.GetParent(), "x", "1"));  // not on an element
    ASSERT_TRUE(d.LeaveElement());
    EXPECT_TRUE(d.SetAttribute(d.GetCurrent(), "x", "1"));

    // Inside the first a: FindElement walks its level.
    ASSERT_TRUE(d.SetDocument("<r><a><a1/></a><b/><a/></r>"));
    ASSERT_TRUE(d.FindChildElement("a"));
    ASSERT_TRUE(d.EnterElement());
    ASSERT_TRUE(d.FindElement("b"));
    ASSERT_TRUE(d.FindElement("a"));
    EXPECT_FALSE(d.FindElement("a"));
}

TEST(XMLDocumentEdit, ShiftsEveryOffsetBehindAnEdit) {
    CXMLDocument d;
    ASSERT_TRUE(
        d.SetDocument("<r>\r\n<p/>\r\n<q x=\"1\">\r\n<s>t</s>\r\n</q>\r\n<u><v/></u>\r\n</r>\r\n"));
    ASSERT_TRUE(d.FindElement("r"));
    ASSERT_TRUE(d.FindChildElement("p"));
    // These indices stay valid while the text around them moves, which is why p and q can still be
    // edited later on.
    int p = d.GetChild();
    ASSERT_TRUE(d.EnterElement());
    ASSERT_TRUE(d.AddElement("c", "1", false, true));  // opens <p/>
    ASSERT_TRUE(d.LeaveElement());
    ASSERT_TRUE(d.FindChildElement("q"));
    int q = d.GetChild();
    // The value grows from 1 to 12 characters, so everything behind it moves by 11.
    EXPECT_TRUE(d.SetAttribute(q, "x", "longer value"));
    // Edits p after q, so q has to move although it was changed first; the escaped attribute adds
    // 10 characters.
    EXPECT_TRUE(d.SetAttribute(p, "y", "&"));
    EXPECT_EQ(d.GetAttribute(q, "x"), "longer value");
    ASSERT_TRUE(d.FindChildElement("u"));
    // Nothing in u changed, but it now starts 36 characters later: 15 from opening p and adding c,
    // 11 from x and 10 from y. One missed shift would return the wrong slice.
    EXPECT_EQ(d.GetChildSubDocument(), "<u><v/></u>\r\n");
    EXPECT_EQ(d.GetDocument(),
              "<r>\r\n<p y=\"&amp;\">\r\n<c>1</c>\r\n</p>\r\n<q x=\"longer value\">\r\n<s>t</"
              "s>\r\n</q>\r\n<u><v/></u>\r\n</r>\r\n");
    ExpectIndexMatchesText(d);
}

TEST(XMLDocumentEdit, EditsAtEveryDepthOfAParsedDocument) {
    CXMLDocument d;
    ASSERT_TRUE(d.SetDocument("<a>\r\n<b><c><d/></c><e>x</e></b>\r\n<f><g/></f>\r\n</a>\r\n"));
    ASSERT_TRUE(d.FindElement("a"));
    ASSERT_TRUE(d.FindChildElement("b"));
    int b = d.GetChild();
    ASSERT_TRUE(d.EnterElement());
    ASSERT_TRUE(d.FindChildElement("c"));
    int c = d.GetChild();
    ASSERT_TRUE(d.EnterElement());
    ASSERT_TRUE(d.FindChildElement("d"));
    int deep = d.GetChild();
    // A change this deep also moves the ends of c, b and a, and everything in f.
    EXPECT_TRUE(d.SetAttribute(deep, "k", "v<"));
    EXPECT_TRUE(d.SetAttribute(c, "k", 12345));
    EXPECT_TRUE(d.SetAttribute(b, "k", ""));
    // The old value takes 5 characters in its escaped form, not 2, so replacing it has to measure
    // the text as written.
    EXPECT_TRUE(d.SetAttribute(deep, "k", "shorter"));
    EXPECT_FALSE(d.AddSubDocument("<open>", false, true));  // into d, given back
    // With child false the new element goes beside the current one, c, and before puts it ahead,
    // so h becomes the first child of b.
    ASSERT_TRUE(d.AddElement("h", "t", true, false));       // before d
    ASSERT_TRUE(d.LeaveElement());
    ASSERT_TRUE(d.FindChildElement("e"));
    EXPECT_TRUE(d.SetElementData(d.GetChild(), "much longer text"));
    EXPECT_EQ(d.GetDocument(),
              "<a>\r\n<b k=\"\"><h>t</h>\r\n<c k=\"12345\"><d k=\"shorter\"/></c><e>much longer "
              "text</e></b>\r\n<f><g/></f>\r\n</a>\r\n");
    ExpectIndexMatchesText(d);
}

TEST(XMLDocumentEdit, AddSubDocument) {
    CXMLDocument d;
    d.AddElement("root");
    // Text and comments ahead of the fragment's first element are dropped, while what follows it
    // is kept as text.
    ASSERT_TRUE(d.AddSubDocument("junk<!-- c --><x a=\"1\"/>\r\ntail", false, true));
    EXPECT_EQ(d.GetChildTagName(), "x");
    EXPECT_EQ(d.GetDocument(), "<root>\r\n<x a=\"1\"/>\r\ntail</root>\r\n");
    ExpectIndexMatchesText(d);
    // There is no index comparison for this document: a fresh parse would index the second
    // element, which the edit keeps as plain text.
    CXMLDocument more;
    more.AddElement("r");
    ASSERT_TRUE(more.AddSubDocument("<x/><after/>", false, true));
    EXPECT_FALSE(more.FindChildElement());  // what follows the first element is only text

    // Each refused fragment below must leave the text exactly like this.
    const std::string before = d.GetDocument();
    EXPECT_FALSE(d.AddSubDocument("<x>", false, true));
    EXPECT_EQ(d.GetDocument(), before);
    EXPECT_FALSE(d.AddSubDocument("only text", false, true));
    EXPECT_EQ(d.GetParseError(), "Element tag not found");
    EXPECT_FALSE(d.AddSubDocument("</x>", false, true));
    EXPECT_EQ(d.GetDocument(), before);

    // Into an empty-form element; a failure gives it back its "/".
    ASSERT_TRUE(d.EnterElement());  // into x
    const std::string closed = d.GetDocument();
    // The target x is in empty form and must be opened before the fragment can go in, so a failed
    // parse has to undo that as well.
    EXPECT_FALSE(d.AddSubDocument("<y><z></y>", false, true));
    EXPECT_EQ(d.GetParseError(), "End tag does not correspond to z");
    EXPECT_EQ(d.GetDocument(), closed);
    ExpectIndexMatchesText(d);
    ASSERT_TRUE(d.AddSubDocument("<y>t</y>", false, true));
    EXPECT_EQ(d.GetChildData(), "t");
    // Opening x adds a line break behind its start tag, but none is added behind a fragment, so
    // the end tag follows y directly.
    EXPECT_EQ(d.GetDocument(), "<root>\r\n<x a=\"1\">\r\n<y>t</y></x>\r\ntail</root>\r\n");
    ExpectIndexMatchesText(d);
}

TEST(XMLDocumentEdit, UnclosedFragmentDoesNotBorrowTheDocumentsEndTags) {
    // Placed inside x, the unclosed fragment would stand right before the document's own end tag
    // for x and could pass as complete. It therefore has to be judged by its own text alone.
    CXMLDocument d;
    ASSERT_TRUE(d.SetDocument("<a><x></x></a>"));
    ASSERT_TRUE(d.FindElement("a"));
    ASSERT_TRUE(d.FindChildElement("x"));
    ASSERT_TRUE(d.EnterElement());  // current x
    EXPECT_FALSE(d.AddSubDocument("<x>", false, true));
    EXPECT_EQ(d.GetDocument(), "<a><x></x></a>");
    ExpectIndexMatchesText(d);
}

TEST(XMLDocumentEdit, LargeDocumentStaysConsistent) {
    CXMLDocument d;
    d.AddElement("root");
    d.EnterElement();
    d.AddElement("List");
    // Every seventh row, from 3 on, is inserted ahead of the child position and the others behind
    // it, so appends mix with insertions.
    for (int i = 0; i < 3000; ++i) {  // past the reserved text and the first index size
        ASSERT_TRUE(d.AddElement("Row", nullptr, i % 7 == 3, true));
        d.SetAttribute(d.GetChild(), "ID", i);
        d.SetAttribute(d.GetChild(), "Name", "n&" + std::to_string(i));
        // Overwrites every fifth ID, so row 10 shrinks from two characters to one after its Name
        // has been written behind it.
        if (i % 5 == 0) d.SetAttribute(d.GetChild(), "ID", "x");
    }
    // Makes sure the text really grew past 64 KB; otherwise the test would say nothing about
    // growth.
    EXPECT_GT(d.GetDocument().size(), 64u * 1024u);
    ExpectIndexMatchesText(d);
}

TEST(XMLDocumentFile, SaveAndLoad) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char dir[] = "/tmp/xmldocXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/s.xml";
    CXMLDocument d;
    d.AddElement("sessions");
    d.SetAttribute(d.GetCurrent(), "n", 1);
    ASSERT_TRUE(d.SaveFile(path.c_str()));

    CXMLDocument loaded;
    ASSERT_TRUE(loaded.LoadFile(path.c_str()));
    EXPECT_EQ(loaded.GetDocument(), d.GetDocument());
    ASSERT_TRUE(loaded.FindElement("sessions"));

    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("<broken>", f);
    // Closing flushes the buffered text, so the load below sees it.
    std::fclose(f);
    EXPECT_FALSE(loaded.LoadFile(path.c_str()));
    // A failed load leaves the text empty, unlike a failed SetDocument, which keeps what it was
    // given.
    EXPECT_EQ(loaded.GetDocument(), "");
    EXPECT_FALSE(loaded.GetParseError().empty());
    EXPECT_FALSE(loaded.LoadFile((std::string(dir) + "/missing.xml").c_str()));
    EXPECT_FALSE(d.SaveFile((std::string(dir) + "/no/such/dir.xml").c_str()));

    CXMLDocument empty;
    // An empty document can be saved; that is not an error.
    EXPECT_TRUE(empty.SaveFile(path.c_str()));
    // The file goes first, since rmdir removes only empty directories.
    std::remove(path.c_str());
    rmdir(dir);
}
