// Comma lists of ids that forms post (member lists, row numbers). A list is read whole or
// refused, so that a damaged list can never save half of a form and delete the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One item of such a list: a decimal integer, blanks around it allowed; false for anything else.
bool ParseFormId(std::string_view text, int& out);

// The integers of "3, 5,12" in order; an empty text is an empty list. An item that is not a
// decimal integer (also an empty item) throws kErrInvalid naming the field.
std::vector<int> ParseFormIdList(const std::string& text, const char* fieldName);
// The first integer of such a list, 0 for an empty one: the item a page opens from a selection.
int FirstFormId(const std::string& text, const char* fieldName);

// The integers of a list a person typed as a search criterion ("12, abc,14"): items that are
// not decimal integers are dropped, since a typo there narrows a search and damages nothing.
// Lists that an action acts on are read with ParseFormIdList.
std::vector<int> ParseTypedIdList(const std::string& text);
