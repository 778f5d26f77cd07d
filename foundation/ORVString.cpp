// CORVString: formatting, numbered texts, list readers, checks and escapes. The rewriting of
// message bodies for display and storage is in ORVStringBody.cpp.
#include "foundation/ORVString.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/Exceptions.h"
#include "foundation/HexDigits.h"
#include "foundation/HtmlSanitizer.h"
#include "foundation/Registry.h"
#include "foundation/Utf8.h"

namespace {

// The text catalogue: "id<TAB>text" lines, texts with C escapes, '#' comments.
struct TextCatalogue {
    // Guards the two members below. LoadResourceDLL, UnloadResourceDLL and LoadString hold it
    // while they use them.
    std::mutex lock;
    // Set only after a complete load, so a failed attempt is repeated at the next call.
    bool loaded = false;
    std::unordered_map<unsigned int, std::string> texts;
};

// The local static is built on first use, and the language makes that safe when several threads
// arrive together.
TextCatalogue& Catalogue() {
    static TextCatalogue catalogue;
    return catalogue;
}

std::string UnescapeCatalogueText(const std::string& in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        // A lone backslash at the end of the text has nothing to escape and is kept.
        if (in[i] != '\\' || i + 1 == in.size()) {
            out += in[i];
            continue;
        }
        char c = in[++i];
        switch (c) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x':
                // For "\x41" i stands on the 'x', the two digits give 0x41, and adding 2 leaves i
                // on the last digit for the loop to step past. Without two valid digits the "\x"
                // is kept as text.
                if (const int byte = HexByte(std::string_view(in).substr(i + 1)); byte >= 0) {
                    out += char(byte);
                    i += 2;
                } else {
                    out += "\\x";
                }
                break;
            default:
                out += c;
                break;  // \\ \" \' and anything else stand for themselves
        }
    }
    return out;
}

// Returns 0 or a system error number. Lines that are not well formed are skipped without an error,
// and a later line with the same id replaces the earlier one.
long LoadCatalogueFile(const std::string& path,
                       std::unordered_map<unsigned int, std::string>& texts) {
    std::ifstream in(path, std::ios::binary);
    // Relies on the caller having cleared errno, as LoadResourceDLL does; an old value would
    // otherwise be reported as the reason.
    if (!in) return errno ? errno : ERROR_FILE_NOT_FOUND;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        char* end = nullptr;
        unsigned long id = std::strtoul(line.c_str(), &end, 10);
        // The number must reach exactly up to the tab, so "12a" before the tab disqualifies the
        // line.
        if (end != line.c_str() + tab || id > UINT_MAX) continue;
        texts[static_cast<unsigned int>(id)] = UnescapeCatalogueText(line.substr(tab + 1));
    }
    return 0;
}

// Sets the text before throwing, so a caller that catches the exception still has something
// readable in the object.
[[noreturn]] void ThrowLoadFailure(std::string& text, int code, const CORVString& message) {
    text = "Unable to load string";
    ORV_THROW(code, message, 1, "");
}

// Inserted text is not searched again, so a replacement may contain the pattern, as when one quote
// becomes two. The pattern must not be empty, or the search would never advance.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out += to;
    }
    // Every hit leaves pos above zero, so zero means nothing was found and the text can stay
    // untouched.
    if (pos == 0) return;
    out.append(text, pos, std::string::npos);
    text.swap(out);
}

