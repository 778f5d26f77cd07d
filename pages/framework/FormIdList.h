// Comma lists of ids that forms post (member lists, row numbers). A list is read whole or
// refused, so that a damaged list can never save half of a form and delete the rest.
#pragma once

#include <string>
#include <vector>

// The integers of "3, 5,12" in order; an empty text is an empty list. An item that is not a
// decimal integer (also an empty item) throws CORVException 771 naming the field.
std::vector<int> ParseFormIdList(const std::string& text, const char* fieldName);
