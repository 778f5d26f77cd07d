#include "pages/framework/ContactNumbers.h"

#include "db/Statement.h"
#include "foundation/XMLScope.h"

namespace {

const CStatement<ContactWithAddress(int32_t)> kTicketContacts{
    "ContactNumbers.OfTicket",
    "SELECT DISTINCT TicketContacts.ContactID, Contacts.Name, DataValue FROM TicketContacts "
    "INNER JOIN Contacts ON TicketContacts.ContactID = Contacts.ContactID INNER JOIN "
    "PersonalData ON Contacts.DefaultEmailAddressID = PersonalData.PersonalDataID WHERE "
    "TicketContacts.TicketID = ? AND Contacts.IsDeleted=0 ORDER BY 1,2 "};

struct NumberRow {
    int32_t contactId = 0;
    std::string type;
    std::string number;
    int32_t id = 0;
    auto Columns() { return std::tie(contactId, type, number, id); }
};
// Data types 2, 3 and 4 are the phone numbers.
const CStatement<NumberRow(int32_t)> kNumbers{
    "ContactNumbers.Numbers",
    "SELECT pd.contactid,pdt.typename,pd.datavalue,pd.personaldataid FROM personaldatatypes pdt "
    "INNER JOIN personaldata pd ON pdt.personaldatatypeid=pd.personaldatatypeid WHERE "
    "pd.personaldatatypeid in (2,3,4) AND pd.contactid=? "};

}  // namespace

std::vector<ContactWithAddress> ReadTicketContacts(CODBCConn& db, int ticketId) {
    return kTicketContacts.All(db, ticketId);
}

const std::string& ShownName(const ContactWithAddress& contact) {
    return !contact.name.empty() ? contact.name : contact.defaultEmail;
}

void WriteContactNumbers(CXMLDocument& doc, CODBCConn& db,
                         const std::vector<ContactWithAddress>& contacts) {
    for (const ContactWithAddress& c : contacts)
        CXMLChild(doc, "Contact").Attr("ID", c.id).Attr("Name", ShownName(c));
    for (const ContactWithAddress& c : contacts)
        for (const NumberRow& n : kNumbers.All(db, c.id))
            CXMLChild(doc, "Number")
                .Attr("CID", n.contactId)
                .Attr("NumberType", n.type)
                .Attr("Number", n.number)
                .Attr("PDID", n.id);
}
