// Choices in front of cached lists.
#include "pages/framework/ListChoice.h"

#include <string>

#include "foundation/XMLDocument.h"

void PutChoiceFirst(CXMLDocument& doc, const char* list, const char* item,
                    const char* textAttribute, const char* text) {
    // When the list had no rows, the child position may still be another element written earlier;
    // comparing its tag name keeps the choice from being put inside that one.
    if (doc.GetTagName(doc.GetChild()) != list) doc.AddElement(list, nullptr, false, true);
    doc.EnterElement();
    doc.FindChildElement(item);
    doc.AddElement(item, nullptr, true, true);
    doc.SetAttribute(doc.GetChild(), "ID", 0);
    doc.SetAttribute(doc.GetChild(), textAttribute, text);
    doc.LeaveElement();
}
