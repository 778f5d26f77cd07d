// CMultipleContacts: the page "multiplecontacts": the live contacts of one ticket or of one
// outbound message, for the browser to pick one of them.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "pages/framework/XMLDataClass.h"

class CMultipleContacts : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void ListTicketContacts(int ticketId);
    void ListMessageContacts(int outboundMessageId);
    void GenerateXML();

    struct Contact {
        int32_t id = 0;
        std::string name;
        std::string defaultEmail;
        auto Columns() { return std::tie(id, name, defaultEmail); }
    };

private:
    std::vector<Contact> m_contacts;
    int m_ticketBoxView = 0;
    bool m_hasTicketBoxView = false;
};
