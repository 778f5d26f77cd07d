// The allow-list HTML sanitiser. Markup is tokenised the way browsers do (quoted attribute
// values, raw-text elements); allowed tags are rebuilt from their checked attributes, other tags
// are dropped (with their content for script-like elements), text is kept with '<' escaped, and
// the open allowed elements are closed at the end so a body cannot break the page around it.
#include "foundation/HtmlSanitizer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "foundation/HexDigits.h"
#include "foundation/Utf8.h"

namespace {

// Turns untrusted HTML into markup built only from listed elements and checked attributes. Run
// walks the input once, copies text and hands each '<' to Markup, which returns the position where
// the text goes on. Markup reads the tag through ParseHtmlAttributes and then skips, opens or
// closes an element. StartTag decodes each value before checking it and escapes it again on
// output, so checks see what a browser would see. The stack of open elements ties StartTag, EndTag
// and the end of Run together, and the count of remote images is complete only after Run.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view prefix) {
    if (pos + prefix.size() > text.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k)
        if (AsciiLower(text[pos + k]) != AsciiLower(prefix[k])) return false;
    return true;
}

const std::unordered_set<std::string>& AllowedElements() {
    // An element missing here loses its tags but keeps its text, unless one of the two drop lists
    // below names it. Names must be in lower case, because Markup looks them up after lowering
    // them.
    static const std::unordered_set<std::string> set = {
        "a",       "abbr",   "acronym", "address", "b",   "big",      "blockquote", "br",
        "caption", "center", "cite",    "code",    "col", "colgroup", "dd",         "del",
        "dfn",     "div",    "dl",      "dt",      "em",  "font",     "h1",         "h2",
        "h3",      "h4",     "h5",      "h6",      "hr",  "i",        "img",        "ins",
        "kbd",     "li",     "ol",      "p",       "pre", "q",        "s",          "samp",
        "small",   "span",   "strike",  "strong",  "sub", "sup",      "table",      "tbody",
        "td",      "tfoot",  "th",      "thead",   "tr",  "tt",       "u",          "ul",
        "var"};
    return set;
}

// These elements have no end tag, so StartTag does not put them on the stack of open elements;
// otherwise Run would write end tags such as "</br>".
const std::unordered_set<std::string>& VoidElements() {
    static const std::unordered_set<std::string> set = {"br", "hr", "img", "col", "wbr"};
    return set;
}

// Dropped together with everything up to their end tag. Raw-text ones hold no markup, so their
// end tag is the first one of that name; the others may nest.
const std::unordered_set<std::string>& RawTextElements() {
    static const std::unordered_set<std::string> set = {
        "script", "style", "iframe", "textarea", "title", "xmp", "noembed", "noframes", "noscript"};
    return set;
}
// Their content can hold further elements of the same name, so SkipNested counts depth instead of
// stopping at the first end tag.
const std::unordered_set<std::string>& NestingDropElements() {
    static const std::unordered_set<std::string> set = {"svg",      "math",   "object",   "applet",
                                                        "template", "select", "frameset", "head"};
    return set;
}

// Harmless presentational attributes of every allowed element.
const std::unordered_set<std::string>& PlainAttributes() {
    // The names are matched exactly. Apart from these, only "style", "href" on a link and "src" on
    // an image get through StartTag, which is how event handlers such as "onclick" disappear.
    static const std::unordered_set<std::string> set = {
        "align",  "valign",  "width", "height",      "border",      "bgcolor", "color",   "dir",
        "lang",   "title",   "class", "cellpadding", "cellspacing", "colspan", "rowspan", "nowrap",
        "face",   "size",    "start", "type",        "value",       "span",    "clear",   "noshade",
        "hspace", "vspace",  "alt",   "summary",     "headers",     "scope",   "abbr",    "axis",
        "char",   "charoff", "frame", "rules",       "compact",     "datetime"};
    return set;
}

