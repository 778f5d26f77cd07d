// Multiple contacts: the contacts linked to a ticket or an outbound message, each live contact
// with a default address once, in contact id order.
#include "pages/people/MultipleContacts.h"

#include <string>

#include "db/Statement.h"
#include "domain/Contact.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/FormIdList.h"
#include "pages/people/MultipleContacts.sql.h"
#include "runtime/ISAPIData.h"

int CMultipleContacts::Run(PageEntry_t&) {
    domain::CContact::Require(Actor(), kAccessView);
    const std::optional<int> view = kViewField.Read(*m_request).view;
    m_hasTicketBoxView = view.has_value();
    if (view) m_ticketBoxView = *view;
    // Of a list of ids, the first counts.
    const OwnerForm owner = kOwnerForm.Read(*m_request);
    if (owner.ticketIds)
        ListTicketContacts(FirstFormId(*owner.ticketIds, "TicketID"));
    else if (owner.messageIds)
        ListMessageContacts(FirstFormId(*owner.messageIds, "OutboundMsgID"));
    else
        ORV_THROW(kErrInvalid, "Error - A TicketID or OutboundMsgID URL parameter is required\n", 1,
                  "");
    GenerateXML();
    return 0;
}

void CMultipleContacts::ListTicketContacts(int ticketId) {
    m_contacts = ReadTicketContacts(Db(), ticketId);
}

void CMultipleContacts::ListMessageContacts(int outboundMessageId) {
    m_contacts = kMessageContacts.All(Db(), outboundMessageId);
}

void CMultipleContacts::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    if (m_hasTicketBoxView) CXMLChild(doc, "TicketBoxView").Attr("ID", m_ticketBoxView);
    for (const Contact& c : m_contacts)
        CXMLChild(doc, "Contact").Attr("ID", c.id).Attr("Name", ShownName(c));
}
