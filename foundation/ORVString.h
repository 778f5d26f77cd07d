// CORVString: the string type the system builds, escapes and parses its texts with:
// a byte string plus a cursor for reading comma-separated lists.
#pragma once

#include <sqltypes.h>  // TIMESTAMP_STRUCT

#include <cstdarg>
#include <cstdint>
#include <string>

class CORVString {
public:
    CORVString() = default;
    CORVString(const char* text) : m_text(text ? text : "") {}
    CORVString(std::string text) : m_text(std::move(text)) {}
    explicit CORVString(unsigned int resourceId);  // loads numbered text; throws like LoadString
    virtual ~CORVString() = default;
    CORVString(const CORVString&) = default;
    CORVString& operator=(const CORVString&) = default;
    CORVString(CORVString&&) noexcept = default;
    CORVString& operator=(CORVString&&) noexcept = default;
    CORVString& operator=(const char* text) {
        m_text = text ? text : "";
        return *this;
    }
    CORVString& operator=(const std::string& text) {
        m_text = text;
        return *this;
    }

    // The underlying text; the list cursor is not part of it.
    std::string& str() { return m_text; }
    const std::string& str() const { return m_text; }
    const char* c_str() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); }
    size_t size() const { return m_text.size(); }
    size_t length() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }
    CORVString& operator+=(const char* s) {
        m_text += s;
        return *this;
    }
    CORVString& operator+=(const std::string& s) {
        m_text += s;
        return *this;
    }
    CORVString& operator+=(const CORVString& s) {
        m_text += s.m_text;
        return *this;
    }
    CORVString& operator+=(char c) {
        m_text += c;
        return *this;
    }
    bool operator==(const char* s) const { return m_text == (s ? s : ""); }
    bool operator==(const CORVString& o) const { return m_text == o.m_text; }

    void ResetListPos() { m_listPos = 0; }
    int ListPos() const { return m_listPos; }

    // Formatting; throw kErrFormat when formatting fails.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    // Numbered texts from the text catalogue named by the configuration value "ResourceDLL".
    void LoadString(unsigned int id);
    void FormatResource(unsigned int id, ...);
    void FormatResourceV(unsigned int id, va_list args);

    // List readers: comma-separated items from the cursor on. They never throw.
    bool GetNextInt(int& out);
    bool GetNextString(std::string& out);
    bool GetNextItems(int count, std::string& out);
    void GetDate(TIMESTAMP_STRUCT& out);  // "month,day,year"; throws kErrBadDate

    bool IsValidEmailAddress() const;

    void EscapeQuotes();
    // The bracket form ("[%]") of the original database; the other dialects use
    // "LIKE ? ESCAPE '\\'" with BackslashEscape.
    enum class LikeDialect { Brackets, BackslashEscape };
    void EscapeLikePattern();  // in the form of the configured database (below)
    void EscapeLikePattern(LikeDialect dialect);
    // The form EscapeLikePattern() uses; the database connection sets it for its dialect.
    static void SetDefaultLikeDialect(LikeDialect dialect);
    void EscapeJavaScript(bool keepNewlines);
    void TextToHtml();
    void LFToCRLF();
    void StripUnsafeHtml();
    // The same with remote images replaced by placeholders; returns how many were hidden.
    int StripUnsafeHtmlHidingRemoteImages();
    void DisableContentEditable();
    void DisarmConditionalComments();
    void FormatSize(int64_t bytes);
    void FormatBodyForDisplay(bool isHtml, int msgID, bool inbound, int archiveID, bool noConvert);
    void LinkifyURLAt(int& position);
    void RestoreCidLinks(int msgID);
    void RestoreTempCidLinks();
    void ConvertTempIdImages(bool forDisplay);
    void Trim();

    // Cipher of stored settings (key from the configured key file).
    void Encrypt();
    void Decrypt();

private:
    std::string m_text;
    int32_t m_listPos = 0;
};

// Loads the text catalogue if it is not loaded yet; 0 or a non-zero error.
int LoadResourceDLL();
// Forgets the loaded catalogue so that the next numbered text reads "ResourceDLL" again.
void UnloadResourceDLL();
