// The Hunspell-backed engine's contract with the page: problems at exact byte offsets, never
// the end of the text together with a problem, markup skipped in HTML mode, and lower-casing
// that agrees between stored custom words and look-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Utf8.h"
#include "platform/SpellEngine.h"

namespace {

struct Found {
    int32_t offset;
    std::string word;
    int16_t bits;
    bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << f.offset << ":" << f.word << ":" << f.bits;
}

// Every problem the engine reports, walking the text as the page does.
std::vector<Found> Problems(const std::string& text, bool html) {
    auto engine = spell::MakeHunspellEngine();
    const int16_t session = engine->OpenSession();
    EXPECT_GE(session, 0);
    EXPECT_EQ(engine->OpenLex(session, "/nonexistent/ssceam.tlx"), 0);
    EXPECT_EQ(engine->OpenLex(session, "/nonexistent/ssceam2.clx"), 0);
    engine->SetOption(session, spell::kOptHtml, html ? 1 : 0);
    std::vector<Found> found;
    int32_t cursor = 0;
    for (int guard = 0; guard < 100; ++guard) {
        char problem[80], other[80];
        const int16_t r = engine->CheckString(session, text.c_str(), &cursor, problem, other);
        EXPECT_GE(r, 0);
        if (r < 0 || (r & spell::kEndOfText)) {
            EXPECT_EQ(r, spell::kEndOfText);
            break;
        }
        EXPECT_EQ(text.compare(size_t(cursor), strlen(problem), problem), 0) << problem;
        found.push_back({cursor, problem, r});
        cursor += int32_t(strlen(problem));
    }
    engine->CloseSession(session);
    return found;
}

TEST(HunspellEngine, ReportsProblemsAtTheirOffsets) {
    const std::string longWord(90, 'q');
    const struct {
        const char* name;
        std::string text;
        bool html;
        std::vector<Found> expected;
    } cases[] = {
        {"plain", "Thsi is fine", false, {{0, "Thsi", 1}}},
        {"doubled", "the the the end", false, {{4, "the", 0x80}, {8, "the", 0x80}}},
        {"doubled across case", "The the", false, {{4, "the", 0x80}}},
        {"last word", "all good wrold", false, {{9, "wrold", 1}}},
        {"skipped tokens",
         "ABCDEF x9y2 qwz@example.com https://qwzx.example " + longWord,
         false,
         {}},
        // A hyphen inside a word belongs to it, and so does an apostrophe, typographic or not.
        {"hyphenated",
         "well-knwon well-known it\xe2\x80\x99s don't",
         false,
         {{0, "well-knwon", 1}}},
        // Punctuation and symbols are no words, nor are the quotes around one.
        {"punctuation and symbols",
         "The refund of 20 \xe2\x82\xac \xe2\x80\x94 as agreed \xe2\x80\x94 "
         "\xe2\x80\x9cthanks\xe2\x80\x9d \xe2\x80\x98no\xe2\x80\x99 "
         "\xc2\xab"
         "fine\xc2\xbb \xe2\x80\x9egood\xe2\x80\x9c 5\xe2\x80\x93"
         "7 "
         "is on its way\xe2\x80\xa6 'quoted' -- \xf0\x9f\x98\x80 wrold\xe2\x80\xa6",
         false,
         {{121, "wrold", 1}}},
        {"points part words", "e.g. snake_wrold", false, {{11, "wrold", 1}}},
        {"utf-8", "zzq\xc3\xa9 wrold", false, {{0, "zzq\xc3\xa9", 1}, {6, "wrold", 1}}},
        // Cyrillic, which the English dictionary is not written in, doubled or not; a Latin
        // word with a Cyrillic letter in it is no word the dictionary can judge either.
        {"script of no dictionary",
         "\xd0\x92\xd0\xb0\xd1\x88 \xd0\xb7\xd0\xb0\xd0\xba\xd0\xb0\xd0\xb7 "
         "\xd0\xb7\xd0\xb0\xd0\xba\xd0\xb0\xd0\xb7 wrold w\xd0\xbeuld the the",
         false,
         {{29, "wrold", 1}, {46, "the", 0x80}}},
        {"markup",
         "<p class=\"qwzx\">Good <b>wrold</b>&nbsp;x<!-- qwzx --></p>"
         "<script>qwzx()</script><style>.qwzx{}</style>",
         true,
         {{24, "wrold", 1}}},
        {"empty", "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto found = Problems(c.text, c.html);
        EXPECT_EQ(found, c.expected);
    }
}

TEST(HunspellEngine, LexiconSuggestionsAndCounts) {
    auto engine = spell::MakeHunspellEngine();
    const int16_t session = engine->OpenSession();
    ASSERT_EQ(engine->OpenLex(session, "/x/ssceam.tlx"), 0);
    const int16_t lex = engine->CreateLex(session);
    ASSERT_GE(lex, 0);
    engine->AddToLex(session, lex, Utf8Lower("Zörblax").c_str(), spell::kIgnoreAction);
    char other[80];
    EXPECT_EQ(engine->FindLexWord(session, lex, "zörblax", other), spell::kIgnoreAction);
    EXPECT_EQ(engine->FindLexWord(session, lex, "frimble", other), 0);

    char buffer[405];
    int16_t scores[4];
    const int16_t n = engine->Suggest(session, "recieve", 50, buffer, sizeof buffer, scores, 4);
    ASSERT_GT(n, 0);
    ASSERT_LE(n, 4);
    EXPECT_STREQ(buffer, "receive");
    EXPECT_GE(scores[0], 75);
    // Nothing to suggest for an empty word.
    EXPECT_EQ(engine->Suggest(session, "", 50, buffer, sizeof buffer, scores, 4), 0);

    EXPECT_EQ(engine->CountStringWords(session, ""), 0);
    EXPECT_EQ(
        engine->CountStringWords(session, "one two, three-four a@b.c \xe2\x80\x94 20 \xe2\x82\xac"),
        5);
    engine->SetOption(session, spell::kOptHtml, 1);
    EXPECT_EQ(engine->CountStringWords(session, "<p title=\"x y\">one</p>"), 1);
    EXPECT_EQ(engine->CloseSession(session), 0);
    EXPECT_LT(engine->CheckString(session, "x", nullptr, buffer, other), 0);
}

TEST(HunspellEngine, WordsAsTheCheckerFindsThem) {
    EXPECT_EQ(
        spell::Words("Farid O'Brien-Haddad, 2nd farid.h@qandil.example"),
        (std::vector<std::string>{"Farid", "O'Brien-Haddad", "2nd", "farid.h@qandil.example"}));
    EXPECT_EQ(spell::Words("farid.h qandil.example"),
              (std::vector<std::string>{"farid", "h", "qandil", "example"}));
}

}  // namespace
