// CTicketFields: the administrators' pages "ticketfields" (list, delete) and "editticketfield"
// (show, add, rename, with the field's settings in each ticket box) of custom ticket fields.
#pragma once

#include "pages/framework/LookupTablePage.h"

class CTicketFields : public CLookupTablePage {
public:
    explicit CTicketFields(CISAPIData* request);

private:
    void ShowMore(int id) override;
    void SaveMore(int id) override;
    void DeleteOne(int id) override;
};
