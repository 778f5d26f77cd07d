// The cached list of message destinations with one choice of id 0 in front of the stored ones
// ("-- Default --", "Select Message Destination"). The cache leaves no element when there are
// no destinations; the choice is offered either way.
#pragma once

#include "foundation/XMLDocument.h"
#include "pages/framework/XMLDataClass.h"

inline void ListMessageDestinationsAfter(CXMLDataClass& page, CXMLDocument& doc,
                                         const char* firstChoice) {
    page.ListMessageDestinations();
    if (doc.GetTagName(doc.GetChild()) != "MessageDestinations")
        doc.AddElement("MessageDestinations", nullptr, false, true);
    doc.EnterElement();
    doc.FindChildElement("MessageDestination");
    doc.AddElement("MessageDestination", nullptr, true, true);
    doc.SetAttribute(doc.GetChild(), "ID", 0);
    doc.SetAttribute(doc.GetChild(), "Address", firstChoice);
    doc.LeaveElement();
}