// atoi with the result clamped to int instead of undefined on overflow.
int ToInt(const char* s) {
    // On overflow strtol returns the limit of long, which the next line narrows to that of int.
    // Text without a leading number gives 0.
    long v = std::strtol(s, nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

// 2000 is a leap year by the 400 rule, 1900 is not, and 2024 is by the rule of 4.
bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

int LoadResourceDLL() {
    TextCatalogue& cat = Catalogue();
    // Held during the whole load, so threads that arrive together read the file only once.
    std::lock_guard<std::mutex> guard(cat.lock);
    if (cat.loaded) return 0;
    std::string path;
    long rc = RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ResourceDLL", path);
    if (rc != 0) return int(rc);
    // The file is read into a separate map and swapped in at the end, so a failure leaves the
    // catalogue as it was.
    std::unordered_map<unsigned int, std::string> texts;
    errno = 0;
    rc = LoadCatalogueFile(path, texts);
    if (rc != 0) return int(rc);
    cat.texts.swap(texts);
    cat.loaded = true;
    return 0;
}

// The next LoadString finds the catalogue unloaded and reads the file again.
void UnloadResourceDLL() {
    TextCatalogue& cat = Catalogue();
    std::lock_guard<std::mutex> guard(cat.lock);
    cat.loaded = false;
    cat.texts.clear();
}

CORVString::CORVString(unsigned int resourceId) {
    LoadString(resourceId);
}

void CORVString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The argument list must be ended on both ways out, because FormatV throws when formatting
    // fails.
    try {
        FormatV(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void CORVString::FormatV(const char* format, va_list args) {
    // Formatting into a separate buffer keeps a format that points into this text valid.
    int n = -1;
    std::string result;
    if (format) {
        va_list copy;
        // The first vsnprintf uses up args, so the second pass needs its own copy.
        va_copy(copy, args);
        // Results of up to 256 characters are done in one pass; longer ones are formatted again in
        // a buffer of the exact length that the first pass reported.
        char first[257];
        n = std::vsnprintf(first, sizeof first, format, args);
        if (n >= 0 && size_t(n) < sizeof first) {
            result.assign(first, size_t(n));
        } else if (n >= 0) {
            std::vector<char> buffer(size_t(n) + 1);
            n = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
            if (n >= 0) result.assign(buffer.data(), size_t(n));
        }
        va_end(copy);
    }
    // A null format arrives here as well, because n is still -1.
    if (n < 0) {
        m_text = "Unable to format string";
        ORV_THROW(kErrFormat, "Unable to format string", 1, "");
    }
    m_text.swap(result);
}

void CORVString::LoadString(unsigned int id) {
    // Must run before the lock is taken below: it locks the same mutex, which cannot be locked
    // twice by one thread.
    int rc = LoadResourceDLL();
    if (rc != 0) ThrowLoadFailure(m_text, 774, "Unable to load resource DLL");
    TextCatalogue& cat = Catalogue();
    std::lock_guard<std::mutex> guard(cat.lock);
    auto it = cat.texts.find(id);
    // An entry with an empty text is treated like a missing one.
    if (it == cat.texts.end() || it->second.empty()) {
        char message[64];
        std::snprintf(message, sizeof message, "Unable to find string (%d) in resource DLL",
                      int(id));
        ThrowLoadFailure(m_text, 522, message);
    }
    m_text = it->second;
}

void CORVString::FormatResource(unsigned int id, ...) {
    va_list args;
    va_start(args, id);
    try {
        FormatResourceV(id, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void CORVString::FormatResourceV(unsigned int id, va_list args) {
    try {
        CORVString format;
        // The format is loaded into its own object, so this text stays unchanged while it is
        // formatted and may itself be one of the arguments.
        format.LoadString(id);
        FormatV(format.c_str(), args);
    } catch (...) {
        // Whichever step failed, the object ends with the same text, and the original exception
        // goes on to the caller.
        m_text = "Unable to format string";
        throw;
    }
}

// At the end of the list out is left alone. An empty item also returns false, but sets out to 0
// and moves on.
bool CORVString::GetNextInt(int& out) {
    std::string item;
    if (m_listPos < 0 || size_t(m_listPos) >= m_text.size()) return false;
    GetNextString(item);
    out = ToInt(item.c_str());
    return !item.empty();
}

// False does not always mean the end: "1,,2" gives "1", then false with an empty item, then "2".
// For "12,7" the position goes from 0 to 3 and then to 4, the size of the text.
bool CORVString::GetNextString(std::string& out) {
    if (m_listPos < 0 || size_t(m_listPos) >= m_text.size()) return false;
    size_t comma = m_text.find(',', size_t(m_listPos));
    size_t end = comma == std::string::npos ? m_text.size() : comma;
    out.clear();
    out.reserve(32);
    out.append(m_text, size_t(m_listPos), end - size_t(m_listPos));
    m_listPos = int32_t(comma == std::string::npos ? m_text.size() : comma + 1);
    return !out.empty();
}

// Takes up to count items as one list without blanks: "1, 2,3,4" with a count of 2 gives "1,2" and
// leaves the position at 5, on the '3'. With a count of zero or less the comma test never matches,
// so the whole rest is taken.
bool CORVString::GetNextItems(int count, std::string& out) {
    out.clear();
    if (m_listPos < 0 || size_t(m_listPos) >= m_text.size()) return false;
    out.reserve(size_t(count > 0 ? count : 1) * 10);
    size_t i = size_t(m_listPos);
    int commas = 0;
    for (; i < m_text.size(); ++i) {
        char c = m_text[i];
        if (c == ' ') continue;
        if (c == ',' && ++commas == count) {
            ++i;
            break;
        }
        out += c;
    }
    m_listPos = int32_t(i);
    // When the list ends in a comma before count is reached, that comma has been copied and is
    // removed here.
    if (!out.empty() && out.back() == ',') out.pop_back();
    return !out.empty();
}

void CORVString::GetDate(TIMESTAMP_STRUCT& out) {
    // Only dates that exist pass: month 1-12, a day of that month, year 1-9999.
    m_listPos = 0;
    int month = 0, day = 0, year = 0;
    // The parts come in the order month, day, year. Each is stored once its own range is checked,
    // so out may be partly filled when a later check throws.
    if (!GetNextInt(month) || month < 1 || month > 12)
        ORV_THROW(kErrBadDate, "Invalid Date String", 1, "");
    out.month = SQLUSMALLINT(month);
    if (!GetNextInt(day) || day < 1 || day > 31)
        ORV_THROW(kErrBadDate, "Invalid Date String", 1, "");
    out.day = SQLUSMALLINT(day);
    // The position must have reached the end of the text, so a fourth item makes the date invalid.
    if (!GetNextInt(year) || year < 1 || year > 9999 || size_t(m_listPos) < m_text.size())
        ORV_THROW(kErrBadDate, "Invalid Date String", 1, "");
    out.year = SQLSMALLINT(year);
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // For month 2 of 2024 this is 28 + 1 = 29; for 1900 it stays 28.
    int last = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    if (day > last) ORV_THROW(kErrBadDate, "Invalid Date String", 1, "");
}

bool CORVString::IsValidEmailAddress() const {
    const std::string& t = m_text;
    if (t.size() <= 4) return false;
    // Control characters (CR, LF above all) never belong in an address that reaches a header.
    for (unsigned char c : t)
        if (c < 0x20 || c == 0x7F) return false;
    size_t at = t.find('@');
    if (at == std::string::npos || t.find('@', at + 1) != std::string::npos) return false;
    if (at == 0 || at + 1 == t.size()) return false;
    size_t dot = t.rfind('.');
    return dot != std::string::npos && dot != 0 && dot + 1 != t.size();
}

void CORVString::EscapeQuotes() {
    ReplaceAll(m_text, "\"", "\"\"");
}

namespace {
// Atomic, so the default can be changed while other threads are escaping patterns.
std::atomic<CORVString::LikeDialect> g_defaultLikeDialect{CORVString::LikeDialect::Brackets};
}

void CORVString::SetDefaultLikeDialect(LikeDialect dialect) {
    g_defaultLikeDialect = dialect;
}

void CORVString::EscapeLikePattern() {
    EscapeLikePattern(g_defaultLikeDialect.load());
}

// "50%" becomes "50[%]" with brackets and "50\%" with backslashes. The second form must escape the
// backslash too, since it has a meaning of its own there; a lone ']' needs nothing in the first.
void CORVString::EscapeLikePattern(LikeDialect dialect) {
    std::string out;
    out.reserve(m_text.size() + 8);
    for (char c : m_text) {
        if (dialect == LikeDialect::Brackets && (c == '%' || c == '[' || c == '_')) {
            out += '[';
            out += c;
            out += ']';
        } else if (dialect == LikeDialect::BackslashEscape && (c == '%' || c == '_' || c == '\\')) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    m_text.swap(out);
}

void CORVString::EscapeJavaScript(bool keepNewlines) {
    // Besides quotes, backslashes and line breaks, '<', '>' and '&' are escaped so that the text
    // can never close the script element or form markup around it. Every '&' is escaped alike:
    // text that looks like a character reference is text as typed and reads so in the script.
    std::string out;
    out.reserve(m_text.size() + 16);
    const std::string& t = m_text;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        switch (c) {
            case '\n':
                // Without keepNewlines a line break vanishes and the two lines join with nothing
                // between them.
                if (keepNewlines) out += "\\n";
                break;
            case '\r':
                if (keepNewlines) out += "\\r";
                break;
            case '"':
            case '\'':
            case '\\':
                out += '\\';
                out += c;
                break;
            case '<':
                out += "\\u003C";
                break;
            case '>':
                out += "\\u003E";
                break;
            case '&':
                out += "\\u0026";
                break;
            default:
                // U+2028 and U+2029 end a line inside older script engines' string literals.
                if (c == '\xE2' && i + 2 < t.size() && t[i + 1] == '\x80' &&
                    (t[i + 2] == '\xA8' || t[i + 2] == '\xA9')) {
                    // Both characters take three bytes in UTF-8, E2 80 A8 and E2 80 A9; i skips
                    // the last two, and the loop steps past the first.
                    out += t[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
                    i += 2;
                } else {
                    out += c;
                }
        }
    }
    m_text.swap(out);
}

void CORVString::TextToHtml() {
    // Escaped as HtmlEscaped does, so the result is safe in text and in attributes. A line ends
    // at CR, at CR LF or at a lone LF (mail written on Unix-like systems).
    const std::string_view text = m_text;
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    // For "a", CR, LF, "b" the break is found at 1, start moves to 2 and then past the LF to 3,
    // giving "a<br/>", a line feed and "b". A lone CR gives "<br/>" without the line feed.
    for (size_t start = 0;;) {
        const size_t end = text.find_first_of("\r\n", start);
        out += HtmlEscaped(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        out += "<br/>";
        start = end + 1;
        if (text[end] == '\n' || (start < text.size() && text[start] == '\n')) {
            out += '\n';
            // Only CR LF needs this extra step; after a lone LF start is already behind it.
            if (text[end] == '\r') ++start;
        }
    }
    m_text.swap(out);
}

void CORVString::LFToCRLF() {
    // An LF that already follows a CR is left alone, so CRLF text stays as it is.
    std::string out;
    out.reserve(m_text.size() + m_text.size() / 16 + 1);
    for (size_t i = 0; i < m_text.size(); ++i) {
        if (m_text[i] == '\n' && (i == 0 || m_text[i - 1] != '\r')) out += '\r';
        out += m_text[i];
    }
    m_text.swap(out);
}

void CORVString::StripUnsafeHtml() {
    // The sanitiser reads this text through a view and builds a separate result, which replaces
    // the text only once it is complete.
    m_text = SanitizeHtml(m_text);
}

int CORVString::StripUnsafeHtmlHidingRemoteImages() {
    int hidden = 0;
    m_text = SanitizeHtmlHidingRemoteImages(m_text, hidden);
    return hidden;
}

void CORVString::DisableContentEditable() {
    // Matches this exact spelling only, including the case of the letters and the absence of
    // quotes.
    ReplaceAll(m_text, "contentEditable=true", "contentEditable=false");
}

void CORVString::DisarmConditionalComments() {
    // The added blank makes the opening an ordinary comment, which browsers that know conditional
    // comments no longer act on.
    ReplaceAll(m_text, "<!--[", "<!-- [");
    ReplaceAll(m_text, "]-->", "] -->");
}

// Each unit starts at its exact power of 1024. The number is padded to five characters, so 1536
// gives "  1.5 KB" with two leading blanks, and 1048575 still shows as "1024.0 KB".
void CORVString::FormatSize(int64_t bytes) {
    if (bytes < 1024)
        Format("%d Bytes", static_cast<int32_t>(static_cast<uint32_t>(bytes)));
    else if (bytes < 1048576)
        Format("%5.1f KB", double(bytes) / 1024);
    else if (bytes < 1073741824)
        Format("%5.1f MB", double(bytes) / 1048576);
    else
        Format("%5.1f GB", double(bytes) / 1073741824);
}

void CORVString::Trim() {
    m_text = TrimmedText(m_text);
}
