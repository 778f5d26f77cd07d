// The regular-expression test page: Perl syntax, case-insensitive search anywhere in the text,
// a pattern that does not compile failing the request, and actions other than "test".
#include "pages/routing/RegExTest.h"
#include "tests/routing/RoutingFixture.h"

namespace {

std::string Encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

class RegExTestPage : public RulePagesTest {
protected:
    std::string Test(const std::string& action, const std::string& pattern,
                     const std::string& text) {
        return PostForm<CRegExTest>(
            "/regextest.orv",
            "Action=" + action + "&regex=" + Encode(pattern) + "&testtext=" + Encode(text));
    }
};

TEST_P(RegExTestPage, SearchesTheTextOnce) {
    struct Case {
        const char* pattern;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"abc", "xxABCxx", 1},  // anywhere, either case
        {"^b", "ab", 0},        //
        {"^b", "a\nb", 1},      // the start anchor also matches after a line break
        {"a.b", "a\nb", 1},     // the dot matches a line break
        {"", "", 1},            // an empty pattern matches any text
        {"", "text", 1},        //
        {"inv-\\d{3}$", "Re: INV-042", 1},
        {"inv-\\d{4}", "Re: INV-042", 0},
        {"a<b", "A<B & \"c\"", 1},  // markup and quotes reach the page XML escaped
        // Every script: case folds, and "." is one character however many bytes it takes.
        {"счёт", "ВАШ СЧЁТ", 1},
        {"Сч.т", "Счёт", 1},
        {"Сч[её]т\\s+€\\d+", "Ваш Счёт €100", 1},
        {"σοφία", "ΣΟΦΊΑ", 1},
        {"crème", "CRÈME BRÛLÉE", 1},
        {"^.{4}$", "Ёжик", 1},
        {"^.{8}$", "Ёжик", 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Test("test", c.pattern, c.text), "") << c.pattern;
        std::string regex, text;
        CXMLDocument::EscapeText(c.pattern, true, regex);
        CXMLDocument::EscapeText(c.text, true, text);
        EXPECT_TRUE(Has(Xml(), "<RegExTest RegEx=\"" + regex + "\" TestText=\"" + text +
                                   "\" Result=\"" + std::to_string(c.result) + "\""))
            << c.pattern << " / " << c.text;
    }
}

TEST_P(RegExTestPage, BadPatternsFailAndOtherActionsWriteNothing) {
    EXPECT_FALSE(Test("test", "(abc", "abc").empty()) << "an unbalanced parenthesis fails";
    EXPECT_EQ(Xml().find("<RegExTest"), std::string::npos);
    ASSERT_EQ(Test("retest", "abc", "abc"), "");
    EXPECT_EQ(Xml().find("<RegExTest"), std::string::npos) << "actions are compared whole";
    ASSERT_EQ(PostForm<CRegExTest>("/regextest.orv", "regex=abc&testtext=abc"), "");
    EXPECT_EQ(Xml().find("<RegExTest"), std::string::npos);
    // Any agent with a session may use it.
    w->As(2, false, "Dana");
    ASSERT_EQ(Test("test", "a", "a"), "");
    EXPECT_TRUE(Has(Xml(), "Result=\"1\""));
}

// The page touches no database: one backend is enough.
INSTANTIATE_TEST_SUITE_P(Db, RegExTestPage, ::testing::Values(CTestDb::Kind::SQLite));

}  // namespace
