// The administrator's unlock page: the form alone, or the outcome of one forced release.
#include "pages/tickets/UnlockTicket.h"

#include <string>

#include "domain/Ticket.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/ActionMap.h"
#include "pages/tickets/UnlockTicket.sql.h"
#include "runtime/ISAPIData.h"

int CUnlockTicket::Run(PageEntry_t&) {
    static const CActionMap<CUnlockTicket> kActions{{"unlock", &CUnlockTicket::Unlock}};
    kActions.Dispatch(*this, kActionForm.Read(*m_request).action);
    return 0;
}

void CUnlockTicket::Unlock() {
    const int ticketId = kUnlockForm.Read(*m_request).ticketId;
    const bool released = ticketId > 0 && domain::CTicket(Actor(), ticketId).ForceUnlock() == 0;

    CXMLDocument& doc = PageDoc();
    doc.AddElement("unlockticket", nullptr, false, true);
    doc.EnterElement();
    doc.AddElement("result",
                   released ? "Successfully unlocked ticket." : "Failed to unlock ticket!", false,
                   true);
    doc.LeaveElement();
}
