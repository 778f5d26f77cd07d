// Building the page tree without the parser. The stylesheets see the very tree the parser would
// make, so this follows the parser's rules where they decide what the tree holds: entities and
// character references decoded, line ends made "\n", attribute blanks made spaces, and which
// runs of blanks between elements become text nodes. That last rule depends on how the parser
// happens to cut character data into pieces (at each line end, at the first byte it cannot take
// on its fast path, every 300 bytes on its slow one) and on what the element held before each
// piece; the reader below cuts the text at the same places. The tests compare both trees over
// every golden page document and a table of awkward cases.
#include "runtime/XMLTreeBuilder.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/HexDigits.h"
#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes the parser's fast path takes into character data without looking at them.
bool IsPlainByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u <= 0x7F && c != '<' && c != '&' && c != ']');
}

// The slow path hands on its characters in pieces of this many bytes.
constexpr size_t kSlowPiece = 300;

// The reference at text[at] ('&'), decoded onto out; `at` moves past its ';'. False for a
// reference the parser would refuse or look up in a document type.
bool DecodeReference(std::string_view text, size_t& at, std::string& out) {
    const size_t semi = text.find(';', at + 1);
    if (semi == std::string_view::npos || semi - at > 12) return false;
    const std::string_view name = text.substr(at + 1, semi - at - 1);
    at = semi + 1;
    static constexpr struct {
        std::string_view name;
        char c;
    } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& entity : kNamed)
        if (name == entity.name) {
            out += entity.c;
            return true;
        }
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    uint32_t value = 0;
    for (char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0 || (!hex && digit > 9)) return false;
        value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
        if (value > 0x10FFFF) return false;
    }
    const bool isChar = value == 0x9 || value == 0xA || value == 0xD ||
                        (value >= 0x20 && value <= 0xD7FF) ||
                        (value >= 0xE000 && value <= 0xFFFD) || value >= 0x10000;
    if (!isChar) return false;
    AppendUtf8(out, value);
    return true;
}

class CTreeReader : public CXMLDocument::TreeReader {
public:
    explicit CTreeReader(xmlDocPtr doc) : m_doc(doc) {}

    bool Element(std::string_view name) override {
        if (!TakeRaw('<', 'a')) return false;
        const xmlChar* interned = Intern(name);
        if (interned == nullptr) return false;
        xmlNodePtr node =
            xmlNewDocNodeEatName(m_doc, nullptr, const_cast<xmlChar*>(interned), nullptr);
        if (node == nullptr) return false;
        if (m_levels.empty()) {
            xmlAddChild(reinterpret_cast<xmlNodePtr>(m_doc), node);
        } else {
            Level& parent = m_levels.back();
            FlushText(parent);
            xmlAddChild(parent.node, node);
            parent.hasChild = true;
            parent.lastIsCData = false;
        }
        Level level;
        level.node = node;
        m_levels.push_back(std::move(level));
        return true;
    }

    bool Attribute(std::string_view name, std::string_view value) override {
        m_scratch.clear();
        for (size_t i = 0; i < value.size();) {
            const char c = value[i];
            if (c == '&') {
                if (!DecodeReference(value, i, m_scratch)) return false;
                continue;
            }
            // A line end counts once: "\r\n" is one blank.
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
            m_scratch += IsBlank(c) ? ' ' : c;
            ++i;
        }
        const xmlChar* interned = Intern(name);
        return interned != nullptr &&
               xmlNewNsPropEatName(m_levels.back().node, nullptr, const_cast<xmlChar*>(interned),
                                   reinterpret_cast<const xmlChar*>(m_scratch.c_str())) != nullptr;
    }

    bool Text(std::string_view text) override {
        if (text.find("]]>") != std::string_view::npos) return false;
        m_raw = text;
        return true;
    }

    bool CData(std::string_view text) override {
        if (!TakeRaw('<', '!')) return false;
        Level& level = m_levels.back();
        FlushText(level);
        m_scratch.clear();
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                if (i + 1 < text.size() && text[i + 1] == '\n') continue;
                m_scratch += '\n';
                continue;
            }
            m_scratch += text[i];
        }
        const auto* content = reinterpret_cast<const xmlChar*>(m_scratch.data());
        const int length = static_cast<int>(m_scratch.size());
        if (level.lastIsCData) {
            xmlTextConcat(level.node->last, content, length);
        } else {
            xmlNodePtr node = xmlNewCDataBlock(m_doc, content, length);
            if (node == nullptr) return false;
            xmlAddChild(level.node, node);
        }
        level.hasChild = true;
        level.lastIsCData = true;
        return true;
    }

    bool EndElement() override {
        if (!TakeRaw('<', '/')) return false;
        FlushText(m_levels.back());
        m_levels.pop_back();
        return true;
    }

