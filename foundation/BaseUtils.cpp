// Formatting, system error texts, the file finder and the owned wide string.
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
#include "foundation/Utf8.h"

// Formats narrow and wide text, words system errors, finds a file by pattern and holds wide
// strings for engine calls. FormatString returns the whole text: it tries a stack buffer and
// formats again on the heap when that is too small. The wide functions share FormatWideV and cut
// at kWideTextMax characters, so callers can use fixed buffers. FormatSystemError joins the
// caller's text to that of GetSystemErrorText, and CBstr uses it to fill the exception it throws.
void FormatString(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so the second needs a copy made beforehand.
    va_copy(copy, args);
    char first[1025];
    int needed = std::vsnprintf(first, sizeof first, format, args);
    va_end(args);
    if (needed < 0) {
        out.clear();
    } else if (size_t(needed) < sizeof first) {
        // needed leaves out the terminator: 1024 characters still fit the 1025 bytes, while 1025
        // take the heap buffer.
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
    // After a failure the buffer may lack a terminator, and the copy below would have nothing to
    // stop at.
    if (n < 0) buffer[kWideTextMax] = L'\0';
    // wcsncpy pads with zeros up to kWideTextMax, so out needs its full size even for a short
    // text.
    std::wcsncpy(out, buffer.data(), kWideTextMax);
    out[kWideTextMax] = L'\0';
}

}  // namespace

void FormatWide(wchar_t* out, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatWideV(out, format, args);
    va_end(args);
}

void GetSystemErrorText(DWORD code, wchar_t* buffer, size_t bufferSize) {
    if (!buffer || bufferSize == 0) return;
    char text[512];
    // The GNU form may return a fixed text and leave the buffer unused, so only the returned
    // pointer is read.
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
    // The caller's text comes last, so it is what gets cut when the two together are too long.
    FormatWide(out, L"(%d) %ls\n%ls", int(code), system.data(), caller.data());
}

int CFileFinder::FindFirst() {
    Close();
    glob_t found{};
    // A null pattern counts as no match. GLOB_NOSORT leaves the order open, so with several
    // matches it is not settled which name is kept.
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
    // Set only after the conversion, so an empty text gives an empty string that is not null.
    m_null = false;
}

// Refuses ".." anywhere, so "a..b" fails here although JoinAttachLocation would accept it.
bool IsBareFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
           name.find(':') == std::string::npos;
}
