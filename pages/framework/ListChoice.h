// A choice that is no row of a cached list ("none", "default") put in front of the list's rows.
#pragma once

class CXMLDocument;

// The list element is the child position, as a cached-list writer leaves it; a writer that wrote
// nothing (no rows) gets the list element made here. The choice has id 0 and its text in
// `textAttribute`; the position is left where it was.
void PutChoiceFirst(CXMLDocument& doc, const char* list, const char* item,
                    const char* textAttribute, const char* text);
