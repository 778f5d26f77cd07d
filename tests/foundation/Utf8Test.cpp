// The one UTF-8 module: what counts as a character, counting and cutting by characters, lower
// case, trimming and one-line text, and the wide and UTF-16LE conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Utf8.h"

namespace {

// One of each width: 1, 2, 3 and 4 bytes.
const std::string kMixed = "a\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80";  // aЖ€😀

TEST(Utf8, WhatReadsAsACharacter) {
    const struct {
        std::string bytes;
        char32_t cp;
        size_t length;
        bool valid;
    } cases[] = {
        {"A", U'A', 1, true},
        {"\xD0\x96", U'\u0416', 2, true},
        {"\xE2\x82\xAC", U'\u20AC', 3, true},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
        {"\xC0\xAF", kReplacementCharacter, 1, false},          // overlong "/"
        {"\xE0\x80\xAF", kReplacementCharacter, 1, false},      // overlong, three bytes
        {"\xED\xA0\x80", kReplacementCharacter, 1, false},      // a surrogate
        {"\xF4\x90\x80\x80", kReplacementCharacter, 1, false},  // beyond U+10FFFF
        {"\xE2\x82", kReplacementCharacter, 1, false},          // cut short
        {"\x80", kReplacementCharacter, 1, false},              // a stray continuation
    };
    for (const auto& c : cases) {
        const Utf8Char got = NextUtf8(c.bytes, 0);
        EXPECT_EQ(got.cp, c.cp) << c.bytes;
        EXPECT_EQ(got.length, c.length) << c.bytes;
        EXPECT_EQ(got.valid, c.valid) << c.bytes;
    }
    std::string appended;
    for (char32_t cp : {U'a', U'\u0416', U'\u20AC', U'\U0001F600'}) AppendUtf8(appended, cp);
    EXPECT_EQ(appended, kMixed);
    appended.clear();
    AppendUtf8(appended, 0xD800);
    AppendUtf8(appended, 0x110000);
    EXPECT_EQ(appended, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, CountsAndCutsWholeCharacters) {
    EXPECT_EQ(Utf8Length(kMixed), 4u);
    EXPECT_EQ(Utf8Length(""), 0u);
    EXPECT_EQ(Utf8Length("x\xE2\x82y"), 4u);
    const std::vector<std::string> firsts = {"",     "a",   "a\xD0\x96", "a\xD0\x96\xE2\x82\xAC",
                                             kMixed, kMixed};
    for (size_t n = 0; n < firsts.size(); ++n) {
        EXPECT_EQ(Utf8FirstCharacters(kMixed, n), firsts[n]) << n;
        EXPECT_EQ(Utf8CharactersLength(kMixed, n), firsts[n].size()) << n;
    }
    // A byte cut goes back to the start of the character it would split.
    const size_t prefixes[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
    for (size_t bytes = 0; bytes < std::size(prefixes); ++bytes) {
        EXPECT_EQ(Utf8PrefixLength(kMixed, bytes), prefixes[bytes]) << bytes;
        EXPECT_EQ(Utf8Prefix(kMixed, bytes), kMixed.substr(0, prefixes[bytes])) << bytes;
    }
    // A text already cut at a byte loses the character left without its last bytes.
    const size_t wholes[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10};
    for (size_t bytes = 0; bytes < std::size(wholes); ++bytes)
        EXPECT_EQ(Utf8WholeLength(kMixed.substr(0, bytes)), wholes[bytes]) << bytes;
    EXPECT_EQ(Utf8WholeLength("a\x80\x80"), 3u);  // stray bytes after a whole one stay
    char field[7];
    CopyUtf8(field, sizeof field, kMixed);
    EXPECT_STREQ(field, "a\xD0\x96\xE2\x82\xAC");
    CopyUtf8(field, 6, kMixed);
    EXPECT_STREQ(field, "a\xD0\x96");
}

TEST(Utf8, LowerCaseOfEveryScript) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"MiXeD", "mixed"},   {"ÉTÉ", "été"},     {"ŁÓDŹ", "łódź"},
                 {"МИР Ёж", "мир ёж"}, {"ΣΟΦΙΑ", "σοφια"}, {"ĞİŞ", "ğiş"},
                 {"ԱՐԱՐԱՏ", "արարատ"}, {"×€😀", "×€😀"},     {"\xff", "\xff"}};
    for (const auto& c : cases) EXPECT_EQ(Utf8Lower(c.in), c.out) << c.in;
}

// A control character becomes one stand however many bytes it takes; a byte of 0x80-0x9F that
// carries on a character (Ж is D0 96) is no control character.
TEST(Utf8, TrimAndOneLineWorkOnCharacters) {
    const struct {
        std::string in;
        std::string trimmed;
        std::string line;
    } cases[] = {
        {"", "", ""},
        {" \t\r\n\v\f", "", " ?????"},
        {"\t Ж€ x\r\n", "Ж€ x", "? Ж€ x??"},
        {"x\x7Fy\xC2\x85z\xC2\x9Fw", "x\x7Fy\xC2\x85z\xC2\x9Fw", "x?y?z?w"},  // DEL, C1
        {"\xC2\xA0Ж\xC2\xA0", "\xC2\xA0Ж\xC2\xA0", "\xC2\xA0Ж\xC2\xA0"},  // no-break spaces stay
        {"x\xFF\x85y", "x\xFF\x85y", "x\xFF\x85y"},  // ill-formed bytes stay as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimmedText(c.in), c.trimmed) << c.in;
        EXPECT_EQ(OneLine(c.in, '?'), c.line) << c.in;
    }
}

TEST(Utf8, WideAndUtf16Conversions) {
    EXPECT_EQ(StringToWide(kMixed.c_str()), L"a\u0416\u20AC\U0001F600");
    EXPECT_EQ(WideToString(L"a\u0416\u20AC\U0001F600"), kMixed);
    EXPECT_EQ(StringToWide("x\xFFy"), L"x\uFFFDy");
    std::wstring wide;
    EXPECT_FALSE(Utf8ToWide("x\xFFy", wide));
    EXPECT_TRUE(Utf8ToWide(kMixed.c_str(), wide));

    unsigned char units[2 * 10];
    const size_t written = Utf8ToUtf16LE(kMixed, units);
    ASSERT_EQ(written, 10u);  // a, Ж, € and a surrogate pair
    EXPECT_EQ(units[6], 0x3D);
    EXPECT_EQ(units[7], 0xD8);
    std::string back;
    Utf16LEToUtf8(units, written / 2, back);
    EXPECT_EQ(back, kMixed);
    // A high surrogate whose partner is missing reads as U+FFFD.
    Utf16LEToUtf8(units + 6, 1, back);
    EXPECT_EQ(back, "\xEF\xBF\xBD");
}

}  // namespace
