// The administrator's unlock page: the form alone, or the outcome of one forced release.
#include "pages/tickets/UnlockTicket.h"

#include <strings.h>

#include <string>

#include "domain/Ticket.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"

int CUnlockTicket::Run(PageEntry_t&) {
    std::string action;
    m_request->GetFormString("action", action, true);
    if (strcasecmp(action.c_str(), "unlock") != 0) return 0;

    int ticketId = 0;
    m_request->GetFormInt("txtTicketID", ticketId, true);
    const bool released = ticketId > 0 && domain::CTicket(Actor(), ticketId).ForceUnlock() == 0;

    CXMLDocument& doc = PageDoc();
    doc.AddElement("unlockticket", nullptr, false, true);
    doc.EnterElement();
    doc.AddElement("result",
                   released ? "Successfully unlocked ticket." : "Failed to unlock ticket!", false,
                   true);
    doc.LeaveElement();
    return 0;
}
