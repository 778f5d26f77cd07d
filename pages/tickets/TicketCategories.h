// CTicketCategories: the administrators' pages "ticketcategories" (list, delete) and
// "editticketcategory" (show, add, rename) of ticket categories. Each category owns an access
// object; category 1 is the default and stays as it is.
#pragma once

#include "pages/framework/LookupTablePage.h"

class CTicketCategories : public CLookupTablePage {
public:
    explicit CTicketCategories(CISAPIData* request);

private:
    int Add(const std::string& description) override;
    void CheckRename(int id) override;
    void DeleteOne(int id) override;
    void Changed() override;
};
