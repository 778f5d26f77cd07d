// CMultipleContacts: the page "multiplecontacts": the live contacts of one ticket or of one
// outbound message, for the browser to pick one of them.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "pages/framework/ContactNumbers.h"
#include "pages/framework/XMLDataClass.h"

class CMultipleContacts : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void ListTicketContacts(int ticketId);
    void ListMessageContacts(int outboundMessageId);
    void GenerateXML();

    using Contact = ContactWithAddress;

private:
    std::vector<Contact> m_contacts;
    int m_ticketBoxView = 0;
    bool m_hasTicketBoxView = false;
};
