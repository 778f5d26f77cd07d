// CTicketBoxOwners: the administrators' pages "ticketboxowners" (list, delete) and
// "editticketboxowner" (show, add, rename) of the named owners a ticket box can carry.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CTicketBoxOwners : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    void List();
    void Show(PageEntry_t& entry);
    void Save();
    void Delete();
};
