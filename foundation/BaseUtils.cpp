// Formatting, text conversion, system error texts, the file finder and the owned wide string.
#include "foundation/BaseUtils.h"

#include <glob.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "foundation/Exceptions.h"

void FormatString(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    char first[1025];
    int needed = std::vsnprintf(first, sizeof first, format, args);
    va_end(args);
    if (needed < 0) {
        out.clear();
    } else if (size_t(needed) < sizeof first) {
        out.assign(first, size_t(needed));
    } else {
        std::vector<char> buffer(size_t(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, copy);
        out.assign(buffer.data(), size_t(needed));
    }
    va_end(copy);
}

void IntToString(std::string& out, int value) {
    out = std::to_string(value);
}

namespace {
void FormatWideV(wchar_t* out, const wchar_t* format, va_list args) {
    // vswprintf reports -1 when the text is cut; the cut text is what we keep.
    std::vector<wchar_t> buffer(kWideTextMax + 1, L'\0');
    int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
    if (n < 0) buffer[kWideTextMax] = L'\0';
    std::wcsncpy(out, buffer.data(), kWideTextMax);
    out[kWideTextMax] = L'\0';
}

// Decodes one UTF-8 character at s; returns its length, 0 when the bytes are not UTF-8.
size_t DecodeUtf8(const unsigned char* s, char32_t& cp) {
    unsigned char b = s[0];
    size_t len;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    for (size_t k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool ConvertUtf8(const char* text, std::wstring& out, bool strict) {
    out.clear();
    if (!text) return true;
    auto s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        char32_t cp;
        size_t len = DecodeUtf8(s, cp);
        if (len == 0) {
            if (strict) return false;
            cp = 0xFFFD;
            len = 1;
        }
        out += wchar_t(cp);
        s += len;
    }
    return true;
}
}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void FormatWide(wchar_t* out, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatWideV(out, format, args);
    va_end(args);
}

std::string WideToString(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text ? text : L""; *p; ++p) AppendUtf8(out, char32_t(*p));
    return out;
}

std::wstring StringToWide(const char* text) {
    std::wstring out;
    ConvertUtf8(text, out, false);
    return out;
}

bool Utf8ToWide(const char* text, std::wstring& out) {
    return ConvertUtf8(text, out, true);
}

namespace {
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

size_t Utf8PrefixLength(std::string_view text, size_t bytes) {
    if (text.size() <= bytes) return text.size();
    size_t end = bytes;
    while (end > 0 && IsContinuationByte(text[end])) --end;
    return end;
}

std::string Utf8Prefix(std::string text, size_t bytes) {
    text.resize(Utf8PrefixLength(text, bytes));
    return text;
}

void CopyUtf8(char* field, size_t size, std::string_view text) {
    if (size == 0) return;
    const size_t n = Utf8PrefixLength(text, size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

size_t Utf8Length(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

std::string Utf8FirstCharacters(std::string text, size_t characters) {
    size_t end = 0;
    for (size_t seen = 0; end < text.size(); ++end) {
        if (IsContinuationByte(text[end])) continue;
        if (seen++ == characters) break;
    }
    text.resize(end);
    return text;
}

void GetSystemErrorText(DWORD code, wchar_t* buffer, size_t bufferSize) {
    if (!buffer || bufferSize == 0) return;
    char text[512];
    const char* message = strerror_r(int(code), text, sizeof text);
    std::wstring wide = message ? StringToWide(message) : L"Failed to format a message string.";
    while (!wide.empty() && !std::iswprint(wide.back())) wide.pop_back();
    size_t n = std::min(wide.size(), bufferSize - 1);
    std::wmemcpy(buffer, wide.data(), n);
    buffer[n] = L'\0';
}

void FormatSystemError(wchar_t* out, DWORD code, const wchar_t* format, ...) {
    std::vector<wchar_t> caller(kWideTextMax + 1), system(kWideTextMax + 1);
    va_list args;
    va_start(args, format);
    FormatWideV(caller.data(), format, args);
    va_end(args);
    GetSystemErrorText(code, system.data(), system.size());
    FormatWide(out, L"(%d) %ls\n%ls", int(code), system.data(), caller.data());
}

int CFileFinder::FindFirst() {
    Close();
    glob_t found{};
    int rc = m_pattern ? ::glob(m_pattern, GLOB_NOSORT, nullptr, &found) : GLOB_NOMATCH;
    if (rc != 0 || found.gl_pathc == 0) {
        ::globfree(&found);
        m_handle = -1;
        std::memset(m_name, 0, sizeof m_name);
        return 1;
    }
    const char* path = found.gl_pathv[0];
    const char* slash = std::strrchr(path, '/');
    std::strncpy(m_name, slash ? slash + 1 : path, sizeof m_name - 1);
    m_name[sizeof m_name - 1] = '\0';
    ::globfree(&found);
    m_handle = 1;
    return 0;
}

void CFileFinder::Close() {
    if (m_handle > 0) m_handle = 0;
}

CBstr::CBstr(const char* text) {
    if (!text) return;
    if (!Utf8ToWide(text, m_text)) {
        tlm::Exception e;
        FormatSystemError(e.m_text, 0, L"Failed to allocate a new BSTR");
        throw e;
    }
    m_null = false;
}

bool IsBareFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
           name.find(':') == std::string::npos;
}
