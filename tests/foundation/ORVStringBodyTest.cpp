// Rewriting of message bodies: image links, links around URLs, the editor's temporary images.
#include <gtest/gtest.h>

#include "foundation/ORVString.h"

namespace {
// Fixes the message as number 7, inbound, not archived (0); these values reappear in the addresses
// expected below.
std::string Display(const char* body, bool isHtml, bool noConvert = false) {
    CORVString s(body);
    s.FormatBodyForDisplay(isHtml, 7, true, 0, noConvert);
    return s.str();
}
}  // namespace

TEST(ORVStringBody, HtmlImageSourcesPointAtTheDownloadPage) {
    // "CID:" matches in either case, but just as a src value inside a tag, so the same words in
    // the text stay.
    EXPECT_EQ(Display("<img SRC=\"CID:abc\"> cid:x src=cid:y", true),
              "<img SRC=\"download.orv?msgid=7&inbound=1&archiveid=0&cid=abc\"> cid:x src=cid:y");
    // "cid:" must begin the value; further along in an address it means nothing. The unfinished
    // "<b" is copied as it is.
    EXPECT_EQ(Display("<img src=\"http://x/cid:1\"><b", true), "<img src=\"http://x/cid:1\"><b");
    EXPECT_EQ(Display("<img src=", true), "<img src=");  // ends inside the tag
    CORVString outbound("<img src=cid:z>");
    // Other arguments show where each goes: message 3, outbound gives inbound=0, archive 9. The
    // unquoted value stays unquoted.
    outbound.FormatBodyForDisplay(true, 3, false, 9, false);
    EXPECT_EQ(outbound.str(), "<img src=download.orv?msgid=3&inbound=0&archiveid=9&cid=z>");
}

TEST(ORVStringBody, PlainTextGetsLinksThatStayInsideTheirAttribute) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"see ftp://h/f now", "see <a href=\"ftp://h/f\" target=_blank>ftp://h/f</a> now"},
        {"https://a.b/?x=1&y=2\r\nnext",
         "<a href=\"https://a.b/?x=1&amp;y=2\" "
         "target=_blank>https://a.b/?x=1&amp;y=2</a><br/>\nnext"},
        {"http://x/\"onmouseover=\"alert(1)",
         "<a href=\"http://x/\" target=_blank>http://x/</a>&quot;onmouseover=&quot;alert(1)"},
        {"<http://x>", "&lt;<a href=\"http://x\" target=_blank>http://x</a>&gt;"},
        {"mailto://a\nb", "<a href=\"mailto://a\" target=_blank>mailto://a</a><br/>\nb"},
        {"tp://x and ://y", "tp://x and ://y"},
    };
    for (const auto& c : cases) EXPECT_EQ(Display(c.in, false), c.out) << c.in;
    EXPECT_EQ(Display("a<b http://x", false, true), "a<b http://x");  // noConvert: unchanged
}

TEST(ORVStringBody, LinkifyMovesThePositionPastTheLink) {
    CORVString s("go www http://h/p x");
    // Position 7 is the "h" of "http", after "go www ".
    int pos = 7;
    s.LinkifyURLAt(pos);
    EXPECT_EQ(s.str(), "go www <a href=\"http://h/p\" target=_blank>http://h/p</a> x");
    // The link is 49 characters long, so the position moves from 7 to 56. A caller scanning on
    // from there does not meet the address again inside its own link.
    EXPECT_EQ(s.str().substr(size_t(pos)), " x");
}

TEST(ORVStringBody, RestoreCidLinksUnwrapsTheSignature) {
    CORVString s(
        "<p><img src=\"download.orv?msgid=5&amp;inbound=0&amp;archiveid=0&amp;cid=a1\"></p>"
        "<DIV id=lumsignature><img src=\"download.orv?msgid=5&amp;inbound=0&amp;archiveid=0&amp;"
        "cid=s\">Bob</DIV><img "
        "src=\"download.orv?msgid=6&amp;inbound=0&amp;archiveid=0&amp;cid=b\">");
    // Only links of message 5 outside the signature become "cid:" again. The signature loses its
    // "<DIV>" wrapper but keeps its image link, and the link to message 6 is untouched.
    s.RestoreCidLinks(5);
    EXPECT_EQ(s.str(),
              "<p><img src=\"cid:a1\"></p>"
              "<img src=\"download.orv?msgid=5&amp;inbound=0&amp;archiveid=0&amp;cid=s\">Bob"
              "<img src=\"download.orv?msgid=6&amp;inbound=0&amp;archiveid=0&amp;cid=b\">");

    // The match is case-sensitive: the lower-case "<div" stays as text and the upper-case one is
    // unwrapped.
    CORVString open("<div id=lumsignature>x<DIV id=lumsignature>sig");
    open.RestoreCidLinks(1);
    EXPECT_EQ(open.str(), "<div id=lumsignature>xsig");  // no "</DIV>": copying stops at the end
}

TEST(ORVStringBody, RestoreTempCidLinks) {
    // Just the first source has the form "/download.orv?cid="; the same words outside a tag stay
    // text.
    CORVString s(
        "<img src=\"/download.orv?cid=42\" alt=x><img src=\"other.png\">download.orv?cid=1");
    s.RestoreTempCidLinks();
    EXPECT_EQ(s.str(), "<img src=\"cid:42\" alt=x><img src=\"other.png\">download.orv?cid=1");
}

TEST(ORVStringBody, ConvertTempIdImagesKeepsTheTagWhole) {
    // The display flag chooses the address: "/download.orv?cid=7" for showing in the editor,
    // "cid:12" for the stored body. An existing src such as "blob:x" is replaced where it stands,
    // and tempid goes. The word tempid outside an image tag is left alone, and a tag cut off
    // before its ">" is converted without adding one.
    struct Case {
        const char* in;
        bool display;
        const char* out;
    } cases[] = {
        {"<img tempid=\"12\" >", false, "<img src=\"cid:12\">"},
        {"<img tempid=\"12\">after", false, "<img src=\"cid:12\">after"},
        {"<IMG width=5 src=\"blob:x\" tempid='7' alt=\"a b\">", true,
         "<IMG width=5 src=\"/download.orv?cid=7\" alt=\"a b\">"},
        {"<img src=\"a.png\"><p>tempid=\"3\"</p>", false, "<img src=\"a.png\"><p>tempid=\"3\"</p>"},
        {"<img tempid=\"9\"", false, "<img src=\"cid:9\""},
    };
    for (const auto& c : cases) {
        CORVString s(c.in);
        s.ConvertTempIdImages(c.display);
        EXPECT_EQ(s.str(), c.out) << c.in;
    }
    CORVString roundTrip("<img tempid=\"5\">");
    roundTrip.ConvertTempIdImages(true);
    // Converting for display and then restoring ends in the same "cid:" form as converting
    // directly with false.
    roundTrip.RestoreTempCidLinks();
    EXPECT_EQ(roundTrip.str(), "<img src=\"cid:5\">");
}
