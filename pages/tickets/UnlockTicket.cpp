// The administrator's unlock page: the form alone, or the outcome of one forced release.
#include "pages/tickets/UnlockTicket.h"

#include <strings.h>

#include <string>

#include "domain/Ticket.h"
#include "foundation/XMLDocument.h"
#include "pages/tickets/UnlockTicket.sql.h"
#include "runtime/ISAPIData.h"

int CUnlockTicket::Run(PageEntry_t&) {
    if (strcasecmp(kActionForm.Read(*m_request).action.c_str(), "unlock") != 0) return 0;

    const int ticketId = kUnlockForm.Read(*m_request).ticketId;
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
