// The contacts a ticket's call dialogs offer (its live contacts that have a default address, in
// contact id order) and their phone numbers, as the call form and the ticket's call note list
// them, and as the contact picker lists a ticket's contacts.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

class CODBCConn;
class CXMLDocument;

struct ContactWithAddress {
    int32_t id = 0;
    std::string name;
    std::string defaultEmail;
    auto Columns() { return std::tie(id, name, defaultEmail); }
};

std::vector<ContactWithAddress> ReadTicketContacts(CODBCConn& db, int ticketId);

// The name a contact is shown by: its name, or its default address when it has none.
const std::string& ShownName(const ContactWithAddress& contact);

// A "Contact" element (ID, Name) for each contact, then the "Number" elements (CID, NumberType,
// Number, PDID) of each one's phone numbers.
void WriteContactNumbers(CXMLDocument& doc, CODBCConn& db,
                         const std::vector<ContactWithAddress>& contacts);