private:
    struct Level {
        xmlNodePtr node = nullptr;
        std::string text;       // character data not yet made a node, merged as the parser does
        bool hasChild = false;  // a node or text
        bool firstIsText = false;
        bool lastIsCData = false;
        bool keepBlanks = false;  // blanks were kept as text once: from then on every run is
    };

    const xmlChar* Intern(std::string_view name) {
        return xmlDictLookup(m_doc->dict, reinterpret_cast<const xmlChar*>(name.data()),
                             static_cast<int>(name.size()));
    }

    void FlushText(Level& level) {
        if (level.text.empty()) return;
        xmlNodePtr node =
            xmlNewDocTextLen(m_doc, reinterpret_cast<const xmlChar*>(level.text.data()),
                             static_cast<int>(level.text.size()));
        level.text.clear();
        if (node != nullptr) xmlAddChild(level.node, node);
        level.lastIsCData = false;
    }

    // Whether the parser drops a piece of blanks: `next` and `after` are the bytes that follow
    // the piece in the text.
    bool DropsBlanks(const Level& level, std::string_view piece, char next, char after) const {
        if (level.keepBlanks) return false;
        for (char c : piece)
            if (!IsBlank(c)) return false;
        if (next != '<' && next != '\r') return false;
        if (!level.hasChild && next == '<' && after == '/') return false;
        if (!level.text.empty()) return false;
        return !(level.hasChild && level.firstIsText);
    }

    void Keep(Level& level, std::string_view piece) {
        if (!level.hasChild) level.firstIsText = true;
        level.hasChild = true;
        level.text += piece;
    }

    // A piece of character data as the parser hands it on; `checked` pieces were looked at
    // for blanks, and once such a piece is kept no blanks of the element are dropped again.
    void Piece(Level& level, std::string_view piece, bool checked, char next, char after) {
        if (piece.empty()) return;
        if (checked && DropsBlanks(level, piece, next, after)) return;
        if (checked) level.keepBlanks = true;
        Keep(level, piece);
    }

    // The text read last, which ends before markup starting with '<' `after`.
    bool TakeRaw(char next, char after) {
        const std::string_view raw = m_raw;
        m_raw = {};
        if (raw.empty()) return true;
        if (m_levels.empty()) return false;
        Level& level = m_levels.back();
        size_t run = 0;
        for (;;) {
            const size_t amp = raw.find('&', run);
            const std::string_view text = raw.substr(run, amp == raw.npos ? raw.npos : amp - run);
            if (amp == raw.npos) return Run(level, text, next, after);
            if (!Run(level, text, '&', 0)) return false;
            run = amp;
            m_scratch.clear();
            if (!DecodeReference(raw, run, m_scratch)) return false;
            Keep(level, m_scratch);
        }
    }

    // Character data up to a reference or markup (`next`), cut into pieces as the parser's fast
    // path cuts it, then its slow path from the first byte the fast one does not take.
    bool Run(Level& level, std::string_view text, char next, char after) {
        const size_t n = text.size();
        auto at = [&](size_t i) { return i < n ? text[i] : next; };
        size_t cur = 0, in = 0;
        for (;;) {
            while (in < n && (text[in] == ' ' || text[in] == '\n')) ++in;
            if (in == n && next == '<') {
                Piece(level, text.substr(cur, in - cur), true, next, after);
                return true;
            }
            while (in < n && (IsPlainByte(text[in]) || text[in] == '\n' || text[in] == ']')) ++in;
            if (in > cur)
                Piece(level, text.substr(cur, in - cur), IsBlank(text[cur]), at(in),
                      in + 1 < n ? text[in + 1] : (in < n ? next : after));
            cur = in;
            if (in + 1 < n && text[in] == '\r' && text[in + 1] == '\n') {
                cur = in + 1;
                in += 2;
                const auto c = static_cast<unsigned char>(at(in));
                if ((c >= 0x20 && c <= 0x7F) || c == '\t' || c == '\n') continue;
                break;
            }
            if (in == n) return true;
            break;
        }
        return SlowRun(level, text.substr(cur), next, after);
    }

    bool SlowRun(Level& level, std::string_view text, char next, char after) {
        std::string piece;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '\r') {
                if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
                c = '\n';
                ++i;
            }
            piece += c;
            // A multi-byte character is copied whole before the size is looked at.
            if (piece.size() >= kSlowPiece &&
                (i + 1 >= text.size() || !IsUtf8Continuation(text[i + 1]))) {
                Piece(level, piece, true, text[i], 0);
                piece.clear();
            }
        }
        Piece(level, piece, true, next, after);
        return true;
    }

    xmlDocPtr m_doc;
    std::vector<Level> m_levels;
    std::string_view m_raw;
    std::string m_scratch;
};

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

}  // namespace

_xmlDoc* BuildXmlTree(const CXMLDocument& doc, _xmlDict* dict) {
    std::unique_ptr<xmlDoc, DocFree> tree(xmlNewDoc(BAD_CAST "1.0"));
    if (!tree) return nullptr;
    tree->dict = dict;
    xmlDictReference(dict);
    tree->encoding = xmlStrdup(BAD_CAST "UTF-8");
    tree->URL = xmlStrdup(BAD_CAST "page.xml");
    tree->properties = XML_DOC_WELLFORMED | XML_DOC_NSVALID | XML_DOC_DTDVALID;
    CTreeReader reader(tree.get());
    if (!doc.ReadTree(reader)) return nullptr;
    return tree.release();
}
