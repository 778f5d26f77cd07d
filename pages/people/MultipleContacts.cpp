// Multiple contacts: the contacts linked to a ticket or an outbound message, each live contact
// with a default address once, in contact id order.
#include "pages/people/MultipleContacts.h"

#include <string>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"

namespace {

// The first integer of a list parameter; false when the parameter is absent.
bool FirstInt(CISAPIData& request, const char* name, int& out) {
    std::string text;
    if (!request.GetURLString(name, text, true)) return false;
    CORVString list(text);
    list.ResetListPos();
    out = 0;
    list.GetNextInt(out);
    return true;
}

}  // namespace

int CMultipleContacts::Run(PageEntry_t&) {
    RequireAccess(kObjectContacts, 0, kAccessView);
    m_hasTicketBoxView = m_request->GetURLInt("TicketBoxView", m_ticketBoxView, true);
    int id = 0;
    if (FirstInt(*m_request, "TicketID", id))
        ListTicketContacts(id);
    else if (FirstInt(*m_request, "OutboundMsgID", id))
        ListMessageContacts(id);
    else
        ORV_THROW(771, "Error - A TicketID or OutboundMsgID URL parameter is required\n", 1, "");
    GenerateXML();
    return 0;
}

void CMultipleContacts::ListTicketContacts(int ticketId) {
    ListContacts(
        "SELECT DISTINCT TicketContacts.ContactID, Contacts.Name, DataValue FROM TicketContacts "
        "INNER JOIN Contacts ON TicketContacts.ContactID = Contacts.ContactID INNER JOIN "
        "PersonalData ON Contacts.DefaultEmailAddressID = PersonalData.PersonalDataID WHERE "
        "TicketContacts.TicketID = ? AND Contacts.IsDeleted=0 ORDER BY 1,2 ",
        ticketId);
}

void CMultipleContacts::ListMessageContacts(int outboundMessageId) {
    ListContacts(
        "SELECT DISTINCT OutboundMessageContacts.ContactID, Contacts.Name, DataValue FROM "
        "OutboundMessageContacts INNER JOIN Contacts ON OutboundMessageContacts.ContactID = "
        "Contacts.ContactID INNER JOIN PersonalData ON Contacts.DefaultEmailAddressID = "
        "PersonalData.PersonalDataID WHERE OutboundMessageContacts.OutboundMessageID = ? AND "
        "Contacts.IsDeleted=0 ORDER BY 1,2 ",
        outboundMessageId);
}

void CMultipleContacts::ListContacts(const char* sql, int ownerId) {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t owner = ownerId;
    TicketContact_t row;
    query.Initialize(1, 0);
    query.BindParam(owner);
    query.BindCol(row.m_ContactID);
    query.BindCol(row.m_Name, sizeof row.m_Name, &row.m_NameLen);
    query.BindCol(row.m_DefaultEmail, sizeof row.m_DefaultEmail, &row.m_DefaultEmailLen);
    query.Execute(sql);
    while (query.Fetch() == 0) {
        m_contacts.push_back(row);
        row = TicketContact_t();
    }
}

void CMultipleContacts::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    if (m_hasTicketBoxView) {
        doc.AddElement("TicketBoxView", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", m_ticketBoxView);
    }
    for (const TicketContact_t& c : m_contacts) {
        const bool named = c.m_NameLen != SQL_NULL_DATA && c.m_Name[0];
        doc.AddElement("Contact", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", c.m_ContactID);
        doc.SetAttribute(
            doc.GetChild(), "Name",
            named ? c.m_Name : (c.m_DefaultEmailLen == SQL_NULL_DATA ? "" : c.m_DefaultEmail));
    }
}
