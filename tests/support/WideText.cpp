/*
 * Supplies test text measured in characters and the catalogue's declared column widths to size it
 * by.
 */
#include "tests/support/WideText.h"

#include <gtest/gtest.h>

#include "db/records/RecordCatalogue.h"

std::string WideText(size_t characters) {
    static const char* const kWide[] = {"Ж", "€", "中", "🎧", "“", "”"};
    std::string text;
    // Six characters make one round of 2+3+3+4+3+3 = 18 bytes, so size() exceeds the count.
    for (size_t n = 0; n < characters; ++n) text += kWide[n % 6];
    return text;
}

size_t CatalogueWidth(const std::string& table, const std::string& column) {
    for (const RecEntry_t& e : g_RecordCatalogue) {
        const RecTable_t& t = e.table();
        if (table != t.name) continue;
        for (int i = 0; i < t.columnCount; ++i)
            if (column == t.columns[i].name) return t.columns[i].width;
    }
    // Non-fatal: the test carries on with width 0.
    ADD_FAILURE() << table << "." << column << " is not in the catalogue";
    return 0;
}
