// The offset-indexed XML document: parsing into element records, moving the position, and
// edits that splice the text and shift every offset behind the edit.
#include "foundation/XMLDocument.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Keeps an XML document as one text plus a vector of element records, which hold byte offsets into
// that text and link to parent, first child and next sibling by index. Record 0 stands for the
// document itself, and as a link 0 means none. SetDocument fills both by a recursive parse, and
// searches move a position (parent, current, child) over the records. An edit changes the text,
// then shifts the offsets behind it, then adds or corrects records; leaving out a step would make
// text and records disagree. m_scratch holds the new text of an edit, and ReadTree walks the
// records to feed a TreeReader.
constexpr size_t kReserveText = 64 * 1024;
constexpr size_t kMinSpare = 1024;
constexpr size_t npos = std::string::npos;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes that end an unquoted token (and form a token of their own when they come first).
constexpr std::array<bool, 256> MakeDelimiters() {
    std::array<bool, 256> table{};
    for (unsigned char c : {' ', '\t', '\n', '\r', '<', '>', '=', '\\', '/', '?', '!'})
        table[c] = true;
    return table;
}
constexpr std::array<bool, 256> kDelimiter = MakeDelimiters();

// Bytes of an attribute name: 0 for a plain name byte, kNameEnd for the terminator, 2 for a
// byte that makes the name read back as more than one token.
constexpr unsigned char kNameEnd = 1;
constexpr std::array<unsigned char, 256> MakeNameBytes() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        if (kDelimiter[c] || c == '"' || c == '\'' || c == '[') table[c] = 2;
    // The terminator has a value of its own, so one lookup per byte both ends the loop over a name
    // and tells whether the name was plain.
    table[0] = kNameEnd;
    return table;
}
constexpr std::array<unsigned char, 256> kNameByte = MakeNameBytes();

// Bytes that need an entity: 1 in element text and attribute values, 2 only in attributes.
constexpr std::array<unsigned char, 256> MakeEscapes() {
    std::array<unsigned char, 256> table{};
    table['<'] = table['&'] = table['>'] = 1;
    table['\''] = table['"'] = 2;
    return table;
}
constexpr std::array<unsigned char, 256> kEscape = MakeEscapes();

// The next byte at or after i that needs an entity, or n.
size_t NextSpecial(const char* p, size_t i, size_t n, bool attribute) {
#ifdef __SSE2__
    // The bytes compared here have to be the set that kEscape marks, since that table decides the
    // last bytes of the same text below.
    const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'), amp = _mm_set1_epi8('&');
    const __m128i apos = _mm_set1_epi8('\''), quot = _mm_set1_epi8('"');
    // Runs while a whole block is left, so no load reads past n; the remaining 0 to 15 bytes go to
    // the table loop.
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)),
                                 _mm_cmpeq_epi8(v, amp));
        if (attribute)
            m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(v, apos), _mm_cmpeq_epi8(v, quot)));
        // Bit k of the mask stands for byte i + k, so the lowest set bit is the first hit. The
        // test for zero also keeps __builtin_ctz from its undefined case.
        if (int mask = _mm_movemask_epi8(m)) return i + __builtin_ctz(mask);
    }
#endif
    const unsigned char level = attribute ? 2 : 1;
    for (; i < n; ++i) {
        unsigned char kind = kEscape[static_cast<unsigned char>(p[i])];
        if (kind != 0 && kind <= level) return i;
    }
    return n;
}

size_t Find(std::string_view text, std::string_view what, size_t from) {
    return from > text.size() ? npos : text.find(what, from);
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

}  // namespace

CXMLDocument::CXMLDocument() {
    SetDocument(nullptr);
}

CXMLDocument::~CXMLDocument() = default;

// Skips blanks, then reads a quoted string, a single delimiter byte, or a run of bytes up to the
// next delimiter. id="7" gives id, then =, then 7: begin and length leave the quotes out, while
// next steps past the closing one. Offsets count from the start of the view passed in, and found
// stays false when nothing but blanks is left.
CXMLDocument::Token CXMLDocument::ReadToken(std::string_view text, size_t offset) {
    Token t;
    while (offset < text.size() && IsBlank(text[offset])) ++offset;
    if (offset >= text.size()) return t;
    t.found = true;
    char c = text[offset];
    if (c == '"' || c == '\'') {
        t.quoted = true;
        t.begin = offset + 1;
        size_t close = text.find(c, t.begin);
        // An unclosed quote runs to the end of what may be read.
        if (close == npos) close = text.size();
        t.length = close - t.begin;
        t.next = close < text.size() ? close + 1 : close;
        return t;
    }
    t.first = c;
    t.begin = offset;
    size_t end = offset + 1;
    if (!kDelimiter[static_cast<unsigned char>(c)])
        while (end < text.size() && !kDelimiter[static_cast<unsigned char>(text[end])]) ++end;
    t.length = end - offset;
    t.next = end;
    return t;
}

// A token matches when the name starts with it and the name goes on with nothing or with
// one of the bytes that may follow a name in a search (" ", "=", "/", "[").
bool CXMLDocument::NameMatches(std::string_view token, std::string_view name) {
    // The token may be shorter than the name, not longer: the tag item answers a search for
    // item[2], because "[" follows, but not one for items.
    if (name.size() < token.size() || name.compare(0, token.size(), token) != 0) return false;
    if (name.size() == token.size()) return true;
    char next = name[token.size()];
    return next == ' ' || next == '=' || next == '/' || next == '[';
}

// The empty form <a/> is recorded with endBegin on the slash and startEnd on the ">" behind it,
// here 2 and 3. In <a></a> endBegin lies behind startEnd, so the two forms cannot be confused.
bool CXMLDocument::IsEmptyForm(int index) const {
    const Element& e = m_elements[index];
    return e.startEnd == e.endBegin + 1;
}

// The name is read from the text on each call. The view points into m_doc and must not be kept
// across an edit.
std::string_view CXMLDocument::TagName(int index) const {
    Token t = ReadToken(m_doc, m_elements[index].startBegin + 1);
    return t.found ? t.in(m_doc) : std::string_view();
}

// from is itself the first candidate, and with a null or empty name it is the answer. The chain of
// siblings ends at index 0.
int CXMLDocument::FindNextNamed(int from, const char* name) const {
    bool any = name == nullptr || *name == '\0';
    for (int i = from; i != 0; i = m_elements[i].nextSibling)
        if (any || NameMatches(TagName(i), name)) return i;
    return 0;
}