// A URL as the browser will read it: outer blanks and controls gone, tabs and line breaks
// removed inside. Empty when the scheme is not allowed for this attribute.
std::string CheckedUrl(const std::string& decoded, bool imageSource) {
    // Tabs and line breaks go first because browsers ignore them inside a URL: "java", a tab and
    // "script:" would otherwise show a scheme here that differs from the one the browser reads.
    std::string url;
    for (char c : decoded)
        if (c != '\t' && c != '\n' && c != '\r') url += c;
    size_t b = 0, e = url.size();
    while (b < e && static_cast<unsigned char>(url[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(url[e - 1]) <= 0x20) --e;
    url = url.substr(b, e - b);
    // A control character left in the middle rejects the whole URL rather than being cut out.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "";

    size_t colon = url.find(':');
    size_t stop = url.find_first_of("/?#");
    // A colon marks a scheme only when it comes before any '/', '?' or '#'. In "a/b:c" the colon
    // is at 3 and the slash at 1, so the URL counts as relative.
    bool hasScheme = colon != std::string::npos && (stop == std::string::npos || colon < stop);
    if (!hasScheme) {
        // Only our own image links may be relative: any other relative source would make the
        // agent's browser call a page of this system with the agent's session.
        std::string lower = AsciiLower(url);
        // Calling rfind with position 0 tests for a prefix. The comparison uses the lowered copy,
        // but the URL is returned in its own spelling.
        if (imageSource &&
            (lower.rfind("download.orv?", 0) == 0 || lower.rfind("/download.orv?", 0) == 0))
            return url;
        // Relative links end here too, so an "href" needs one of the schemes accepted below.
        return "";
    }
    std::string scheme = AsciiLower(url.substr(0, colon));
    if (scheme == "http" || scheme == "https") return url;
    // Links stop at this line; "cid" and "data" are accepted for image sources only.
    if (!imageSource) return scheme == "mailto" ? url : "";
    if (scheme == "cid") return url;
    if (scheme == "data") {
        std::string lower = AsciiLower(url);
        for (const char* type : {"data:image/png", "data:image/gif", "data:image/jpeg",
                                 "data:image/jpg", "data:image/webp", "data:image/bmp"}) {
            size_t n = std::strlen(type);
            // The type must be followed by ';' or ',', so that a longer type that merely begins
            // with a listed one does not match. The size test comes first because the character at
            // n is read next.
            if (lower.compare(0, n, type) == 0 && lower.size() > n &&
                (lower[n] == ';' || lower[n] == ','))
                return url;
        }
    }
    return "";
}

// Keeps the declarations of a style attribute that cannot load, run or overlay anything.
std::string CheckedStyle(const std::string& decoded) {
    std::string lower = AsciiLower(decoded);
    // A CSS escape or comment can split a forbidden word so that the search below would miss it,
    // so either one discards the whole attribute.
    if (lower.find('\\') != std::string::npos || lower.find("/*") != std::string::npos) return "";
    std::string out;
    size_t start = 0;
    // For "color:red;position:fixed" the first round covers 0 to 9 and the second 10 to 24; start
    // then becomes 25, past the size of 24, and the loop ends with "color:red" kept.
    while (start <= lower.size()) {
        size_t end = lower.find(';', start);
        if (end == std::string::npos) end = lower.size();
        std::string decl = lower.substr(start, end - start);
        // The checks run on the lowered text while the output keeps the original spelling. Offsets
        // found in one are used in the other, so both must have the same length.
        std::string original = decoded.substr(start, end - start);
        start = end + 1;
        size_t colon = decl.find(':');
        if (colon == std::string::npos) continue;
        std::string prop = decl.substr(0, colon);
        // Blanks are removed from the name before it is compared, so "position :" is still
        // recognised as "position".
        prop.erase(std::remove_if(prop.begin(), prop.end(), IsSpace), prop.end());
        std::string value = decl.substr(colon + 1);
        bool nameOk = !prop.empty() && std::all_of(prop.begin(), prop.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || c == '-';
        });
        // The leading hyphen rules out vendor properties such as "-moz-binding" as a group.
        if (!nameOk || prop[0] == '-' || prop == "position" || prop == "behavior" ||
            prop == "content")
            continue;
        bool bad = false;
        // The words are searched for anywhere in the lowered value, and one hit drops this
        // declaration only; the others in the attribute are still considered.
        for (const char* word : {"expression", "javascript", "vbscript", "url(", "behavior",
                                 "binding", "@import", "<", ">", "&"})
            if (value.find(word) != std::string::npos) bad = true;
        if (bad) continue;
        if (!out.empty()) out += "; ";
        out += TrimmedText(original);
    }
    return out;
}

struct NamedEntity {
    const char* name;
    uint32_t cp;
};
// The names are case-sensitive and stand without '&' and ';'. Punctuation and blanks such as
// "colon" and "Tab" matter for the checks: "javascript&colon;" must be decoded before CheckedUrl
// looks for a scheme. A name not listed stays as typed, and its '&' is escaped on output.
constexpr NamedEntity kEntities[] = {
    {"amp", '&'},   {"lt", '<'},    {"gt", '>'},     {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0}, {"colon", ':'}, {"Tab", '\t'},   {"NewLine", '\n'}, {"sol", '/'},
    {"lpar", '('},  {"rpar", ')'},  {"period", '.'}, {"comma", ','},    {"semi", ';'},
    {"excl", '!'},  {"num", '#'},   {"quest", '?'},  {"equals", '='},   {"copy", 0xA9},
    {"reg", 0xAE},  {"bsol", '\\'}, {"percnt", '%'}, {"plus", '+'},     {"lowbar", '_'},
};

// Expects a result of CheckedUrl, where the scheme starts at position 0. Eight characters are
// enough to hold "https:", so a long data URL is not lowered as a whole. An empty string, a "cid"
// or "data" URL and a relative image link all give false.
bool IsRemoteUrl(const std::string& checked) {
    const std::string lower = AsciiLower(checked.substr(0, 8));
    return lower.rfind("http:", 0) == 0 || lower.rfind("https:", 0) == 0;
}

// What stands in for a hidden remote image: a small dashed box with the image's alternative
// text, so the agent sees where images were left out.
std::string RemoteImagePlaceholder(const std::string& alt) {
    // This markup goes straight to the output without passing the attribute checks, so alt, which
    // arrives decoded, has to be escaped here.
    return "<span class=\"remoteimage\" title=\"Remote image hidden\" "
           "style=\"display:inline-block;min-width:1em;min-height:1em;border:1px dashed #999;"
           "color:#777\">" +
           HtmlEscaped(alt) + "</span>";
}

// What becomes of an image that would load from another server.
enum class RemoteImages { Show, Hide, Hold };

// Holds the state of one pass over one body. The input is only viewed, so the caller's text must
// outlive the object.
class Sanitizer {
public:
    Sanitizer(std::string_view in, RemoteImages remote) : m_in(in), m_remote(remote) {
        m_out.reserve(in.size());
    }

    // The remote images hidden or held.
    int HiddenImages() const { return m_hidden; }

    std::string Run() {
        size_t n = m_in.size();
        size_t i = 0;
        // Every branch moves i forward, which is what ends the loop. An '&' is copied as it is, so
        // character references in the text keep their meaning.
        while (i < n) {
            char c = m_in[i];
            if (c == '\0') {
                ++i;
            } else if (c == '>') {
                m_out += "&gt;";
                ++i;
            } else if (c != '<') {
                m_out += c;
                ++i;
            } else {
                // Markup may return a position far ahead, or the end of the input when the rest is
                // to be dropped.
                i = Markup(i);
            }
        }
        // Innermost elements are closed first, which keeps the end tags properly nested.
        while (!m_open.empty()) {
            m_out += "</" + m_open.back() + ">";
            m_open.pop_back();
        }
        // The output is moved out of the object, so Run is good for one call; HiddenImages still
        // works afterwards.
        return std::move(m_out);
    }

private:
    // Without the terminator the result is the end of the input, so an unclosed comment drops
    // everything after it.
    size_t SkipPast(size_t from, std::string_view what) const {
        size_t hit = m_in.find(what, from);
        return hit == std::string_view::npos ? m_in.size() : hit + what.size();
    }

    // Handles the markup that starts at the '<' at i; returns where the text goes on.
    size_t Markup(size_t i) {
        size_t n = m_in.size();
        // Comments and CDATA sections are tested before the general "<!" case, which would stop at
        // the first '>' even when that lies inside the comment.
        if (m_in.compare(i, 4, "<!--") == 0) return SkipPast(i + 4, "-->");
        if (StartsWithNoCase(m_in, i, "<![CDATA[")) return SkipPast(i + 9, "]]>");
        if (i + 1 < n && (m_in[i + 1] == '!' || m_in[i + 1] == '?')) return SkipPast(i, ">");
        bool end = i + 1 < n && m_in[i + 1] == '/';
        size_t nameStart = i + (end ? 2 : 1);
        // Without a letter after it, '<' is plain text: "1 < 2" comes out as "1 &lt; 2".
        if (nameStart >= n || !IsAlpha(m_in[nameStart])) {
            if (end) return SkipPast(i, ">");  // "</ ..." is a bogus comment
            m_out += "&lt;";
            return i + 1;
        }
        size_t p = nameStart;
        while (p < n && !IsSpace(m_in[p]) && m_in[p] != '/' && m_in[p] != '>') ++p;
        std::string name = AsciiLower(m_in.substr(nameStart, p - nameStart));
        std::vector<HtmlAttribute> attrs;
        // End tags are read with their attributes as well, so that a '>' inside quotes does not
        // end the tag too early.
        size_t gt = ParseHtmlAttributes(m_in, p, attrs);
        if (gt == std::string_view::npos) return n;  // an unfinished tag ends the body
        if (end) {
            EndTag(name);
            return gt + 1;
        }
        bool selfClosing = gt > p && m_in[gt - 1] == '/';
        if (RawTextElements().count(name)) return SkipRawText(gt + 1, name);
        if (NestingDropElements().count(name))
            return selfClosing ? gt + 1 : SkipNested(gt + 1, name);
        // In a browser this element turns all that follows into text and has no end tag, so the
        // rest of the body is dropped.
        if (name == "plaintext") return n;
        if (AllowedElements().count(name)) StartTag(name, attrs);
        return gt + 1;
    }

    // Position of the end of "</name ...>" or "<name ...>" at i when it is that tag.
    bool TagNamed(size_t i, const std::string& name, bool end) const {
        size_t p = i + (end ? 2 : 1);
        if (end && m_in.compare(i, 2, "</") != 0) return false;
        if (!StartsWithNoCase(m_in, p, name)) return false;
        p += name.size();
        // The name must end here, so "</scripts>" does not close a "script" element. The end of
        // the input also counts as the end of the name.
        return p >= m_in.size() || IsSpace(m_in[p]) || m_in[p] == '/' || m_in[p] == '>';
    }

    size_t AfterTag(size_t i) const {
        std::vector<HtmlAttribute> ignored;
        // Starting just after '<' makes the parser take the tag's own name for an attribute, which
        // is harmless because the list is thrown away; only the position of the '>' matters.
        size_t gt = ParseHtmlAttributes(m_in, i + 1, ignored);
        return gt == std::string_view::npos ? m_in.size() : gt + 1;
    }

    // Looks at nothing but end tags of this name, since other markup in here is mere text. With no
    // such tag, the rest of the input is dropped.
    size_t SkipRawText(size_t from, const std::string& name) const {
        for (size_t i = m_in.find('<', from); i != std::string_view::npos;
             i = m_in.find('<', i + 1))
            if (TagNamed(i, name, true)) return AfterTag(i);
        return m_in.size();
    }

    // Starts at depth 1 for the tag already read. For "<svg><svg></svg></svg>" the depth goes 1,
    // 2, 1, 0, and the text goes on after the second end tag.
    size_t SkipNested(size_t from, const std::string& name) const {
        int depth = 1;
        for (size_t i = m_in.find('<', from); i != std::string_view::npos;
             i = m_in.find('<', i + 1)) {
            // A head without its end tag ends where the body starts.
            if (name == "head" && TagNamed(i, "body", false)) return i;
            if (TagNamed(i, name, true) && --depth == 0) return AfterTag(i);
            // An end tag that left the depth above zero reaches this test too, but it has '/'
            // where the name would start and so is not counted as a start.
            if (TagNamed(i, name, false)) ++depth;
        }
        return m_in.size();
    }

    void StartTag(const std::string& name, const std::vector<HtmlAttribute>& attrs) {
        std::string tag = "<" + name;
        std::unordered_set<std::string> seen;
        bool link = false;
        bool remote = false;
        std::string alt;
        for (const HtmlAttribute& a : attrs) {
            // The first of several attributes with the same name wins, as in browsers. The name is
            // recorded even when its value is then refused, so a later duplicate cannot take its
            // place.
            if (!seen.insert(a.name).second) continue;
            std::string decoded = DecodeHtmlEntities(a.value);
            std::string value;
            if (name == "a" && a.name == "href") {
                value = CheckedUrl(decoded, false);
                link = !value.empty();
            } else if (name == "img" && a.name == "src") {
                value = CheckedUrl(decoded, true);
                remote = IsRemoteUrl(value);
            } else if (a.name == "style") {
                value = CheckedStyle(decoded);
            } else if (PlainAttributes().count(a.name)) {
                // An attribute without a value, such as "nowrap", is written as its bare name; the
                // name comes from the fixed list and needs no escaping.
                if (!a.hasValue) {
                    tag += " " + a.name;
                    continue;
                }
                value = decoded;
            } else {
                continue;
            }
            // A refused URL or style arrives here empty, and only the attribute is left out; the
            // element itself stays.
            if (value.empty()) continue;
            if (a.name == "alt") alt = value;
            // Only the source attribute itself is renamed; the image's other attributes are
            // written as usual.
            const bool held =
                name == "img" && a.name == "src" && remote && m_remote == RemoteImages::Hold;
            m_hidden += held ? 1 : 0;
            tag += " " + (held ? std::string("data-held-src") : a.name) + "=\"" +
                   HtmlEscaped(value) + "\"";
        }
        // Decided after the loop because "alt" may follow "src" in the tag. Hold counts inside the
        // loop and Hide counts here, so no image is counted twice.
        if (remote && m_remote == RemoteImages::Hide) {
            m_out += RemoteImagePlaceholder(alt);
            ++m_hidden;
            return;
        }
        // The link opens in a new window, and these "rel" values keep that page from reaching its
        // opener or seeing the referring address.
        if (link) tag += " target=\"_blank\" rel=\"noopener noreferrer\"";
        tag += ">";
        m_out += tag;
        if (!VoidElements().count(name)) m_open.push_back(name);
    }

    // Closes everything opened inside the named element as well. With div, b and i open, "</b>"
    // gives keep = 2 - 1 = 1, so i and then b are closed and div stays open.
    void EndTag(const std::string& name) {
        auto it = std::find(m_open.rbegin(), m_open.rend(), name);
        if (it == m_open.rend()) return;  // never opened here: dropped
        size_t keep = size_t(m_open.rend() - it) - 1;
        while (m_open.size() > keep) {
            m_out += "</" + m_open.back() + ">";
            m_open.pop_back();
        }
    }

    std::string_view m_in;
    RemoteImages m_remote;
    int m_hidden = 0;
    std::string m_out;
    // Names of the elements whose start tag is already in m_out and whose end tag is still owed,
    // innermost last.
    std::vector<std::string> m_open;
};

}  // namespace

