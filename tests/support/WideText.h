// Texts that fill a column to its declared width in characters of two-, three- and four-byte
// UTF-8, for the tests that show a store keeps every character.
#pragma once

#include <cstddef>
#include <string>

// Exactly `characters` characters: Cyrillic, "€", CJK, emoji and typographic quotes in turn.
std::string WideText(size_t characters);
// The width of a char(N) column as the catalogue declares it (N characters); a failure and 0
// when the catalogue has no such column.
size_t CatalogueWidth(const std::string& table, const std::string& column);
