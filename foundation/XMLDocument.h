// CXMLDocument: the XML document pages write their results into. It is one text plus an index
// of element records that point into it, with a cursor (parent, current, child) over the index.
// Writing appends text at known offsets; no node tree is ever built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CXMLDocument {
public:
    CXMLDocument();
    virtual ~CXMLDocument();
    CXMLDocument(const CXMLDocument&) = default;
    CXMLDocument& operator=(const CXMLDocument&) = default;
    CXMLDocument(CXMLDocument&&) noexcept = default;
    CXMLDocument& operator=(CXMLDocument&&) noexcept = default;

    // Whole document. length 0 means up to the terminator; true when a root element was parsed.
    bool SetDocument(const char* text, size_t length = 0);
    bool SetDocument(const std::string& text) { return SetDocument(text.data(), text.size()); }
    std::string GetDocument() const { return m_doc; }
    // The text without a copy, for the response writer and the stylesheet renderer.
    const std::string& Text() const { return m_doc; }
    const std::string& GetParseError() const { return m_parseError; }
    bool LoadFile(const char* path);
    bool SaveFile(const char* path) const;

    // Moving the position. A null or empty name matches any element.
    bool FindElement(const char* name = nullptr);
    bool FindChildElement(const char* name = nullptr);
    bool EnterElement();
    bool LeaveElement();
    // Back before the root, as after SetDocument; saved positions are kept.
    void ResetPosition() { m_parent = m_current = m_child = m_nodeType = 0; }
    bool SavePosition(const char* name);
    bool RestorePosition(const char* name);

    // Element indexes of the position; 0 stands for none (or for the document level).
    int GetParent() const { return m_parent; }
    int GetCurrent() const { return m_current; }
    int GetChild() const { return m_child; }

    // Reading; every form gives an empty text for index 0 or an index not in use.
    std::string GetTagName(int index) const;
    std::string GetAttribute(int index, const char* name) const;
    std::string GetElementData(int index) const;
    std::string GetSubDocument(int index) const;
    std::string GetChildTagName() const { return GetTagName(m_child); }
    std::string GetChildData() const { return GetElementData(m_child); }
    std::string GetChildAttribute(const char* name) const { return GetAttribute(m_child, name); }
    std::string GetChildSubDocument() const { return GetSubDocument(m_child); }

    // Writing. Beside current (asChild false) the new element becomes current; as a child of
    // current it becomes the child position.
    bool AddElement(const char* name, const char* text = nullptr, bool before = false,
                    bool asChild = false);
    bool AddElement(const char* name, const std::string& text, bool before = false,
                    bool asChild = false) {
        return AddElement(name, text.c_str(), before, asChild);
    }
    bool AddElement(const char* name, int value);  // as child, text "%d"
    bool SetAttribute(int index, const char* name, const char* value);
    bool SetAttribute(int index, const char* name, const std::string& value) {
        return SetAttribute(index, name, value.c_str());
    }
    bool SetAttribute(int index, const char* name, int value);
    bool SetElementData(int index, const char* text, bool asCDATA = false);
    bool SetElementData(int index, const std::string& text, bool asCDATA = false) {
        return SetElementData(index, text.c_str(), asCDATA);
    }
    bool AddSubDocument(const char* xml, bool before = false, bool asChild = false);
    bool AddSubDocument(const std::string& xml, bool before = false, bool asChild = false) {
        return AddSubDocument(xml.c_str(), before, asChild);
    }

    // What ReadTree hands over, in document order. Texts are as written, entities and line
    // ends included; a false answer stops the reading.
    class TreeReader {
    public:
        virtual ~TreeReader() = default;
        virtual bool Element(std::string_view name) = 0;
        // An attribute of the element opened last, its value without the quotes.
        virtual bool Attribute(std::string_view name, std::string_view value) = 0;
        // Character data between two pieces of markup (never empty).
        virtual bool Text(std::string_view text) = 0;
        virtual bool CData(std::string_view text) = 0;
        virtual bool EndElement() = 0;
    };
    // Hands the document to reader without parsing its text again. False when the reader
    // stopped, or when the document holds what a reader is not given: comments, processing
    // instructions and declarations, names outside plain ASCII letters, digits, '_', '-' and
    // '.' (so no namespaces), a start or end tag that is not well formed, a repeated attribute,
    // or anything but blanks outside the root element. The text parse then decides.
    bool ReadTree(TreeReader& reader) const;

    // The escapes the document writes and reads: element text escapes < & >, attribute values
    // also ' and the double quote. Decoding knows the five entities and leaves any other '&'.
    static void EscapeText(std::string_view text, bool attribute, std::string& out);
    static std::string DecodeText(std::string_view text);

