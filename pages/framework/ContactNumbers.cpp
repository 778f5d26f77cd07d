/*
 * Turns a ticket's contacts into XML: the caller reads them with ReadTicketContacts and hands them
 * to WriteContactNumbers, which queries the phone numbers contact by contact.
 */
#include "pages/framework/ContactNumbers.h"

#include "db/Statement.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ContactNumbers.sql.h"

std::vector<ContactWithAddress> ReadTicketContacts(CODBCConn& db, int ticketId) {
    return kTicketContacts.All(db, ticketId);
}

// The result refers into the contact passed in, so it must not outlive it.
const std::string& ShownName(const ContactWithAddress& contact) {
    return !contact.name.empty() ? contact.name : contact.defaultEmail;
}

void WriteContactNumbers(CXMLDocument& doc, CODBCConn& db,
                         const std::vector<ContactWithAddress>& contacts) {
    for (const ContactWithAddress& c : contacts)
        CXMLChild(doc, "Contact").Attr("ID", c.id).Attr("Name", ShownName(c));
    // A second pass keeps all Contact elements ahead of the first Number.
    for (const ContactWithAddress& c : contacts)
        for (const NumberRow& n : kNumbers.All(db, c.id))
            CXMLChild(doc, "Number")
                .Attr("CID", n.contactId)
                .Attr("NumberType", n.type)
                .Attr("Number", n.number)
                .Attr("PDID", n.id);
}
