// CSV cells: quotes doubled, and every leading character a spreadsheet reads as a formula made
// text.
#include <gtest/gtest.h>

#include "foundation/CsvText.h"

TEST(CsvText, CellsStayTextInASpreadsheet) {
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"", "\"\""},
        {"Printer \"jam\"", "\"Printer \"\"jam\"\"\""},
        {"=1+1", "\"'=1+1\""},
        {"+7 495 000", "\"'+7 495 000\""},
        {"-2", "\"'-2\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},
        // Only the first character counts; text beyond Latin-1 passes unchanged.
        {"a=b", "\"a=b\""},
        {"Привет € “ok”", "\"Привет € “ok”\""},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvCell(c.text), c.cell) << c.text;
    EXPECT_EQ(CsvCellText("=x\""), "'=x\"\"");
}