private:
    // Seven offsets and links in the order the index is documented in; the pad keeps a
    // record at 32 bytes so that shifting offsets stays a tight loop.
    struct Element {
        int32_t startBegin = 0;  // '<' of the start tag
        int32_t startEnd = 0;    // '>' of the start tag
        int32_t endBegin = 0;    // '<' of the end tag; the '/' of an empty-form element
        int32_t endEnd = 0;      // '>' of the end tag; startEnd for an empty-form element
        int32_t parent = 0;
        int32_t firstChild = 0;
        int32_t nextSibling = 0;
        int32_t pad = 0;
    };
    struct Position {
        int parent = 0;
        int current = 0;
        int child = 0;
    };
    struct Token {
        size_t begin = 0;  // first byte of the value (inside the quotes for a quoted token)
        size_t length = 0;
        size_t next = 0;  // where reading goes on
        bool quoted = false;
        bool found = false;
        char first = 0;  // first byte of an unquoted token
        std::string_view in(std::string_view text) const { return text.substr(begin, length); }
    };

    bool IsElement(int index) const { return index > 0 && index < m_free; }
    bool IsEmptyForm(int index) const;
    static Token ReadToken(std::string_view text, size_t offset);
    static bool NameMatches(std::string_view token, std::string_view name);
    std::string_view TagName(int index) const;
    int FindNextNamed(int from, const char* name) const;
    // An attribute name as searches use it. The key, its leading run of plain name bytes, is
    // what a matching token must contain; plain names read back as exactly one token.
    struct AttributeName {
        std::string_view full;
        size_t key = 0;
        uint32_t hash = 0;  // of the key
        bool plain = true;
    };
    static AttributeName ReadAttributeName(const char* name);
    bool FindAttribute(int index, const AttributeName& name, Token& value) const;
    static bool ScanNode(std::string_view text, size_t offset, size_t& end);
    bool ReadElement(int index, TreeReader& reader, int depth,
                     std::vector<std::string_view>& seen) const;
    static bool ReadContent(std::string_view text, TreeReader& reader);
    static size_t FindStartTagEnd(std::string_view text, size_t from);
    int ParseElement(int parent, size_t& offset, size_t limit);
    int SetParseError(const char* text, int record, std::string_view name = {});
    int NewElementSlot();
    size_t GetInsertPosition(int parent, int anchor, bool before, int& previous) const;
    int PreviousSibling(int element) const;
    int LastChild(int parent) const;
    // Writes '<name>text</name>' CR LF (or '<name/>' CR LF) into m_scratch after its first
    // `keep` bytes and fills the record's offsets relative to the start of that text.
    void BuildElementText(const char* name, const char* text, size_t keep, Element& offsets);
    // Opens an empty-form parent: m_scratch holds ">" CR LF and the new inner text; its "/"
    // is replaced by that text and "</name". Returns the offset of the inner text.
    size_t ExpandEmptyParent(int parent);
    void PlaceNew(int parent, int previous, int element, bool asChild);
    void ReplaceText(size_t offset, size_t removed, std::string_view text);
    char* OpenGap(size_t offset, size_t size);
    // Moves every offset at or behind `from`. `container` is the innermost element that holds
    // the edit (0 at the document level): with records in document order only it, its
    // ancestors and the records that start behind the edit need looking at.
    void ShiftPositions(size_t from, ptrdiff_t delta, int container);
    void NoteNewRecords(int first, size_t start);
    void Link(int parent, int previous, int element);

    std::string m_doc;
    std::string m_parseError;
    std::vector<Element> m_elements;
    int m_parent = 0;
    int m_current = 0;
    int m_child = 0;
    int m_free = 1;
    int m_nodeType = 0;
    bool m_ordered = true;  // record indexes follow document order (true after every parse)
    // The element last made by AddElement and the hashes of the attribute names written to it
    // since: a page writes a row's attributes one after the other, and a name not among them
    // cannot be in its start tag, so no search of the tag is needed.
    int m_fresh = 0;
    std::vector<uint32_t> m_freshNames;
    std::map<std::string, Position> m_saved;
    std::string m_scratch;  // reused for the text of each edit
};
