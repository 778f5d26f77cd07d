// Small helpers used everywhere: printf into standard strings, system error texts, a
// file-pattern finder and an owned wide string for engine calls (UTF-8: foundation/Utf8.h).
#pragma once

#include <cstddef>
#include <string>

#include "platform/WinTypes.h"

// At most this many characters (plus a terminator) in the texts of FormatWide and
// FormatSystemError; tlm::Exception holds one such text.
constexpr size_t kWideTextMax = 2048;

void FormatString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void IntToString(std::string& out, int value);
// out must hold kWideTextMax + 1 characters.
void FormatWide(wchar_t* out, const wchar_t* format, ...);
// bufferSize in characters, terminator included.
void GetSystemErrorText(DWORD code, wchar_t* buffer, size_t bufferSize);
// out = "(code) <system text>\n<caller text>"; out must hold kWideTextMax + 1 characters.
void FormatSystemError(wchar_t* out, DWORD code, const wchar_t* format, ...);

// A file name that names a file inside its folder and nowhere else: not empty, no separator of
// either style, no drive colon, no "..". Names of this kind come from requests.
bool IsBareFileName(const std::string& name);

// Asks whether any file matches a glob pattern.
class CFileFinder {
public:
    explicit CFileFinder(const char* pattern) : m_pattern(pattern) {}
    ~CFileFinder() { Close(); }
    CFileFinder(const CFileFinder&) = delete;
    CFileFinder& operator=(const CFileFinder&) = delete;

    // 0 when a file matches (its name kept), 1 when none does (the name cleared).
    int FindFirst();
    void Close();
    const char* FoundName() const { return m_name; }

private:
    long m_handle = 0;  // 0 before the first search, -1 after a failed one, 1 after a match
    const char* m_pattern;
    char m_name[4097] = {};
};

// An owned wide string that can be null, for the calls of the engine-service interface.
class CBstr {
public:
    CBstr() = default;
    // Throws tlm::Exception when the text is not valid UTF-8; a null text gives a null string.
    explicit CBstr(const char* text);
    bool IsNull() const { return m_null; }
    const wchar_t* get() const { return m_null ? nullptr : m_text.c_str(); }
    const std::wstring& str() const { return m_text; }

private:
    std::wstring m_text;
    bool m_null = true;
};
