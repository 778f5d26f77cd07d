// Hexadecimal digits as they are read everywhere: in "%41" of URLs, "\x41" of texts and "&#x41;"
// of markup. Header-only, so that the host, which links none of the layers, reads them alike.
#pragma once

#include <cstddef>
#include <string_view>

// The value of a hexadecimal digit (either letter case), or -1 for any other character.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte of the two digits at text[0] and text[1], or -1 when text is shorter or either is no
// hexadecimal digit.
constexpr int HexByte(std::string_view text) {
    if (text.size() < 2) return -1;
    const int high = HexDigitValue(text[0]), low = HexDigitValue(text[1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// One "%XY" escape of a URL, read at the '%' that starts text.
struct PercentEscape {
    int byte = -1;      // what it stands for; -1 when it is malformed
    size_t length = 1;  // the characters it takes: 3 when two follow the '%', digits or not
};

constexpr PercentEscape ReadPercentEscape(std::string_view text) {
    if (text.size() < 3) return {};
    return {HexByte(text.substr(1)), 3};
}
