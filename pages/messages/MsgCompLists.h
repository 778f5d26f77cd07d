// CMsgCompLists: the lists the composer window offers besides the message: standard responses
// by kind, the agent's contacts for completing addresses, and the data its script reads (the
// second document: signatures, addresses, box formats and custom fields).
#pragma once

#include "pages/framework/XMLDataClass.h"

class CMsgCompLists : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    // Never registered as a page.
    int Run(PageEntry_t& entry) override;

    // The signature a new answer starts with: the agent's for the box, else for the category.
    int DefaultSignature(int boxId, int categoryId);
    // keywordMessageId: the inbound message whose keyword matches are offered, or 0.
    void WriteStdResponses(int boxId, int categoryId, int ticketId, int keywordMessageId);
    void WriteContacts();
    // storedTicket: the custom field values of ticketId are shown too (not for a new ticket).
    void WriteScriptData(int signatureId, bool storedTicket, int ticketId);
};
