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

namespace {

// The first id of the list parameter name (0 for an empty list).
int FirstId(const std::string& list, const char* name) {
    const std::vector<int> ids = ParseFormIdList(list, name);
    return ids.empty() ? 0 : ids.front();
}

}  // namespace

int CMultipleContacts::Run(PageEntry_t&) {
    domain::CContact::Require(Actor(), kAccessView);
    const std::optional<int> view = kViewField.Read(*m_request).view;
    m_hasTicketBoxView = view.has_value();
    if (view) m_ticketBoxView = *view;
    const ListsForm lists = kListsForm.Read(*m_request);
    if (lists.tickets)
        ListTicketContacts(FirstId(*lists.tickets, "TicketID"));
    else if (lists.messages)
        ListMessageContacts(FirstId(*lists.messages, "OutboundMsgID"));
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
