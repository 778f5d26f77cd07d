// CUnlockTicket: lets an administrator release the edit lock an agent left on a ticket.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CUnlockTicket : public CXMLDataClass {
public:
    explicit CUnlockTicket(CISAPIData* request) : CXMLDataClass(request) {}
    int Run(PageEntry_t& entry) override;

private:
    // The action "unlock": the posted ticket's lock is released, and the outcome written.
    void Unlock();
};
