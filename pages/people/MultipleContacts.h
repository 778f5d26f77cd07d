// CMultipleContacts: the page "multiplecontacts": the live contacts of one ticket or of one
// outbound message, for the browser to pick one of them.
#pragma once

#include <vector>

#include "pages/framework/XMLDataClass.h"
#include "services/ContactFns.h"

class CMultipleContacts : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void ListTicketContacts(int ticketId);
    void ListMessageContacts(int outboundMessageId);
    void GenerateXML();

private:
    void ListContacts(const char* sql, int ownerId);

    std::vector<TicketContact_t> m_contacts;
    int m_ticketBoxView = 0;
    bool m_hasTicketBoxView = false;
};
