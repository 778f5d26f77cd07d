// CTicketFields: the administrators' pages "ticketfields" (list, delete) and "editticketfield"
// (show, add, rename, with the field's settings in every ticket box) of custom ticket fields.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CTicketFields : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    void List();
    void Show(PageEntry_t& entry);
    void Save();
    void Delete();
};
