// A list element of rows, one child element per row with the fields its statement file marks as
// attributes ("@Name"): the common shape of a page's pick lists and tables.
//
//   WriteRowList(doc, "VoipServers", "Server", kServers.All(Db()));
//   // <VoipServers><Server VSID="1" Description="Main"/>...</VoipServers>
#pragma once

#include <vector>

#include "foundation/XMLScope.h"

template <class Row>
void WriteRowList(CXMLDocument& doc, const char* list, const char* element,
                  const std::vector<Row>& rows) {
    CXMLScope scope(doc, list);
    for (const Row& row : rows) CXMLChild(doc, element).Attrs(row);
}
