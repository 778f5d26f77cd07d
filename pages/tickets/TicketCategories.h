// CTicketCategories: the administrators' pages "ticketcategories" (list, delete) and
// "editticketcategory" (show, add, rename) of ticket categories. Each category owns an access
// object; category 1 is the default and stays as it is.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CTicketCategories : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    void List();
    void Show(PageEntry_t& entry);
    void Save();
    void Delete();
};