// key counts the leading plain bytes and hash covers just those, while full runs to the end of the
// string. For id[2], key is 2 and plain is false, so the hash is that of id, the token such a name
// matches in a tag.
CXMLDocument::AttributeName CXMLDocument::ReadAttributeName(const char* name) {
    AttributeName n;
    uint32_t h = 0;
    size_t i = 0;
    unsigned char kind = 0;
    for (; (kind = kNameByte[static_cast<unsigned char>(name[i])]) == 0; ++i)
        h = ((h << 5) | (h >> 27)) ^ static_cast<unsigned char>(name[i]);
    n.key = i;
    n.hash = h;
    if (kind != kNameEnd) {
        n.plain = false;
        i += std::strlen(name + i);
    }
    n.full = std::string_view(name, i);
    return n;
}

// Finds the quoted value of an attribute in the element's start tag (name, "=", quoted value).
bool CXMLDocument::FindAttribute(int index, const AttributeName& name, Token& value) const {
    // A name that starts with no plain byte has nothing to search for.
    if (name.key == 0) return false;
    // For the element added last, m_freshNames holds the hashes of the attribute names set on it,
    // so a hash missing there answers without reading the tag. Two names with the same hash merely
    // lead to the ordinary search.
    if (index == m_fresh &&
        std::find(m_freshNames.begin(), m_freshNames.end(), name.hash) == m_freshNames.end())
        return false;
    const Element& e = m_elements[index];
    std::string_view tag(m_doc.data() + e.startBegin, e.startEnd - e.startBegin + 1);
    // Most searches are for an attribute the tag does not have: a plain substring test
    // answers those without reading tokens.
    if (tag.find(name.full.substr(0, name.key)) == npos) return false;
    Token t = ReadToken(tag, 1);  // the tag name

    // Well-formed tags are runs of name="value": walk those directly, and leave anything
    // else to the general token walk below, which gives the same answer more slowly.
    const char* p = tag.data();
    const size_t n = tag.size();
    // Each round reads a name, "=", and a quoted value in place. A break leaves t as it was, so
    // the token walk below starts again at the first attribute.
    for (size_t i = t.next;;) {
        while (i < n && IsBlank(p[i])) ++i;
        if (i >= n) break;
        if (p[i] == '>' || p[i] == '/') return false;
        if (p[i] == '"' || p[i] == '\'' || kDelimiter[static_cast<unsigned char>(p[i])]) break;
        size_t nameBegin = i;
        while (i < n && !kDelimiter[static_cast<unsigned char>(p[i])]) ++i;
        size_t nameLength = i - nameBegin;
        while (i < n && IsBlank(p[i])) ++i;
        if (i >= n || p[i] != '=') break;
        for (++i; i < n && IsBlank(p[i]);) ++i;
        if (i >= n || (p[i] != '"' && p[i] != '\'')) break;
        const void* close = std::memchr(p + i + 1, p[i], n - i - 1);
        if (close == nullptr) break;
        size_t closeAt = static_cast<const char*>(close) - p;
        if (nameLength >= name.key &&
            NameMatches(std::string_view(p + nameBegin, nameLength), name.full)) {
            value.found = value.quoted = true;
            // i is on the opening quote and counts from the tag's "<". For <a id="7"> at offset
            // 100, i is 6 and closeAt 8, so the value begins at 107, is 1 byte long, and next is
            // 109.
            value.begin = e.startBegin + i + 1;
            value.length = closeAt - i - 1;
            value.next = e.startBegin + closeAt + 1;
            return true;
        }
        i = closeAt + 1;
    }

    for (t = ReadToken(tag, t.next); t.found; t = ReadToken(tag, t.next)) {
        // Inside a quoted value these two bytes are part of a token; unquoted they end the tag,
        // and with it the search.
        if (!t.quoted && (t.first == '>' || t.first == '/')) return false;
        if (t.quoted || !NameMatches(t.in(tag), name.full)) continue;
        Token eq = ReadToken(tag, t.next);
        // Without "=" and a quoted value behind it, the match does not count. The loop goes on
        // from t.next, so the tokens looked at ahead are read again as possible names.
        if (!eq.found || eq.quoted || eq.first != '=') continue;
        Token v = ReadToken(tag, eq.next);
        if (!v.found || !v.quoted) continue;
        value = v;
        // The token walk counts from the tag's "<" as well; adding startBegin gives offsets in
        // m_doc.
        value.begin += e.startBegin;
        value.next += e.startBegin;
        return true;
    }
    return false;
}

// Appends to out without clearing it, so callers can build a tag around the escaped text.
// Stretches without special bytes are copied whole between the entities. An "&" is escaped even
// where it already starts an entity, so that DecodeText gives back exactly the text passed in.
void CXMLDocument::EscapeText(std::string_view text, bool attribute, std::string& out) {
    out.reserve(out.size() + text.size() + text.size() / 10);
    const char* p = text.data();
    const size_t n = text.size();
    size_t run = 0;
    for (size_t i = NextSpecial(p, 0, n, attribute); i < n; i = NextSpecial(p, run, n, attribute)) {
        out.append(p + run, i - run);
        switch (p[i]) {
            case '<':
                out.append("&lt;");
                break;
            case '&':
                out.append("&amp;");
                break;
            case '>':
                out.append("&gt;");
                break;
            case '\'':
                out.append("&apos;");
                break;
            default:
                out.append("&quot;");
                break;
        }
        run = i + 1;
    }
    out.append(p + run, n - run);
}

