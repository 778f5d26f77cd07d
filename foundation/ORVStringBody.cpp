// CORVString's rewriting of message bodies: image links between "cid:" and download URLs,
// links around URLs in plain text, and the editor's temporary image ids.
#include <cstdio>
#include <vector>

#include "foundation/HtmlSanitizer.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"

namespace {

bool StartsWithNoCase(const std::string& text, size_t pos, const char* prefix) {
    for (size_t k = 0; prefix[k]; ++k)
        if (pos + k >= text.size() || AsciiLower(text[pos + k]) != AsciiLower(prefix[k]))
            return false;
    return true;
}

bool StartsWith(const std::string& text, size_t pos, const char* prefix) {
    return text.compare(pos, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Copies the body with a flag for "inside a tag" and lets rewrite() handle a byte inside a
// tag: it returns the next position when it consumed something, or npos to copy the byte.
template <class Rewrite>
std::string CopyWithTagFlag(const std::string& t, size_t reserve, Rewrite rewrite) {
    std::string out;
    out.reserve(reserve);
    bool inTag = false;
    size_t i = 0;
    while (i < t.size()) {
        char c = t[i];
        if (!inTag) {
            inTag = c == '<';
        } else if (c == '>') {
            inTag = false;
        } else {
            size_t next = rewrite(t, i, out, inTag);
            if (next != std::string::npos) {
                i = next;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// At "src=" inside a tag: copies it (and an opening quote); when the value holds the link
// prefix, everything from the value's start through the prefix becomes "cid:".
size_t RestoreSource(const std::string& t, size_t i, std::string& out, const std::string& prefix) {
    out.append(t, i, 4);
    i += 4;
    if (i < t.size() && t[i] == '"') {
        out += '"';
        ++i;
    }
    size_t valueEnd = t.find('"', i);
    if (valueEnd == std::string::npos) valueEnd = t.size();
    for (size_t k = i; k < valueEnd; ++k) {
        if (AsciiLower(t[k]) == AsciiLower(prefix[0]) && StartsWithNoCase(t, k, prefix.c_str())) {
            out += "cid:";
            return k + prefix.size();
        }
    }
    return i;
}

bool IsSourceAt(const std::string& t, size_t i) {
    return (t[i] == 's' || t[i] == 'S') && StartsWithNoCase(t, i, "src=");
}

std::string RewriteCidSources(const std::string& t, const std::string& prefix, bool signature) {
    return CopyWithTagFlag(
        t, t.size(), [&](const std::string& s, size_t i, std::string& out, bool&) -> size_t {
            if (signature && s[i] == 'D' && StartsWithNoCase(s, i, "DIV id=lumsignature>")) {
                // The wrapper goes, its content stays unchanged; copying goes on after "</DIV>".
                if (!out.empty() && out.back() == '<') out.pop_back();
                size_t k = i + 20;
                while (k < s.size()) {
                    if (s[k] == '<' && StartsWithNoCase(s, k, "</DIV>")) return k + 6;
                    out += s[k++];
                }
                return k;
            }
            if (IsSourceAt(s, i)) return RestoreSource(s, i, out, prefix);
            return std::string::npos;
        });
}

// The URL that starts at pos runs to the first blank, control character, angle bracket or
// quote, also in their entity forms, so that it can stand inside a quoted attribute.
size_t UrlEnd(const std::string& t, size_t pos) {
    size_t i = pos;
    for (; i < t.size(); ++i) {
        auto c = static_cast<unsigned char>(t[i]);
        if (c <= 0x20 || c == 0x7F || c == '<' || c == '>' || c == '"' || c == '\'') break;
        if (c == '&' && (StartsWith(t, i, "&lt;") || StartsWith(t, i, "&gt;") ||
                         StartsWith(t, i, "&quot;") || StartsWith(t, i, "&#39;")))
            break;
    }
    return i;
}

}  // namespace

void CORVString::LinkifyURLAt(int& position) {
    if (position < 0 || size_t(position) >= m_text.size()) return;
    size_t start = size_t(position);
    size_t end = UrlEnd(m_text, start);
    std::string url = m_text.substr(start, end - start);
    std::string link = "<a href=\"" + url + "\" target=_blank>" + url + "</a>";
    m_text.replace(start, end - start, link);
    position = int(start + link.size());
}

void CORVString::FormatBodyForDisplay(bool isHtml, int msgID, bool inbound, int archiveID,
                                      bool noConvert) {
    if (isHtml) {
        char prefix[128];
        std::snprintf(prefix, sizeof prefix,
                      "download.orv?msgid=%d&inbound=%d&archiveid=%d&cid=", msgID, inbound ? 1 : 0,
                      archiveID);
        m_text = CopyWithTagFlag(m_text, m_text.size() + m_text.size() / 4,
                                 [&](const std::string& s, size_t i, std::string& out, bool&) {
                                     if (!IsSourceAt(s, i)) return std::string::npos;
                                     out.append(s, i, 4);
                                     i += 4;
                                     if (i < s.size() && s[i] == '"') out += s[i++];
                                     if (StartsWithNoCase(s, i, "cid:")) {
                                         out += prefix;
                                         i += 4;
                                     }
                                     return i;
                                 });
        return;
    }
    if (noConvert) return;
    TextToHtml();
    size_t pos = 0;
    while ((pos = m_text.find("://", pos)) != std::string::npos) {
        size_t start = std::string::npos;
        if (pos >= 4 && StartsWith(m_text, pos - 4, "http"))
            start = pos - 4;
        else if (pos >= 5 && StartsWith(m_text, pos - 5, "https"))
            start = pos - 5;
        else if (pos >= 3 && StartsWith(m_text, pos - 3, "ftp"))
            start = pos - 3;
        else if (pos >= 6 && StartsWith(m_text, pos - 6, "mailto"))
            start = pos - 6;
        if (start == std::string::npos) {
            pos += 3;
            continue;
        }
        int p = int(start);
        LinkifyURLAt(p);
        pos = size_t(p) + 3;
    }
}

void CORVString::RestoreCidLinks(int msgID) {
    char prefix[128];
    std::snprintf(prefix, sizeof prefix,
                  "download.orv?msgid=%d&amp;inbound=0&amp;archiveid=0&amp;cid=", msgID);
    m_text = RewriteCidSources(m_text, prefix, true);
}

void CORVString::RestoreTempCidLinks() {
    m_text = RewriteCidSources(m_text, "download.orv?cid=", false);
}

void CORVString::ConvertTempIdImages(bool forDisplay) {
    // The "tempid" attribute of an image tag becomes its quoted source; an old source goes and
    // the tag's other attributes stay as written.
    const char* prefix = forDisplay ? "/download.orv?cid=" : "cid:";
    m_text =
        CopyWithTagFlag(m_text, m_text.size(),
                        [&](const std::string& s, size_t i, std::string& out, bool&) -> size_t {
                            if (!(s[i] == 'i' || s[i] == 'I') || !StartsWithNoCase(s, i, "img ") ||
                                out.empty() || out.back() != '<')
                                return std::string::npos;
                            std::vector<HtmlAttribute> attrs;
                            size_t gt = ParseHtmlAttributes(s, i + 4, attrs);
                            if (gt == std::string::npos) gt = s.size();
                            const HtmlAttribute* temp = nullptr;
                            for (const HtmlAttribute& a : attrs)
                                if (a.name == "tempid" && a.hasValue) temp = temp ? temp : &a;
                            if (!temp) return std::string::npos;
                            out.append(s, i, 4);
                            bool first = true;
                            for (const HtmlAttribute& a : attrs) {
                                if (a.name == "src" || (a.name == "tempid" && &a != temp)) continue;
                                if (!first) out += ' ';
                                first = false;
                                if (&a == temp) {
                                    out += "src=\"";
                                    out += prefix;
                                    for (char c : a.value)
                                        out += c == '"' ? std::string("&quot;") : std::string(1, c);
                                    out += '"';
                                } else {
                                    out.append(s, a.begin, a.end - a.begin);
                                }
                            }
                            return gt;
                        });
}
