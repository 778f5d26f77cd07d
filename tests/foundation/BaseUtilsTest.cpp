// Formatting, system error texts, the file finder and the owned wide string.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TempConfig.h"
#include "foundation/BaseUtils.h"
#include "foundation/Exceptions.h"

// Checks the text and file helpers at their limits: output longer than a buffer, results that must
// replace old content, invalid UTF-8 and a search that finds nothing. Most tests need no set-up;
// the file finder works in a TempConfig folder.
TEST(BaseUtils, FormatStringAroundItsFirstBuffer) {
    for (size_t len : {0u, 1024u, 1025u, 3000u}) {
        std::string expected(len, 'y'), out = "old";
        FormatString(out, "%s", expected.c_str());
        EXPECT_EQ(out, expected) << len;
    }
    std::string out;
    IntToString(out, -42);
    EXPECT_EQ(out, "-42");
}

TEST(BaseUtils, SystemErrorTexts) {
    wchar_t text[64];
    GetSystemErrorText(2, text, 64);
    EXPECT_STREQ(text, L"No such file or directory");
    // The size counts the terminator: room for 5 leaves 4 characters, "No s".
    wchar_t small[5];
    GetSystemErrorText(2, small, 5);
    EXPECT_STREQ(small, L"No s");

    tlm::Exception e;
    FormatSystemError(e.m_text, 5, L"Failed to open the registry key %ls.", L"Software\\X");
    EXPECT_STREQ(e.m_text, L"(5) Input/output error\nFailed to open the registry key Software\\X.");
    // 5000 characters exceed the exception's text, so the result is cut to exactly kWideTextMax
    // instead of running past it.
    std::wstring longArg(5000, L'z');
    FormatSystemError(e.m_text, 2, L"%ls", longArg.c_str());
    EXPECT_EQ(std::wstring(e.m_text).size(), kWideTextMax);
}

TEST(BaseUtils, Bstr) {
    CBstr null(nullptr);
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.get(), nullptr);
    CBstr text("caf\xC3\xA9");
    EXPECT_STREQ(text.get(), L"caf\u00E9");
    try {
        // 0xC3 opens a two-byte UTF-8 sequence, but "(" cannot continue it, so the conversion must
        // throw.
        CBstr bad("\xC3(");
        ADD_FAILURE();
    } catch (const tlm::Exception& e) {
        EXPECT_NE(std::wstring(e.m_text).find(L"\nFailed to allocate a new BSTR"),
                  std::wstring::npos);
    }
}

TEST(BaseUtils, FileFinder) {
    TempConfig config;
    std::string pattern = config.Dir() + "/*.eml";
    CFileFinder finder(pattern.c_str());
    EXPECT_EQ(finder.FindFirst(), 1);
    EXPECT_STREQ(finder.FoundName(), "");
    std::ofstream(config.Dir() + "/quarantined.eml") << "x";
    // The same finder searches again and sees the file created since its first search.
    EXPECT_EQ(finder.FindFirst(), 0);
    EXPECT_STREQ(finder.FoundName(), "quarantined.eml");
    finder.Close();
}