// Turns the five named entities back into their characters. Anything else behind an "&", numeric
// references included, stays as it is written.
std::string CXMLDocument::DecodeText(std::string_view text) {
    static constexpr struct {
        std::string_view entity;
        char c;
    } kEntities[] = {{"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};
    std::string out;
    out.reserve(text.size());
    size_t run = 0;
    // The search runs over the source and not over the output, so an "&" just decoded is not read
    // again: &amp;lt; becomes &lt; and not "<".
    for (size_t amp = text.find('&'); amp != npos; amp = text.find('&', amp + 1)) {
        std::string_view rest = text.substr(amp + 1);
        for (const auto& e : kEntities) {
            if (rest.substr(0, e.entity.size()) != e.entity) continue;
            out.append(text.data() + run, amp - run);
            out += e.c;
            run = amp + 1 + e.entity.size();
            break;
        }
    }
    out.append(text.data() + run, text.size() - run);
    return out;
}

// Finds the end of the node that starts with "<!" or "<?" at offset; `end` is its last byte.
bool CXMLDocument::ScanNode(std::string_view text, size_t offset, size_t& end) {
    if (offset + 2 >= text.size() || text[offset] != '<') return false;
    std::string_view head = text.substr(offset, 3);
    size_t close;
    if (head.substr(0, 2) == "<?") {
        close = Find(text, "?>", offset + 2);
        if (close == npos) return false;
        end = close + 1;
        return true;
    }
    if (head.substr(0, 2) != "<!") return false;
    if (head == "<![") {
        close = Find(text, "]]>", offset + 3);
        if (close == npos) return false;
        end = close + 2;
        return true;
    }
    if (head == "<!-") {
        // Starts behind both dashes of "<!--", so that they cannot serve as the dashes of the
        // closing "-->" too.
        close = Find(text, "-->", offset + 4);
        if (close == npos) return false;
        end = close + 2;
        return true;
    }
    // A declaration: it ends at the first ">" outside its bracketed internal subset.
    int depth = 0;
    for (Token t = ReadToken(text, offset + 2); t.found; t = ReadToken(text, t.next)) {
        // A quoted string comes as one token, so a ">" or a bracket inside it does not count.
        if (t.quoted) continue;
        if (t.first == '[')
            ++depth;
        else if (t.first == ']')
            --depth;
        else if (t.first == '>' && depth <= 0) {
            end = t.begin;
            return true;
        }
    }
    return false;
}

// The ">" that ends a start tag, stepping over quoted attribute values, which may hold ">".
size_t CXMLDocument::FindStartTagEnd(std::string_view text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        char c = text[i];
        if (c == '>') return i;
        if (c == '"' || c == '\'') {
            // i lands on the closing quote and the loop steps past it. With an unclosed quote the
            // tag has no end to find.
            i = text.find(c, i + 1);
            if (i == npos) return npos;
        }
    }
    return npos;
}

// Puts name in place of the first %s of the message and answers -1, so that ParseElement can
// return the call directly.
int CXMLDocument::SetParseError(const char* text, int record, std::string_view name) {
    m_parseError = text;
    size_t at = m_parseError.find("%s");
    if (at != npos) m_parseError.replace(at, 2, name);
    m_free = record;  // gives back the record and any taken after it
    return -1;
}

// Hands out the record at m_free, cleared of what an earlier document or a failed parse left in
// it. Growing the vector moves the records, so a reference to one may dangle after this call; the
// parser goes through m_elements[rec] each time for that reason.
int CXMLDocument::NewElementSlot() {
    if (static_cast<size_t>(m_free) >= m_elements.size())
        m_elements.resize(m_elements.size() + std::max<size_t>(m_elements.size() / 2, 8));
    m_elements[m_free] = Element{};
    return m_free++;
}

// Parses the next element from offset within the first `limit` bytes of the text. Returns its
// record, 0 when an end tag comes first (offset is then on its "<"), -1 on an error.
int CXMLDocument::ParseElement(int parent, size_t& offset, size_t limit) {
    std::string_view text(m_doc.data(), limit);
    // Taken before the children are parsed, so that an element has a lower index than its content
    // and the records follow document order, which ShiftPositions searches by. When an end tag
    // comes instead of an element, the record is given back.
    int rec = NewElementSlot();
    m_elements[rec].parent = parent;
    Token name;
    size_t lt;
    for (;;) {
        lt = offset < text.size() ? text.find('<', offset) : npos;
        if (lt == npos) return SetParseError("Element tag not found", rec);
        offset = lt;
        name = ReadToken(text, lt + 1);
        if (!name.found) return SetParseError("Abrupt end within tag", rec);
        if (name.quoted) return SetParseError("Tag starts with quote", rec);
        if (name.first == '!' || name.first == '?') {
            size_t end;
            if (!ScanNode(text, lt, end)) return SetParseError("Invalid node", rec);
            offset = end + 1;
            continue;
        }
        if (name.first == '/') {
            m_free = rec;
            return 0;
        }
        break;
    }
    // A view into m_doc, which the parse does not change, so it still holds when the end tag is
    // compared after all the children.
    std::string_view tagName = name.in(text);
    size_t gt = FindStartTagEnd(text, name.next);
    if (gt == npos) return SetParseError("End of tag not found", rec);
    m_elements[rec].startBegin = static_cast<int32_t>(lt);
    m_elements[rec].startEnd = static_cast<int32_t>(gt);
    // The slash and the ">" stand in for the missing end tag: for <a/> at 0, endBegin is 2 and
    // endEnd 3, the values IsEmptyForm looks for.
    if (text[gt - 1] == '/') {
        m_elements[rec].endBegin = static_cast<int32_t>(gt - 1);
        m_elements[rec].endEnd = static_cast<int32_t>(gt);
        return rec;
    }

    offset = gt + 1;
    int previous = 0;
    for (;;) {
        int child = ParseElement(rec, offset, limit);
        // The failing call has set the message and freed its own records. Those of the elements
        // around it go when SetDocument or AddSubDocument resets m_free.
        if (child < 0) return -1;
        if (child == 0) break;
        if (previous == 0)
            m_elements[rec].firstChild = child;
        else
            m_elements[previous].nextSibling = child;
        previous = child;
        // Taken from the record, since an empty child returns with offset still on its own "<" and
        // would otherwise be parsed again and again.
        offset = m_elements[child].endEnd + 1;
    }

    lt = offset < text.size() ? text.find('<', offset) : npos;
    if (lt == npos) return SetParseError("End tag of %s element not found", rec, tagName);
    Token slash = ReadToken(text, lt + 1);
    if (!slash.found || slash.quoted || slash.first != '/')
        return SetParseError("Expecting end tag of element %s", rec, tagName);
    Token endName = ReadToken(text, slash.next);
    if (!endName.found) return SetParseError("End tag not completed for element %s", rec, tagName);
    // The element's name is matched against the end tag's token, as names are in searches.
    if (endName.quoted || !NameMatches(endName.in(text), tagName))
        return SetParseError("End tag does not correspond to %s", rec, tagName);
    // Steps over whatever stands between the name and the ">" of the end tag.
    for (Token t = ReadToken(text, endName.next);; t = ReadToken(text, t.next)) {
        if (!t.found) return SetParseError("End tag not completed for element %s", rec, tagName);
        if (!t.quoted && t.first == '>') {
            m_elements[rec].endBegin = static_cast<int32_t>(lt);
            m_elements[rec].endEnd = static_cast<int32_t>(t.begin);
            offset = t.begin;
            return rec;
        }
    }
}

// A length of 0 means that text is terminated and gets measured here. The old records, the
// position and the saved positions go with the old text. Null or empty text answers false without
// a message; after a parse error the text stays in m_doc, but no element is indexed.
bool CXMLDocument::SetDocument(const char* text, size_t length) {
    m_free = 1;
    m_ordered = true;
    m_fresh = 0;
    ResetPosition();
    m_saved.clear();
    m_parseError.clear();
    if (text == nullptr)
        m_doc.clear();
    else
        m_doc.assign(text, length ? length : std::strlen(text));
    // Small documents get 64 KiB at once, so that building one by many small edits seldom has to
    // move the text.
    if (m_doc.size() <= kReserveText) m_doc.reserve(kReserveText);
    // A first guess of one record per 64 bytes plus 8; NewElementSlot adds more where tags are
    // denser. The vector is not shrunk here, so a later document reuses its records.
    size_t records = m_doc.size() / 64 + 8;
    if (m_elements.size() < records) m_elements.resize(records);
    m_elements[0] = Element{};
    if (m_doc.empty()) return false;
    // Offsets are stored as int32_t, so the size is checked before the parse narrows the first
    // one.
    if (m_doc.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        m_parseError = "Document too large";
        return false;
    }
    size_t offset = 0;
    int root = ParseElement(0, offset, m_doc.size());
    if (root > 0) {
        // The root hangs below record 0 like a child below its parent, so FindElement needs no
        // special case at the top.
        m_elements[0].firstChild = root;
        return true;
    }
    m_elements[0] = Element{};
    m_free = 1;
    return false;
}

bool CXMLDocument::LoadFile(const char* path) {
    std::string text;
    bool read = false;
    if (path != nullptr) {
        if (FilePtr f{std::fopen(path, "rb")}) {
            if (std::fseek(f.get(), 0, SEEK_END) == 0) {
                long size = std::ftell(f.get());
                // ftell answers -1 on failure, and an empty file holds no element: neither is
                // read, and the load fails.
                if (size > 0 && std::fseek(f.get(), 0, SEEK_SET) == 0) {
                    text.resize(static_cast<size_t>(size));
                    read = std::fread(text.data(), 1, text.size(), f.get()) == text.size();
                }
            }
        }
    }
    if (read && SetDocument(text)) return true;
    // SetDocument(nullptr) clears the message along with the document, so it is kept aside and put
    // back: after a failed parse the document is empty but the reason can still be read.
    std::string error = m_parseError;
    SetDocument(nullptr);
    m_parseError = error;
    return false;
}

bool CXMLDocument::SaveFile(const char* path) const {
    if (path == nullptr) return false;
    FilePtr f{std::fopen(path, "wb")};
    if (!f) return false;
    // An empty document leaves a file of length 0 and counts as saved.
    if (m_doc.empty()) return true;
    if (std::fwrite(m_doc.data(), 1, m_doc.size(), f.get()) != m_doc.size()) return false;
    // A failed flush on close (full disk) is a failed save too.
    return std::fclose(f.release()) == 0;
}

// Searches behind the current element, or from the first child of m_parent when there is none; at
// the top m_parent is 0, whose first child is the root. A failed search leaves the position alone,
// so another name can be tried from the same place.
bool CXMLDocument::FindElement(const char* name) {
    if (m_free <= 1) return false;
    int from = m_current ? m_elements[m_current].nextSibling : m_elements[m_parent].firstChild;
    int found = FindNextNamed(from, name);
    if (found == 0) return false;
    m_current = found;
    m_child = 0;
    m_nodeType = 1;
    return true;
}

// Without a current element it first moves to one, and that move stays even when no child matches.
// Repeated calls go on behind the child found last.
bool CXMLDocument::FindChildElement(const char* name) {
    if (m_current == 0 && !FindElement(nullptr)) return false;
    int from = m_child ? m_elements[m_child].nextSibling : m_elements[m_current].firstChild;
    int found = FindNextNamed(from, name);
    if (found == 0) return false;
    m_child = found;
    return true;
}

// The child found last becomes the current element. If there was none, m_current is 0 and the next
// FindElement starts at the first child of the element entered.
bool CXMLDocument::EnterElement() {
    if (m_current == 0 || m_nodeType != 1) return false;
    m_parent = m_current;
    m_current = m_child;
    m_child = 0;
    m_nodeType = m_current != 0 ? 1 : 0;
    return true;
}

// The element left becomes m_child, so that the next FindChildElement goes on behind it instead of
// starting over.
bool CXMLDocument::LeaveElement() {
    if (m_parent == 0) return false;
    m_child = m_current;
    m_current = m_parent;
    m_parent = m_elements[m_parent].parent;
    m_nodeType = 1;
    return true;
}

// Stores record indexes and not offsets, so the position still names the same elements after an
// edit. Saving again under the same name replaces it.
bool CXMLDocument::SavePosition(const char* name) {
    if (name == nullptr) return false;
    m_saved[name] = Position{m_parent, m_current, m_child};
    return true;
}

bool CXMLDocument::RestorePosition(const char* name) {
    if (name == nullptr) return false;
    auto it = m_saved.find(name);
    if (it == m_saved.end()) return false;
    // A saved index may have been given back by a failed parse since; never point past the
    // records in use.
    auto valid = [this](int i) { return i >= 0 && i < m_free ? i : 0; };
    m_parent = valid(it->second.parent);
    m_current = valid(it->second.current);
    m_child = valid(it->second.child);
    if (m_current != 0) m_nodeType = 1;
    return true;
}

std::string CXMLDocument::GetTagName(int index) const {
    return IsElement(index) ? std::string(TagName(index)) : std::string();
}

// Answers an empty text for a missing attribute as well as for an empty one.
std::string CXMLDocument::GetAttribute(int index, const char* name) const {
    Token value;
    if (!IsElement(index) || m_nodeType != 1 || name == nullptr ||
        !FindAttribute(index, ReadAttributeName(name), value))
        return std::string();
    return DecodeText(value.in(m_doc));
}

// An element with children answers an empty text, as does the empty form. A CDATA section that
// comes first, blanks aside, is returned undecoded, because entities mean nothing inside it. Other
// content is decoded with its blanks kept.
std::string CXMLDocument::GetElementData(int index) const {
    if (!IsElement(index) || m_elements[index].firstChild != 0 || IsEmptyForm(index))
        return std::string();
    const Element& e = m_elements[index];
    std::string_view content(m_doc.data() + e.startEnd + 1, e.endBegin - e.startEnd - 1);
    size_t first = 0;
    while (first < content.size() && IsBlank(content[first])) ++first;
    constexpr std::string_view kOpen = "<![CDATA[";
    if (content.substr(first, kOpen.size()) == kOpen) {
        size_t close = content.find("]]>", first + kOpen.size());
        if (close != npos)
            return std::string(content.substr(first + kOpen.size(), close - first - kOpen.size()));
    }
    return DecodeText(content);
}

// Takes the blanks behind the element along when a tag or the end of the document follows, so its
// line break goes with it. When text follows, the copy stops at the element's own end.
std::string CXMLDocument::GetSubDocument(int index) const {
    if (!IsElement(index)) return std::string();
    const Element& e = m_elements[index];
    size_t end = e.endEnd + 1;
    size_t after = end;
    while (after < m_doc.size() && IsBlank(m_doc[after])) ++after;
    if (after == m_doc.size() || m_doc[after] == '<') end = after;
    return m_doc.substr(e.startBegin, end - e.startBegin);
}

// `text` never points into the document itself.
void CXMLDocument::ReplaceText(size_t offset, size_t removed, std::string_view text) {
    if (text.size() >= removed) {
        // The gap opens behind the bytes to be replaced, and stepping back by removed gives the
        // start of both. Replacing 2 bytes at 10 by 5 opens 3 at 12, and the copy then fills 10 to
        // 14.
        char* gap = OpenGap(offset + removed, text.size() - removed) - removed;
        if (!text.empty()) std::memcpy(gap, text.data(), text.size());
        return;
    }
    char* p = m_doc.data();
    if (!text.empty()) std::memcpy(p + offset, text.data(), text.size());
    // The tail moves down before the size is cut; the other way round its last bytes would be
    // lost.
    std::memmove(p + offset + text.size(), p + offset + removed, m_doc.size() - offset - removed);
    m_doc.resize(m_doc.size() - (removed - text.size()));
}

// Makes room for `size` bytes at offset and returns where they go. Most edits insert a few
// bytes just before the last end tags, so the splice is done by hand.
char* CXMLDocument::OpenGap(size_t offset, size_t size) {
    const size_t oldSize = m_doc.size();
    const size_t newSize = oldSize + size;
    // Tested before a byte moves, so a refused edit leaves text and offsets in agreement.
    if (newSize >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("XML document exceeds 2 GiB");
    // At least doubling the capacity keeps a long run of small inserts from copying the whole text
    // each time.
    if (m_doc.capacity() - oldSize < kMinSpare || m_doc.capacity() < newSize)
        m_doc.reserve(std::max(m_doc.capacity() * 2, newSize + kMinSpare));
    // Lengthens the text at its end, after which the tail moves up over the new bytes. The gap is
    // left with stale bytes, so the caller has to fill all of it.
    m_doc.append(size, '\0');
    char* p = m_doc.data();
    std::memmove(p + offset + size, p + offset, oldSize - offset);
    return p + offset;
}

// Adds delta to the offsets at or behind from, which counts in the text as it was before the edit:
// 10 bytes inserted at 20 move an offset of 20 to 30 and leave 19 alone. It has to run before new
// elements get their records, because those are given final offsets.
void CXMLDocument::ShiftPositions(size_t from, ptrdiff_t delta, int container) {
    const int32_t f = static_cast<int32_t>(from);
    const int32_t d = static_cast<int32_t>(delta);
    Element* e = m_elements.data();
    // Without document order there is no suffix to search for, so the records in use are tested
    // offset by offset.
    if (!m_ordered) {
        for (int i = 1; i < m_free; ++i) {
            e[i].startBegin += e[i].startBegin >= f ? d : 0;
            e[i].startEnd += e[i].startEnd >= f ? d : 0;
            e[i].endBegin += e[i].endBegin >= f ? d : 0;
            e[i].endEnd += e[i].endEnd >= f ? d : 0;
        }
        return;
    }
    // Records in document order: those that start behind the edit form a suffix and move
    // whole; of those before it only the elements that enclose the edit change.
    int lo = 1, hi = m_free;
    if (m_free > 1 && e[m_free - 1].startBegin < f) lo = m_free;  // an edit at the end
    // Records below lo start before the edit and those from hi on start at or behind it; lo ends
    // on the first record that moves whole.
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (e[mid].startBegin >= f)
            hi = mid;
        else
            lo = mid + 1;
    }
    for (int i = lo; i < m_free; ++i) {
        e[i].startBegin += d;
        e[i].startEnd += d;
        e[i].endBegin += d;
        e[i].endEnd += d;
    }
    // Every ancestor of the container holds the edit inside its content, so only its end tag
    // moves; the container itself may be edited inside its start tag.
    if (container == 0 || container >= lo) return;
    // A new attribute lies before the container's ">" and so moves startEnd too; an edit in the
    // content lies behind it and moves the end tag alone.
    e[container].startEnd += e[container].startEnd >= f ? d : 0;
    e[container].endBegin += e[container].endBegin >= f ? d : 0;
    e[container].endEnd += e[container].endEnd >= f ? d : 0;
    for (int a = e[container].parent; a != 0; a = e[a].parent) {
        e[a].endBegin += d;
        e[a].endEnd += d;
    }
}

// New records stay in document order only when nothing already indexed starts behind them.
void CXMLDocument::NoteNewRecords(int first, size_t start) {
    // While the order holds, the record before first is the one that starts last, so one
    // comparison is enough. Once cleared, m_ordered stays false until the next SetDocument.
    if (first > 1 && static_cast<size_t>(m_elements[first - 1].startBegin) >= start)
        m_ordered = false;
}

// Siblings are linked forwards, so this walks from the first child; 0 means that the element is
// itself the first.
int CXMLDocument::PreviousSibling(int element) const {
    int previous = 0;
    for (int i = m_elements[m_elements[element].parent].firstChild; i != 0 && i != element;
         i = m_elements[i].nextSibling)
        previous = i;
    return previous;
}

int CXMLDocument::LastChild(int parent) const {
    int last = 0;
    for (int i = m_elements[parent].firstChild; i != 0; i = m_elements[i].nextSibling) last = i;
    return last;
}

// Answers the offset for new text and sets previous to the sibling it will follow, 0 for the first
// place. The two have to agree: the text is ordered by the offset, the records by previous.
size_t CXMLDocument::GetInsertPosition(int parent, int anchor, bool before, int& previous) const {
    size_t pos;
    if (anchor != 0) {
        pos = before ? m_elements[anchor].startBegin : m_elements[anchor].endEnd + 1;
        previous = before ? PreviousSibling(anchor) : anchor;
    } else if (parent != 0) {
        const Element& p = m_elements[parent];
        if (IsEmptyForm(parent))
            pos = p.startEnd;
        else
            pos = before ? p.startEnd + 1 : p.endBegin;
        previous = before ? 0 : LastChild(parent);
    } else {
        pos = before ? 0 : m_doc.size();
        previous = before ? 0 : LastChild(0);
    }
    // New text goes after the line break that ends the previous element.
    if (parent == 0 || !IsEmptyForm(parent)) {
        // For <a/>, a line break and <b/>, inserting after a moves pos from 4 to 6, right before
        // <b/>. When other text follows the blanks, pos stays where it was.
        size_t after = pos;
        while (after < m_doc.size() && IsBlank(m_doc[after])) ++after;
        if (after == m_doc.size() || m_doc[after] == '<') pos = after;
    }
    return pos;
}

// Writes the element and a line break into m_scratch, behind keep bytes that the caller fills. The
// offsets count from the element's own "<" whatever keep is: the element a with text x gives
// startEnd 2, endBegin 4 and endEnd 7.
void CXMLDocument::BuildElementText(const char* name, const char* text, size_t keep,
                                    Element& offsets) {
    m_scratch.resize(keep);
    size_t nameLength = std::strlen(name);
    m_scratch += '<';
    m_scratch.append(name, nameLength);
    if (text != nullptr && *text != '\0') {
        m_scratch += '>';
        offsets.startEnd = static_cast<int32_t>(m_scratch.size() - 1 - keep);
        EscapeText(text, false, m_scratch);
        offsets.endBegin = static_cast<int32_t>(m_scratch.size() - keep);
        m_scratch += "</";
        m_scratch.append(name, nameLength);
        m_scratch += '>';
        offsets.endEnd = static_cast<int32_t>(m_scratch.size() - 1 - keep);
    } else {
        m_scratch += "/>";
        offsets.startEnd = offsets.endEnd = static_cast<int32_t>(m_scratch.size() - 1 - keep);
        offsets.endBegin = offsets.startEnd - 1;
    }
    m_scratch += "\r\n";
    offsets.startBegin = 0;
}

// Opens up an empty parent by replacing its slash with m_scratch, which has to start with ">" and
// a line break, and with "</" and the parent's name; the old ">" then closes the end tag. Answers
// the offset right behind that first line break, 3 bytes from the slash.
size_t CXMLDocument::ExpandEmptyParent(int parent) {
    size_t slash = m_elements[parent].endBegin;
    // With <p/> at 0, slash is 2. A scratch of 9 bytes (">", line break, <a/>, line break) puts
    // endBegin at 11; with "</p" it has 12, so the shift by 11 takes endEnd from 3 to 14.
    size_t innerEnd = slash + m_scratch.size();
    m_scratch += "</";
    m_scratch += TagName(parent);
    ReplaceText(slash, 1, m_scratch);
    ShiftPositions(slash + 1, static_cast<ptrdiff_t>(m_scratch.size()) - 1, parent);
    // The shift moved startEnd along with the old ">", but the start tag now ends where the slash
    // was. endEnd is already right.
    m_elements[parent].startEnd = static_cast<int32_t>(slash);
    m_elements[parent].endBegin = static_cast<int32_t>(innerEnd);
    return slash + 3;
}

// With previous 0 the element becomes the first child and the old first child its next sibling.
void CXMLDocument::Link(int parent, int previous, int element) {
    m_elements[element].parent = parent;
    if (previous != 0) {
        m_elements[element].nextSibling = m_elements[previous].nextSibling;
        m_elements[previous].nextSibling = element;
    } else {
        m_elements[element].nextSibling = m_elements[parent].firstChild;
        m_elements[parent].firstChild = element;
    }
}

// Leaves the position on the new element, as the child or as the current one, so the next call
// adds behind it unless it asks for before.
void CXMLDocument::PlaceNew(int parent, int previous, int element, bool asChild) {
    Link(parent, previous, element);
    if (asChild) {
        m_current = parent;
        m_child = element;
    } else {
        m_current = element;
        m_child = 0;
        m_nodeType = 1;
    }
}

bool CXMLDocument::AddElement(const char* name, const char* text, bool before, bool asChild) {
    if (name == nullptr || *name == '\0') return false;
    int parent, anchor;
    if (asChild) {
        if (m_current == 0) return false;
        parent = m_current;
        anchor = m_child;
    } else {
        if (m_parent == 0 && m_elements[0].firstChild != 0) return false;  // one root only
        parent = m_parent;
        anchor = m_current;
    }
    Element offsets;
    int previous = 0;
    size_t base;
    if (parent != 0 && IsEmptyForm(parent)) {
        // Keeps 3 bytes free for the ">" and line break that end the parent's start tag. The
        // offsets do not count them, which fits the base ExpandEmptyParent answers.
        BuildElementText(name, text, 3, offsets);
        m_scratch.replace(0, 3, ">\r\n");
        base = ExpandEmptyParent(parent);
    } else {
        BuildElementText(name, text, 0, offsets);
        base = GetInsertPosition(parent, anchor, before, previous);
        ReplaceText(base, 0, m_scratch);
        ShiftPositions(base, static_cast<ptrdiff_t>(m_scratch.size()), parent);
    }
    int rec = NewElementSlot();
    NoteNewRecords(rec, base);
    // Moves the shortcut in FindAttribute to this element; SetAttribute adds the names it writes
    // to the list.
    m_fresh = rec;
    m_freshNames.clear();
    // Taken after NewElementSlot, which may have moved the records.
    Element& e = m_elements[rec];
    e.startBegin = static_cast<int32_t>(base);
    e.startEnd = static_cast<int32_t>(base) + offsets.startEnd;
    e.endBegin = static_cast<int32_t>(base) + offsets.endBegin;
    e.endEnd = static_cast<int32_t>(base) + offsets.endEnd;
    PlaceNew(parent, previous, rec, asChild);
    return true;
}

bool CXMLDocument::AddElement(const char* name, int value) {
    // Room for -2147483648, which has 11 characters, and for the terminator, which to_chars does
    // not write.
    char text[16];
    *std::to_chars(text, text + sizeof(text) - 1, value).ptr = '\0';
    return AddElement(name, text, false, true);
}

bool CXMLDocument::SetAttribute(int index, const char* name, const char* value) {
    if (!IsElement(index) || m_nodeType != 1 || name == nullptr || *name == '\0') return false;
    if (value == nullptr) value = "";
    const AttributeName n = ReadAttributeName(name);
    Token found;
    if (FindAttribute(index, n, found)) {
        m_scratch.clear();
        EscapeText(value, true, m_scratch);
        // The quotes around the old value stay. EscapeText turns both kinds into entities here, so
        // the new value fits between either.
        ReplaceText(found.begin, found.length, m_scratch);
        ShiftPositions(
            found.begin + found.length,
            static_cast<ptrdiff_t>(m_scratch.size()) - static_cast<ptrdiff_t>(found.length), index);
        return true;
    }
    // A name that is not plain ends the shortcut for this element, since the list could no longer
    // account for all that its tag holds.
    if (index == m_fresh) {
        // Only names that read back as one token can be told apart by their hash.
        if (n.plain)
            m_freshNames.push_back(n.hash);
        else
            m_fresh = 0;
    }
    // ' name="value"' is written straight into a gap of its exact size.
    const Element& e = m_elements[index];
    // A new attribute goes before the slash of an empty element, otherwise before the ">".
    const size_t pos = IsEmptyForm(index) ? e.endBegin : e.startEnd;
    const std::string_view v(value);
    // Adds what each entity has more than its character: 4 for &amp;, 3 for &lt; and &gt;, 5 for
    // &apos; and &quot;. The value a&b comes to 3 + 4 = 7 bytes. The figures have to match
    // EscapeText, or its output would not fit the gap.
    size_t escapedSize = v.size();
    for (size_t i = NextSpecial(v.data(), 0, v.size(), true); i < v.size();
         i = NextSpecial(v.data(), i + 1, v.size(), true))
        escapedSize += v[i] == '&' ? 4 : v[i] == '<' || v[i] == '>' ? 3 : 5;
    // The 4 are the blank, the "=" and two quotes: id with the value 7 takes 2 + 1 + 4 = 7 bytes.
    const size_t size = n.full.size() + escapedSize + 4;
    char* out = OpenGap(pos, size);
    *out++ = ' ';
    std::memcpy(out, n.full.data(), n.full.size());
    out += n.full.size();
    *out++ = '=';
    *out++ = '"';
    // Equal sizes mean that nothing needs an entity, so the value is copied without the way
    // through m_scratch.
    if (escapedSize == v.size()) {
        std::memcpy(out, v.data(), v.size());
    } else {
        m_scratch.clear();
        EscapeText(v, true, m_scratch);
        std::memcpy(out, m_scratch.data(), m_scratch.size());
    }
    out[escapedSize] = '"';
    ShiftPositions(pos, static_cast<ptrdiff_t>(size), index);
    return true;
}

bool CXMLDocument::SetAttribute(int index, const char* name, int value) {
    char text[16];
    *std::to_chars(text, text + sizeof(text) - 1, value).ptr = '\0';
    return SetAttribute(index, name, text);
}

// Replaces the whole content. An element with children is refused, because their records would
// point into text that is gone.
bool CXMLDocument::SetElementData(int index, const char* text, bool asCDATA) {
    if (!IsElement(index) || m_elements[index].firstChild != 0) return false;
    if (text == nullptr) text = "";
    // The ">" in front is needed where an empty element is opened up; the path for an ordinary
    // element cuts it off again.
    m_scratch.assign(1, '>');
    // A CDATA section ends at its first "]]>", so a text that holds one is escaped instead.
    if (asCDATA && std::strstr(text, "]]>") == nullptr) {
        m_scratch += "<![CDATA[";
        m_scratch += text;
        m_scratch += "]]>";
    } else {
        EscapeText(text, false, m_scratch);
    }
    Element& e = m_elements[index];
    if (IsEmptyForm(index)) {
        // With <a/> at 0 and the text x, the slash at 2 gives way to ">x</a": startEnd becomes 2,
        // endBegin 4, and the shift by 4 takes endEnd from 3 to 7.
        size_t slash = e.endBegin;
        size_t contentEnd = slash + m_scratch.size();
        m_scratch += "</";
        m_scratch += TagName(index);
        ReplaceText(slash, 1, m_scratch);
        ShiftPositions(slash + 1, static_cast<ptrdiff_t>(m_scratch.size()) - 1, index);
        m_elements[index].startEnd = static_cast<int32_t>(slash);
        m_elements[index].endBegin = static_cast<int32_t>(contentEnd);
        return true;
    }
    size_t begin = e.startEnd + 1;
    size_t old = e.endBegin - begin;
    std::string_view content = std::string_view(m_scratch).substr(1);
    ReplaceText(begin, old, content);
    ShiftPositions(begin + old,
                   static_cast<ptrdiff_t>(content.size()) - static_cast<ptrdiff_t>(old), index);
    return true;
}

bool CXMLDocument::AddSubDocument(const char* xml, bool before, bool asChild) {
    if (xml == nullptr) return false;
    int parent, anchor;
    if (asChild) {
        if (m_current == 0) return false;
        parent = m_current;
        anchor = m_child;
    } else {
        // Without a parent the fragment would become a second root.
        if (m_parent == 0) return false;
        parent = m_parent;
        anchor = m_current;
    }
    m_parseError.clear();
    // Text, comments, processing instructions and declarations before the first element go.
    std::string_view fragment(xml);
    size_t first = 0;
    for (;;) {
        first = fragment.find('<', first);
        if (first == npos || first + 1 >= fragment.size()) {
            m_parseError = "Element tag not found";
            return false;
        }
        char c = fragment[first + 1];
        if (c != '!' && c != '?') break;
        size_t end;
        if (!ScanNode(fragment, first, end)) {
            m_parseError = "Invalid node";
            return false;
        }
        first = end + 1;
    }
    fragment.remove_prefix(first);

    // The first record the parse can take, needed to check the order afterwards and to give the
    // records back on failure.
    const int freeBefore = m_free;
    const bool expand = parent != 0 && IsEmptyForm(parent);
    int previous = 0;
    size_t insertAt, inserted;
    if (expand) {
        m_scratch.assign(">\r\n");
        m_scratch += fragment;
        insertAt = ExpandEmptyParent(parent);
        // Read after the call, which appends the start of the parent's end tag to m_scratch;
        // undoing has to take those bytes out as well.
        inserted = m_scratch.size();
    } else {
        m_scratch.assign(fragment);  // the caller's text may be a view of this document
        insertAt = GetInsertPosition(parent, anchor, before, previous);
        ReplaceText(insertAt, 0, m_scratch);
        ShiftPositions(insertAt, static_cast<ptrdiff_t>(m_scratch.size()), parent);
        inserted = m_scratch.size();
    }

    // The parse may not run past the inserted text: an unclosed fragment must not borrow the
    // end tags of the document around it.
    size_t offset = insertAt;
    // Uses just the size of fragment: if it was a view of this document, its bytes may have moved
    // with the splice.
    int rec = ParseElement(parent, offset, insertAt + fragment.size());
    if (rec > 0) {
        NoteNewRecords(freeBefore, insertAt);
        // Linked after the parse has succeeded, so a failed one leaves no element pointing to a
        // record that was given back.
        PlaceNew(parent, previous, rec, asChild);
        return true;
    }
    if (rec == 0) m_parseError = "Element tag not found";
    // Comes before the shift back, so that ShiftPositions, which stops at m_free, leaves out the
    // records of the failed parse.
    m_free = freeBefore;
    if (expand) {
        // ExpandEmptyParent left startEnd where the slash had been. Putting the slash back over
        // the inserted bytes restores the empty form, with startEnd on the ">" and endBegin on the
        // slash.
        size_t slash = m_elements[parent].startEnd;
        ReplaceText(slash, inserted, "/");
        ShiftPositions(slash + inserted, 1 - static_cast<ptrdiff_t>(inserted), parent);
        m_elements[parent].startEnd = static_cast<int32_t>(slash + 1);
        m_elements[parent].endBegin = static_cast<int32_t>(slash);
    } else {
        ReplaceText(insertAt, 0 + inserted, std::string_view());
        ShiftPositions(insertAt + inserted, -static_cast<ptrdiff_t>(inserted), parent);
    }
    return false;
}

namespace {

// Names a tree reader is given: ASCII only and without ':', so that every name means the same
// to any reader as to this document.
size_t NameLength(std::string_view text, size_t from) {
    // Answers 0 where no name starts, and otherwise stops at the first byte that cannot belong to
    // one. That byte is for the caller to judge: the attribute x:y gives 1 and then fails because
    // no "=" follows.
    size_t i = from;
    if (i >= text.size()) return 0;
    const char first = text[i];
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_'))
        return 0;
    for (++i; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.'))
            break;
    }
    return i - from;
}

size_t SkipBlanks(std::string_view text, size_t i) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i;
}

bool AllBlank(std::string_view text) {
    return SkipBlanks(text, 0) == text.size();
}

// Deeper documents go to the text parse, which sets the limit on nesting.
constexpr int kMaxReadDepth = 200;

}  // namespace

