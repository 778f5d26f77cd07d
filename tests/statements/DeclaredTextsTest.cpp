// Every text the statement files declare to be typed into a column of the catalogue (a form's
// "fits" field or a "-- limit" line): its limit is the column's width in characters, a text of
// that many characters of 2, 3 and 4 bytes goes through whole, and one character more is refused
// with a message that names the field as its page shows it and the limit. This program links the
// whole core, so every declaration is here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "foundation/Exceptions.h"
#include "foundation/TextLimit.h"
#include "tests/support/TestDb.h"

namespace {

// The width of each char(N) column, "Table.Column", read from the catalogue itself.
std::map<std::string, size_t> CatalogueWidths() {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/schema/tables.txt");
    std::map<std::string, size_t> widths;
    std::string line, table;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, kind;
        words >> first >> kind;
        if (line.rfind("table ", 0) == 0) table = kind;
        if (line.rfind("  ", 0) == 0 && kind.rfind("char(", 0) == 0)
            widths[table + "." + first] = std::stoul(kind.substr(5));
    }
    return widths;
}

TEST(DeclaredTexts, EachHoldsItsColumnWholeAndRefusesOneCharacterMore) {
    const std::map<std::string, size_t> widths = CatalogueWidths();
    ASSERT_GT(widths.size(), 100u);
    ASSERT_GT(DeclaredTexts().size(), 60u);
    for (const DeclaredText& text : DeclaredTexts()) {
        SCOPED_TRACE(std::string(text.declaration) + " " + text.field);
        const TextLimit& limit = text.limit;
        ASSERT_NE(limit.column, nullptr);
        ASSERT_TRUE(widths.count(limit.column)) << limit.column;
        EXPECT_EQ(limit.characters, widths.at(limit.column));
        EXPECT_TRUE(limit.refuse);
        ASSERT_TRUE(limit.label && *limit.label);

        const std::string whole = MixedText(limit.characters);
        std::string typed = whole;
        FitText(typed, limit, text.field);
        EXPECT_EQ(typed, whole);

        typed = MixedText(limit.characters + 1);
        try {
            FitText(typed, limit, text.field);
            ADD_FAILURE() << "not refused";
        } catch (const CORVException& e) {
            EXPECT_EQ(e.m_code, 1539);
            EXPECT_EQ(std::string(e.GetMessageText()),
                      "\"" + std::string(limit.label) + "\" may hold at most " +
                          std::to_string(limit.characters) + " characters; " +
                          std::to_string(limit.characters + 1) + " were entered.");
            EXPECT_EQ(e.m_extra.str(), text.field);
        }
    }
}

}  // namespace
