// CTicketBoxOwners: the administrators' pages "ticketboxowners" (list, delete) and
// "editticketboxowner" (show, add, rename) of the named owners a ticket box can carry.
#pragma once

#include "pages/framework/LookupTablePage.h"

class CTicketBoxOwners : public CLookupTablePage {
public:
    explicit CTicketBoxOwners(CISAPIData* request);

private:
    void DeleteOne(int id) override;
    void Changed() override;
};
