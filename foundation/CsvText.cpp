/*
 * Escapes a cell's text in one pass; CsvCell adds only the outer quotes, so text already run
 * through CsvCellText would be escaped twice.
 */
#include "foundation/CsvText.h"

std::string CsvCellText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        out += '\'';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out;
}

std::string CsvCell(std::string_view text) {
    return '"' + CsvCellText(text) + '"';
}
