// UTF-8, the narrow text of this platform, in one place: reading and writing characters, counting
// and cutting by characters, lower case, and the conversions to wide and UTF-16LE text. ICU reads
// the bytes, so every caller judges a sequence alike: overlong forms, surrogates and values beyond
// U+10FFFF are no characters.
//
//   for (size_t i = 0; i < text.size();) {
//       const Utf8Char c = NextUtf8(text, i);
//       ... c.cp (U+FFFD where c.valid is false) ...
//       i += c.length;
//   }
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Char {
    char32_t cp = kReplacementCharacter;
    size_t length = 0;  // bytes read: the character's, or 1 for a byte that starts none
    bool valid = false;
};

// The character that starts at text[at] (at < text.size()).
Utf8Char NextUtf8(std::string_view text, size_t at);
// Whether the byte carries on a character and so starts none.
constexpr bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
// Appends one character; what no UTF-8 text may hold (a surrogate, a value beyond U+10FFFF)
// becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

// Where a text is cut to fit a byte buffer or a character limit, the cut never splits a
// character: a split one would be neither shown nor stored as what was typed.
// The number of characters; each byte that starts none counts as the U+FFFD it reads as.
size_t Utf8Length(std::string_view text);
// The bytes of the first `characters` characters (all of text when it has fewer).
size_t Utf8CharactersLength(std::string_view text, size_t characters);
// At most the first `characters` characters of text.
std::string Utf8FirstCharacters(std::string text, size_t characters);
// The length of the longest start of text of at most `bytes` bytes that ends on a character
// boundary, and that start itself.
size_t Utf8PrefixLength(std::string_view text, size_t bytes);
std::string Utf8Prefix(std::string text, size_t bytes);
// The length of text without a last character that lacks bytes, as a text already cut at a byte
// (by a fixed buffer's end) may have; a text that ends on a whole character keeps its length.
size_t Utf8WholeLength(std::string_view text);
// Copies the longest such start that fits size - 1 bytes into field, terminated.
void CopyUtf8(char* field, size_t size, std::string_view text);

// Each character in its simple lower case (one character for one, as PostgreSQL's lower() and
// so its case-insensitive text compare in a UTF-8 database); ill-formed bytes stay as they are.
std::string Utf8Lower(std::string_view text);
// The letters A-Z and a-z in the other case, every other byte as it is: for names and keywords
// that compare without case whatever the locale (SQL words, HTML tags and schemes, configuration
// keys, page names, media types).
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

// The text without white space (blanks, tabs, line ends, vertical tabs and form feeds) at either
// end: a stored address or subject as typed, a line of a file.
std::string TrimmedText(std::string_view text);
// The text as one line of a log, an error or a mail header: every control character (C0, DEL
// and C1, line ends above all) becomes one stand; ill-formed bytes stay as they are.
std::string OneLine(std::string_view text, char stand);
// Whether the text holds a C0 control character (line ends and tabs included) or DEL: what no
// file name or mail address may hold.
bool HasControlCharacter(std::string_view text);

// Wide text holds one character per wchar_t. Bytes that are not UTF-8 become U+FFFD; the strict
// form answers false instead.
std::string WideToString(const wchar_t* text);
std::wstring StringToWide(const char* text);
bool Utf8ToWide(const char* text, std::wstring& out);

// UTF-16LE, as archives hold text: `units` code units at le into out (a surrogate without its
// partner becomes U+FFFD), and text into out, which holds two bytes per byte of text (no
// character takes more code units than it has bytes); answers the bytes written.
void Utf16LEToUtf8(const unsigned char* le, size_t units, std::string& out);
size_t Utf8ToUtf16LE(std::string_view text, unsigned char* out);