// Single quotes are not escaped, so an attribute holding the result must be written in double
// quotes, as the code above does.
std::string HtmlEscaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\0':
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Entries are appended to out, and those read before the text ran out stay there even when npos is
// returned. For the text " a=\"x\" b>" read from 0, the first attribute covers 1 to 6, the second
// 7 to 8, and the result is 8.
size_t ParseHtmlAttributes(std::string_view text, size_t pos, std::vector<HtmlAttribute>& out) {
    size_t n = text.size();
    size_t i = pos;
    for (;;) {
        while (i < n && (IsSpace(text[i]) || text[i] == '/')) ++i;
        if (i >= n) return std::string_view::npos;
        if (text[i] == '>') return i;
        HtmlAttribute a;
        a.begin = i;
        size_t nameStart = i;
        // A name may start with '='; it ends at a blank, '/', '>' or '='.
        ++i;
        while (i < n && !IsSpace(text[i]) && text[i] != '/' && text[i] != '>' && text[i] != '=')
            ++i;
        a.name = AsciiLower(text.substr(nameStart, i - nameStart));
        // Looks past blanks for '=' with a second index, so that an attribute without a value ends
        // right after its name.
        size_t j = i;
        while (j < n && IsSpace(text[j])) ++j;
        if (j < n && text[j] == '=') {
            ++j;
            while (j < n && IsSpace(text[j])) ++j;
            a.hasValue = true;
            if (j < n && (text[j] == '"' || text[j] == '\'')) {
                char q = text[j];
                size_t close = text.find(q, j + 1);
                // A quote that is never closed makes the whole tag unfinished.
                if (close == std::string_view::npos) return std::string_view::npos;
                a.value = std::string(text.substr(j + 1, close - j - 1));
                i = close + 1;
            } else {
                // An unquoted value may contain '/', so a path stays in one piece; it ends at a
                // blank or '>', and may be empty.
                size_t k = j;
                while (k < n && !IsSpace(text[k]) && text[k] != '>') ++k;
                a.value = std::string(text.substr(j, k - j));
                i = k;
            }
        }
        a.end = i;
        out.push_back(std::move(a));
    }
}

