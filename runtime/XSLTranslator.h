// CXSLTranslator: renders a page's XML text into HTML with an XSL stylesheet file. Compiled
// stylesheets are shared by all workers and recompiled when a file they were built from changes.
#pragma once

#include <memory>
#include <string>

class CXMLDocument;

class CXSLTranslator {
public:
    CXSLTranslator();
    virtual ~CXSLTranslator();
    CXSLTranslator(const CXSLTranslator&) = delete;
    CXSLTranslator& operator=(const CXSLTranslator&) = delete;

    // 0, or -1 when the translator cannot be used (then Translate answers -1 without output).
    int Create();
    // xml is cleaned in place. 0 on success; every failure throws kErrTransform.
    int Translate(std::string& xml, const char* path, std::string& out);
    // The same for a text that must stay as it is: a copy is cleaned only when it needs it.
    int Translate(const std::string& xml, const char* path, std::string& out);
    // The same for a page document: its tree is built from the document itself where it can
    // be, without writing and parsing its text; the result is that of its text.
    int Translate(const CXMLDocument& doc, const char* path, std::string& out);
    int Release();
    bool IsCreated() const { return m_impl != nullptr; }

    void LoadXSL(const char* path);
    void LoadXML(std::string& xml);
    // xml must be clean already (CleanXmlText would leave it as it is).
    void LoadCleanXML(const std::string& xml);
    void LoadDocument(const CXMLDocument& doc);
    void Transform(std::string& out);

    // Off: every LoadXSL compiles the file afresh (benchmarks compare the two).
    void SetUseCache(bool useCache) { m_useCache = useCache; }
    // Drops every compiled stylesheet; transforms in progress keep theirs.
    static void ClearCache();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_useCache = true;
};

// Bytes 0x00-0x08, 0x0B, 0x0C and 0x0E-0x1F become '?': they cannot appear in XML text.
void ReplaceXmlControlBytes(std::string& text, size_t from = 0);
// Also turns each byte that is not part of a valid UTF-8 sequence into '?', so that text from
// older data or a stray URL escape still parses.
void CleanXmlText(std::string& text);
// The offset of the first byte CleanXmlText would change, or npos when it would change none.
size_t FindUncleanXmlByte(const std::string& text);
