/*
 * Checks what a CORVException keeps of the details it is built from: the path is reduced to the
 * part after its last slash or backslash, and code, text, extra and log flag survive a copy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Exceptions.h"

TEST(Exceptions, FileNameIsCutAfterLastSeparator) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\src\\foundation\\ORVString.cpp", "ORVString.cpp"},
        {"/work/foundation/ORVMutex.cpp", "ORVMutex.cpp"},
        {"mixed/dir\\File.cpp", "File.cpp"},
        {"NoSeparator.cpp", "Unknown File"},
        {"ends\\", ""},
    };
    for (const auto& c : cases) {
        CORVException e(c.path, 7, 770, "Invalid Date String", 1, "");
        EXPECT_STREQ(e.m_file, c.name) << c.path;
    }
    // The name after the slash is 300 characters long and is cut to 259.
    std::string longPath = "/" + std::string(300, 'x');
    CORVException e(longPath.c_str(), 1, 1, "m", 0, "");
    EXPECT_EQ(std::strlen(e.m_file), 259u);
}

TEST(Exceptions, CopyKeepsExtraAndLogFlag) {
    try {
        // ORV_THROW takes no path; the check of m_file shows that it supplies this source file.
        ORV_THROW(771, "Bad field", 0, "DefaultEmail");
    } catch (const CORVException& caught) {
        CORVException copy = caught;
        EXPECT_EQ(copy.m_code, 771);
        EXPECT_STREQ(copy.GetMessageText(), "Bad field");
        EXPECT_STREQ(copy.m_extra.c_str(), "DefaultEmail");
        EXPECT_EQ(copy.m_log, 0);
        EXPECT_STREQ(copy.m_file, "ExceptionsTest.cpp");
    }
}
