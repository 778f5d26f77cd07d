// The sanitiser of inbound mail HTML against hostile bodies, and what ordinary mail keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/HtmlSanitizer.h"
#include "foundation/ORVString.h"

namespace {
// Goes through CORVString, whose StripUnsafeHtml rewrites the text in place, so the member is
// tested as well as the filter behind it.
std::string Clean(const std::string& html) {
    CORVString s(html.c_str());
    s.StripUnsafeHtml();
    return s.str();
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// plain char can give for bytes above 127.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

TEST(HtmlSanitizer, HostileBodiesLoseEverythingActive) {
    // None of these fragments may survive in any case form.
    const char* forbidden[] = {"<script", "javascript:", "vbscript:",   "onerror", "onload",
                               "onclick", "onmouseover", "<iframe",     "<svg",    "<object",
                               "<embed",  "<style",      "expression(", "<base",   "<meta",
                               "<link",   "<form",       "<math",       "srcdoc",  "data:text",
                               "<input",  "formaction",  "<frame"};
    // Many bodies hide a word from a plain text search. "&#x09;" is a tab inside the scheme,
    // "&#106;&#97;" spells "ja", and the CSS escape "\78" is an "x", so "e\78pression" reads as
    // "expression"; a CSS comment can split the same word. In "<scr<script>ipt>" removing the
    // inner tag once would join the outer pieces into a new one. Others leave a tag or an element
    // unclosed, or put an end tag inside an attribute value.
    const char* bodies[] = {
        "<script>alert(1)</script>",
        "<SCRIPT SRC=//x/a.js></SCRIPT>",
        "<scr<script>ipt>alert(1)</script>",
        "<script>never closed",
        "<img src=x onerror=alert(1)>",
        "<img/src=\"x\"/onerror=alert(1)>",
        "<IMG SRC=\"jav&#x09;ascript:alert(1)\">",
        "<img src=\"&#106;&#97;vascript:alert(1)\">",
        "<a href=\"javascript:alert(1)\">x</a>",
        "<a href=\" JaVaScRiPt:alert(1)\">x</a>",
        "<a href=\"java\nscript:alert(1)\">x</a>",
        "<a href=\"javascript&colon;alert(1)\">x</a>",
        "<a href=\"vbscript:msgbox(1)\">x</a>",
        "<a href=\"data:text/html;base64,PHNjcmlwdD4=\">x</a>",
        "<img src=\"data:text/html,<script>alert(1)</script>\">",
        "<svg onload=alert(1)><script>alert(1)</script></svg>",
        "<svg><svg><a xlink:href=javascript:alert(1)>x</a></svg></svg>",
        "<math><mtext><script>alert(1)</script></mtext></math>",
        "<iframe src=\"http://evil\"></iframe>",
        "<iframe srcdoc=\"<script>alert(1)</script>\">",
        "<object data=\"x.swf\"><embed src=\"x.swf\"></object>",
        "<embed src=\"javascript:alert(1)\">",
        "<style>body{background:url(javascript:alert(1))}</style>",
        "<div style=\"width:expression(alert(1))\">x</div>",
        "<div style=\"background:url('javascript:alert(1)')\">x</div>",
        "<div style=\"x:e\\78pression(alert(1))\">x</div>",
        "<div style=\"x:exp/**/ression(alert(1))\">x</div>",
        "<div style=\"width:&#101;xpression(alert(1))\">x</div>",
        "<base href=\"http://evil/\">",
        "<head><meta http-equiv=\"refresh\" content=\"0;url=http://evil\"><title>t</title></head>",
        "<link rel=stylesheet href=http://evil/x.css>",
        "<form action=http://evil><input name=p type=password></form>",
        "<button formaction=javascript:alert(1)>x</button>",
        "<frameset><frame src=javascript:alert(1)></frameset>",
        "<p title=\"x\" onclick=\"alert(1)\" onmouseover='alert(2)'>t</p>",
        "<b \"onmouseover=alert(1)\">x</b>",
        "<a href=\"http://ok/\" onclick=alert(1)>x</a>",
        "<!--<script>alert(1)</script>--><p>x</p>",
        "<![CDATA[<script>alert(1)</script>]]>",
        "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\"></noscript>",
        "<textarea><script>alert(1)</script></textarea>",
        "<div><img src=x onerror=alert(1)",
        "<<script>script>alert(1)<</script>/script>",
    };
    for (const char* body : bodies) {
        // Lowering the result first lets one lower-case list catch each mixed-case form.
        std::string out = Lower(Clean(body));
        // The search covers the whole result, not just its tags, so a forbidden fragment fails the
        // test even where it is left as plain text.
        for (const char* bad : forbidden)
            EXPECT_EQ(out.find(bad), std::string::npos) << body << "\n -> " << out;
    }
}

TEST(HtmlSanitizer, OrdinaryMailKeepsItsShape) {
    // Results are compared exactly, because the sanitiser writes the markup anew: attribute values
    // get double quotes, a bare "&" in an address becomes "&amp;", and a quote inside a value
    // becomes "&quot;". Links have their target replaced by "_blank" and gain a rel attribute. A
    // refused source loses the attribute but leaves "<img>", and a refused style property goes
    // while its neighbours stay. In the list, the second "<li>" opens inside the first, so "</ul>"
    // closes both and gives "</li></li></ul>".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<p align=center>Hello <b>you</b></p>", "<p align=\"center\">Hello <b>you</b></p>"},
        {"<a href=\"https://x.org/?a=1&amp;b=2\" target=_top name=n>x</a>",
         "<a href=\"https://x.org/?a=1&amp;b=2\" target=\"_blank\" rel=\"noopener "
         "noreferrer\">x</a>"},
        {"<a href=mailto:a@b.c>m</a>",
         "<a href=\"mailto:a@b.c\" target=\"_blank\" rel=\"noopener noreferrer\">m</a>"},
        {"<img src=\"cid:abc\" width=10 alt='A'>", "<img src=\"cid:abc\" width=\"10\" alt=\"A\">"},
        {"<img src=\"download.orv?msgid=1&inbound=1&archiveid=0&cid=a\">",
         "<img src=\"download.orv?msgid=1&amp;inbound=1&amp;archiveid=0&amp;cid=a\">"},
        {"<img src=\"data:image/png;base64,iVBO\">", "<img src=\"data:image/png;base64,iVBO\">"},
        {"<img src=\"deleteticket.orv?id=5\">", "<img>"},  // no calls into the system
        {"<img title='a\" onerror=\"x'>", "<img title=\"a&quot; onerror=&quot;x\">"},
        {"<table border=1 cellpadding=2><tr><td colspan=2 bgcolor=#fff>c</td></tr></table>",
         "<table border=\"1\" cellpadding=\"2\"><tr><td colspan=\"2\" "
         "bgcolor=\"#fff\">c</td></tr></table>"},
        {"<font face=Arial color=red size=2>f</font><br/><hr>",
         "<font face=\"Arial\" color=\"red\" size=\"2\">f</font><br><hr>"},
        {"<div style=\"color: red; position: fixed; font-weight:bold\">s</div>",
         "<div style=\"color: red; font-weight:bold\">s</div>"},
        {"<html><head><title>t</title></head><body><p>b</p></body></html>", "<p>b</p>"},
        {"<head><style>x</style><body>text", "text"},  // a head without its end tag
        {"<o:p>word</o:p> 1 < 2 > 0 &amp; &copy;", "word 1 &lt; 2 &gt; 0 &amp; &copy;"},
        {"<ul><li>a<li>b</ul><blockquote>q</blockquote><pre>p</pre><h1>h</h1><center>c</center>",
         "<ul><li>a<li>b</li></li></ul><blockquote>q</blockquote><pre>p</pre><h1>h</h1><center>c</"
         "center>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Clean(c.in), c.out) << c.in;
}

TEST(HtmlSanitizer, BodyCannotBreakThePageAroundIt) {
    // End tags that match nothing open are dropped, since they would close elements of the
    // surrounding page; the "<div>" and "<b>" still open at the end are closed.
    EXPECT_EQ(Clean("</div></td></table><div><b>open"), "<div><b>open</b></div>");
    // "</span>" first closes the "<i>" inside it, so "y" stands outside both.
    EXPECT_EQ(Clean("<span><i>x</span>y"), "<span><i>x</i></span>y");
    // The open quote swallows the rest of the text, the tag never ends, and nothing of it is kept.
    EXPECT_EQ(Clean("<p title=\"unterminated>x"), "");
}

TEST(HtmlSanitizer, RemoteImagesBecomePlaceholdersWhenHidden) {
    // The scheme is judged after decoding and trimming: "h&#116;tp" is "http", " HTTPS" counts
    // despite its space and capitals, and "http:x.example/b" counts without slashes, which makes
    // two for the third case. The placeholder shows the alt text, still escaped.
    struct Case {
        const char* in;
        int hidden;       // remote images replaced
        const char* has;  // a fragment the result keeps
    } cases[] = {
        {"<p>Hi<img src=\"http://track.example/p.gif?u=7\" width=1 height=1></p>", 1,
         "<p>Hi<span class=\"remoteimage\""},
        {"<IMG SRC=' HTTPS://cdn.example/logo.png' alt='Our &amp; logo'>", 1,
         "color:#777\">Our &amp; logo</span>"},
        {"<img src=\"h&#116;tp://x.example/a\"><img src=http:x.example/b>", 2, "remoteimage"},
        // Inline images of the message and data images still show.
        {"<img src=\"download.orv?msgid=1&inbound=1&archiveid=0&cid=a\">", 0,
         "<img src=\"download.orv?msgid=1&amp;inbound=1"},
        {"<img src=\"cid:abc\"><img src=\"data:image/gif;base64,R0lG\">", 0,
         "<img src=\"data:image/gif;base64,R0lG\">"},
        // Sources the sanitiser drops anyway are not counted.
        {"<img src=\"//x.example/a\"><img src=\"ftp://x.example/a\">", 0, "<img><img>"},
    };
    for (const auto& c : cases) {
        // Starting at -1 proves that the count is written even when it is 0.
        int hidden = -1;
        const std::string out = SanitizeHtmlHidingRemoteImages(c.in, hidden);
        EXPECT_EQ(hidden, c.hidden) << c.in;
        EXPECT_NE(out.find(c.has), std::string::npos) << c.in << " -> " << out;
        const std::string lower = Lower(out);
        // The address may not survive anywhere in the result, including the placeholder's own
        // attributes or text.
        EXPECT_EQ(lower.find("http"), std::string::npos) << out;
        EXPECT_EQ(lower.find("x.example"), std::string::npos) << out;
        // Without hiding, the same body keeps its remote images.
        if (c.hidden > 0) EXPECT_NE(Lower(Clean(c.in)).find("<img src=\"http"), std::string::npos);
        // Held for a body being written: each keeps its place and address, and loads nothing.
        int held = -1;
        // Held images stay "<img>" elements, but their address moves to data-held-src, which a
        // browser does not load.
        const std::string kept = Lower(SanitizeHtmlHoldingRemoteImages(c.in, held));
        EXPECT_EQ(held, c.hidden) << c.in;
        // The leading space matters: without it the search would also match the end of
        // "data-held-src=".
        EXPECT_EQ(kept.find(" src=\"http"), std::string::npos) << kept;
        if (c.hidden > 0)
            EXPECT_NE(kept.find("<img data-held-src=\"http"), std::string::npos) << kept;
    }
}
