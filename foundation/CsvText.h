// Cells of the CSV files the product writes (report downloads, the system configuration report).
#pragma once

#include <string>
#include <string_view>

// The text of one cell as it stands between its quotes: quotes doubled, and a cell that a
// spreadsheet would take for a formula (it starts with =, +, -, @, a tab or a carriage return)
// led by an apostrophe, so that a ticket subject such as =HYPERLINK(...) stays text for whoever
// opens the download.
std::string CsvCellText(std::string_view text);
// The same cell with its quotes.
std::string CsvCell(std::string_view text);
