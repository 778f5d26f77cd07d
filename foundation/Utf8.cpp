// UTF-8 reading, writing, counting, cutting, lower case and conversions, over ICU's macros.
#include "foundation/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

// Reads, writes, counts, cuts and converts UTF-8 text. NextUtf8 is the shared decoder: the
// character counts and cuts, Utf8Lower, OneLine and the conversions step through a text by the
// length it returns, which is at least one byte, so they end on ill-formed input too. AppendUtf8
// is its counterpart for writing one character. Cuts at a byte limit skip the decoding and look at
// the bits of the few bytes near the cut. The functions share no state, so they may be called in
// any order.
Utf8Char NextUtf8(std::string_view text, size_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data() + at);
    // A character takes at most four bytes: the window keeps ICU's int32_t indexes small
    // whatever the length of text.
    const auto window = static_cast<int32_t>(std::min<size_t>(text.size() - at, 4));
    int32_t length = 0;
    UChar32 c = 0;
    U8_NEXT(p, length, window, c);
    // Each byte that starts no character stands for one U+FFFD, and the next is read afresh.
    if (c < 0) return {kReplacementCharacter, 1, false};
    return {static_cast<char32_t>(c), static_cast<size_t>(length), true};
}

void AppendUtf8(std::string& out, char32_t cp) {
    // U8_APPEND_UNSAFE checks nothing, so what UTF-8 may not hold has to be replaced before it.
    if (cp > 0x10FFFF || U_IS_SURROGATE(cp)) cp = kReplacementCharacter;
    uint8_t bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(cp));
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

size_t Utf8Length(std::string_view text) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++characters) i += NextUtf8(text, i).length;
    return characters;
}

size_t Utf8CharactersLength(std::string_view text, size_t characters) {
    size_t end = 0;
    for (; characters > 0 && end < text.size(); --characters) end += NextUtf8(text, end).length;
    return end;
}

std::string Utf8FirstCharacters(std::string text, size_t characters) {
    text.resize(Utf8CharactersLength(text, characters));
    return text;
}

// Steps back from the limit while the first byte left out continues a character. For 61 C3 A9 ("a"
// and "é") and 2 bytes, text[2] is A9, so the cut moves to 1 and the "é" goes whole.
size_t Utf8PrefixLength(std::string_view text, size_t bytes) {
    if (text.size() <= bytes) return text.size();
    size_t end = bytes;
    while (end > 0 && IsUtf8Continuation(text[end])) --end;
    return end;
}

// Steps back over at most three continuation bytes to the byte before them and compares the length
// it calls for with the bytes present. A text ending in E2 82 needs 3 and has 2, so both go.
size_t Utf8WholeLength(std::string_view text) {
    size_t lead = text.size();
    while (lead > 0 && text.size() - lead < 3 && IsUtf8Continuation(text[lead - 1])) --lead;
    // Nothing but continuation bytes: no lead byte tells how many are missing, so the text keeps
    // its length.
    if (lead == 0) return text.size();
    const unsigned char first = static_cast<unsigned char>(text[lead - 1]);
    const size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return text.size() - (lead - 1) < needed ? lead - 1 : text.size();
}

std::string Utf8Prefix(std::string text, size_t bytes) {
    text.resize(Utf8PrefixLength(text, bytes));
    return text;
}

void CopyUtf8(char* field, size_t size, std::string_view text) {
    // size counts the terminator, so a field of size 0 has no room even for that.
    if (size == 0) return;
    const size_t n = Utf8PrefixLength(text, size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

std::string Utf8Lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += AsciiLower(c);
            ++i;
            continue;
        }
        const Utf8Char next = NextUtf8(text, i);
        if (next.valid)
            AppendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(next.cp))));
        else
            out.append(text.substr(i, next.length));
        i += next.length;
    }
    return out;
}

std::string TrimmedText(std::string_view text) {
    // White space is ASCII, and an ASCII byte is always a whole character of UTF-8: cutting
    // bytes here never splits a character.
    constexpr const char* kWhiteSpace = " \t\n\v\f\r";
    const size_t begin = text.find_first_not_of(kWhiteSpace);
    if (begin == std::string_view::npos) return {};
    return std::string(text.substr(begin, text.find_last_not_of(kWhiteSpace) - begin + 1));
}

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Plain char may be signed: without the cast, bytes from 0x80 up would compare below 0x20
        // and count as control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

std::string OneLine(std::string_view text, char stand) {
    std::string line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = NextUtf8(text, i);
        // Needs the decoded character: U+0085 is the two bytes C2 85, and the byte 85 alone also
        // occurs inside other characters.
        if (c.valid && (c.cp < 0x20 || (c.cp >= 0x7F && c.cp <= 0x9F)))
            line += stand;
        else
            line.append(text.substr(i, c.length));
        i += c.length;
    }
    return line;
}

namespace {

// Null reads as an empty text. When the strict form answers false, out keeps what was converted
// before the bad byte.
bool ConvertToWide(const char* text, std::wstring& out, bool strict) {
    out.clear();
    if (!text) return true;
    const std::string_view view(text);
    for (size_t i = 0; i < view.size();) {
        const Utf8Char c = NextUtf8(view, i);
        if (!c.valid && strict) return false;
        out += static_cast<wchar_t>(c.cp);
        i += c.length;
    }
    return true;
}

}  // namespace

std::string WideToString(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text ? text : L""; *p; ++p) AppendUtf8(out, static_cast<char32_t>(*p));
    return out;
}

std::wstring StringToWide(const char* text) {
    std::wstring out;
    ConvertToWide(text, out, false);
    return out;
}

bool Utf8ToWide(const char* text, std::wstring& out) {
    return ConvertToWide(text, out, true);
}

void Utf16LEToUtf8(const unsigned char* le, size_t units, std::string& out) {
    // Builds a unit from single bytes, so le needs no alignment and the machine's byte order does
    // not matter.
    auto unit = [le](size_t i) { return static_cast<UChar>(le[2 * i] | le[2 * i + 1] << 8); };
    out.clear();
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        const UChar u = unit(i);
        // The bound is tested before the next unit is read: a lead surrogate in the last place has
        // no partner and falls through to U+FFFD.
        if (U16_IS_LEAD(u) && i + 1 < units && U16_IS_TRAIL(unit(i + 1))) {
            AppendUtf8(out, static_cast<char32_t>(U16_GET_SUPPLEMENTARY(u, unit(i + 1))));
            ++i;
            continue;
        }
        AppendUtf8(out, U16_IS_SURROGATE(u) ? kReplacementCharacter : u);
    }
}

size_t Utf8ToUtf16LE(std::string_view text, unsigned char* out) {
    unsigned char* const begin = out;
    auto put = [&out](UChar unit) {
        out[0] = static_cast<unsigned char>(unit);
        out[1] = static_cast<unsigned char>(unit >> 8);
        out += 2;
    };
    for (size_t i = 0; i < text.size();) {
        // Most texts are ASCII, copied unit by unit without decoding.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            put(static_cast<unsigned char>(text[i++]));
            continue;
        }
        const Utf8Char c = NextUtf8(text, i);
        if (c.cp > 0xFFFF) {
            put(U16_LEAD(c.cp));
            put(U16_TRAIL(c.cp));
        } else {
            put(static_cast<UChar>(c.cp));
        }
        i += c.length;
    }
    return static_cast<size_t>(out - begin);
}
