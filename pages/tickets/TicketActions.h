// CTicketActions: the history page of one ticket ("ticketactions"). Each TicketHistory row becomes
// one readable line, newest first, naming the value a property took although the row stores
// only the value it had before.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CTicketActions : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    // Reads the required URL parameter "ID" and writes that ticket's history.
    int Run(PageEntry_t& entry) override;
    // Writes "TicketHistory" under the current element; nothing for a ticket without a row.
    void GenerateXML(int ticketId);
};
