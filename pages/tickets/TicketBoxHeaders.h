// CTicketBoxHeaders: the administrators' pages "ticketboxheaders" (list, retire) and
// "editticketboxheader" (show, add, new version) of the headers that ticket boxes use.
#pragma once

#include "pages/tickets/TicketBoxTextPage.h"

class CTicketBoxHeaders : public CTicketBoxTextPage {
public:
    explicit CTicketBoxHeaders(CISAPIData* request) : CTicketBoxTextPage(request, kHeaders) {}
};