// Decodes in a single pass, so "&amp;lt;" becomes "&lt;" and not '<'.
std::string DecodeHtmlEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        if (i + 1 < n && text[i + 1] == '#') {
            size_t p = i + 2;
            bool hex = p < n && (text[p] == 'x' || text[p] == 'X');
            if (hex) ++p;
            size_t digits = p;
            uint32_t cp = 0;
            for (; p < n; ++p) {
                const int v = HexDigitValue(text[p]);
                if (v < 0 || (!hex && v > 9)) break;
                // Once the number passes the last Unicode code point it stops growing. The largest
                // step, 0x10FFFF * 16 + 15, still fits in 32 bits, so a long run of digits cannot
                // wrap round to a small, harmless-looking character.
                cp = cp > 0x10FFFF ? cp : cp * (hex ? 16 : 10) + uint32_t(v);
            }
            if (p > digits) {
                AppendUtf8(out, cp == 0 ? 0xFFFD : cp);  // a NUL would cut the text short
                // The semicolon is optional after a number. In "&#65B" p stands on 'B', so i is
                // set one before it and the loop's own step lands on it.
                i = (p < n && text[p] == ';') ? p : p - 1;
                continue;
            }
        } else {
            bool matched = false;
            for (const NamedEntity& e : kEntities) {
                size_t len = std::strlen(e.name);
                // Named references need their semicolon; "&lt" alone stays as typed.
                if (text.compare(i + 1, len, e.name) == 0 && i + 1 + len < n &&
                    text[i + 1 + len] == ';') {
                    AppendUtf8(out, e.cp);
                    i += len + 1;
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        // Reached when no reference was recognised: the '&' stands for itself, and the characters
        // after it are copied in the next rounds.
        out += '&';
    }
    return out;
}

std::string SanitizeHtml(std::string_view html) {
    return Sanitizer(html, RemoteImages::Show).Run();
}

std::string SanitizeHtmlHidingRemoteImages(std::string_view html, int& hidden) {
    Sanitizer sanitizer(html, RemoteImages::Hide);
    std::string out = sanitizer.Run();
    // Read after Run, since the count grows while the body is processed.
    hidden = sanitizer.HiddenImages();
    return out;
}

std::string SanitizeHtmlHoldingRemoteImages(std::string_view html, int& held) {
    Sanitizer sanitizer(html, RemoteImages::Hold);
    std::string out = sanitizer.Run();
    held = sanitizer.HiddenImages();
    return out;
}