// Hands the stretches of text and the CDATA sections to the reader in their order, text with its
// entities undecoded. A comment or processing instruction between them answers false, as does a
// refusal by the reader.
bool CXMLDocument::ReadContent(std::string_view text, TreeReader& reader) {
    static constexpr std::string_view kOpen = "<![CDATA[", kClose = "]]>";
    size_t i = 0;
    while (i < text.size()) {
        const size_t lt = text.find('<', i);
        // Where markup starts right at i there is no text, and the reader is not called with an
        // empty one.
        if (lt != i && !reader.Text(text.substr(i, lt == npos ? npos : lt - i))) return false;
        if (lt == npos) break;
        if (text.compare(lt, kOpen.size(), kOpen) != 0) return false;
        const size_t close = text.find(kClose, lt + kOpen.size());
        if (close == npos) return false;
        if (!reader.CData(text.substr(lt + kOpen.size(), close - lt - kOpen.size()))) return false;
        i = close + kClose.size();
    }
    return true;
}

// Reads the tags from the text again, under stricter rules than ParseElement, and reports name,
// attributes, content and end to the reader in that order. A false at one depth ends the whole
// walk.
bool CXMLDocument::ReadElement(int index, TreeReader& reader, int depth,
                               std::vector<std::string_view>& seen) const {
    if (depth > kMaxReadDepth) return false;
    const Element& e = m_elements[index];
    const std::string_view doc(m_doc);
    const std::string_view tag = doc.substr(e.startBegin, e.startEnd - e.startBegin + 1);
    const size_t nameLength = NameLength(tag, 1);
    if (nameLength == 0) return false;
    const std::string_view name = tag.substr(1, nameLength);
    if (!reader.Element(name)) return false;

    // Start tag: blanks before each attribute, name = "value" or 'value', then ">" or "/>".
    seen.clear();
    size_t i = 1 + nameLength;
    bool emptyForm = false;
    for (;;) {
        const size_t blank = SkipBlanks(tag, i);
        if (blank >= tag.size()) return false;
        if (tag[blank] == '>' || tag[blank] == '/') {
            emptyForm = tag[blank] == '/';
            // The tag has to end right here, 1 byte on for ">" and 2 for "/>": in <a/> blank is 2,
            // and 2 + 2 is its size of 4.
            if (blank + (emptyForm ? 2 : 1) != tag.size()) return false;
            break;
        }
        if (blank == i) return false;  // attributes are set apart by blanks
        const size_t attrLength = NameLength(tag, blank);
        if (attrLength == 0) return false;
        const std::string_view attr = tag.substr(blank, attrLength);
        if (attr == "xmlns") return false;
        if (std::find(seen.begin(), seen.end(), attr) != seen.end()) return false;
        // One list serves all depths. It is no longer needed when the first child is read, so the
        // child may clear it.
        seen.push_back(attr);
        size_t at = SkipBlanks(tag, blank + attrLength);
        if (at >= tag.size() || tag[at] != '=') return false;
        at = SkipBlanks(tag, at + 1);
        if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) return false;
        const size_t close = tag.find(tag[at], at + 1);
        if (close == npos) return false;
        const std::string_view value = tag.substr(at + 1, close - at - 1);
        // XML forbids "<" in an attribute value, but the parse steps over quoted values without
        // looking.
        if (value.find('<') != npos) return false;
        if (!reader.Attribute(attr, value)) return false;
        i = close + 1;
    }
    // The text and the record have to agree on the form before the record's offsets are used to
    // find the content.
    if (emptyForm != IsEmptyForm(index)) return false;

    if (!emptyForm) {
        size_t pos = e.startEnd + 1;
        for (int child = e.firstChild; child != 0; child = m_elements[child].nextSibling) {
            const Element& c = m_elements[child];
            // Tested first because a child that starts before pos would make the unsigned length
            // below wrap round to a huge one.
            if (static_cast<size_t>(c.startBegin) < pos) return false;
            if (!ReadContent(doc.substr(pos, c.startBegin - pos), reader) ||
                !ReadElement(child, reader, depth + 1, seen))
                return false;
            pos = c.endEnd + 1;
        }
        if (static_cast<size_t>(e.endBegin) < pos ||
            !ReadContent(doc.substr(pos, e.endBegin - pos), reader))
            return false;
        const std::string_view end = doc.substr(e.endBegin, e.endEnd - e.endBegin + 1);
        // Accepts "</", the exact name, blanks and ">", so 3 + nameLength is the shortest end tag.
        // The parse is less strict and steps over whatever follows the name.
        if (end.size() < 3 + nameLength || end.back() != '>' || end.compare(0, 2, "</") != 0 ||
            end.compare(2, nameLength, name) != 0 ||
            SkipBlanks(end, 2 + nameLength) != end.size() - 1)
            return false;
    }
    return reader.EndElement();
}

// Feeds the one root and all below it to the reader. Parts may have reached the reader before a
// false, so what it built by then has to be dropped.
bool CXMLDocument::ReadTree(TreeReader& reader) const {
    const int root = m_elements[0].firstChild;
    if (!IsElement(root) || m_elements[root].nextSibling != 0) return false;
    const std::string_view doc(m_doc);
    const Element& e = m_elements[root];
    // Nothing but blanks may stand outside the root: a declaration or comment there answers false
    // before the reader is called.
    if (!AllBlank(doc.substr(0, e.startBegin)) || !AllBlank(doc.substr(e.endEnd + 1))) return false;
    std::vector<std::string_view> seen;
    seen.reserve(64);
    return ReadElement(root, reader, 1, seen);
}
