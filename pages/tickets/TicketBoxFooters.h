// CTicketBoxFooters: the administrators' pages "ticketboxfooters" (list, retire) and
// "editticketboxfooter" (show, add, new version) of the footers that ticket boxes use.
#pragma once

#include "pages/tickets/TicketBoxTextPage.h"

class CTicketBoxFooters : public CTicketBoxTextPage {
public:
    explicit CTicketBoxFooters(CISAPIData* request) : CTicketBoxTextPage(request, kFooters) {}
};
