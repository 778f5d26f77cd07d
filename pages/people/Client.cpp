// CClient: the desktop client's and the telephony plug-in's requests. Every value that comes
// with the request is bound or parsed to integers before it reaches a statement.
#include "pages/people/Client.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/Contacts.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/FormIdList.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Alerts of these events carry their subject alone; the others name the event first.
constexpr int kSubjectOnlyEvents[] = {9, 10};

std::string AlertText(int eventId, const std::string& event, const std::string& subject) {
    if (subject.empty()) return event;
    if (std::find(std::begin(kSubjectOnlyEvents), std::end(kSubjectOnlyEvents), eventId) !=
        std::end(kSubjectOnlyEvents))
        return subject;
    return event + " :: " + subject;
}

}  // namespace

CClient::CClient(CISAPIData* request) : CPagedList(request) {}

int CClient::Run(PageEntry_t& entry) {
    std::string action;
    m_request->GetURLString("Action", action, true);
    if (action == "alerts_delete")
        DeleteAlerts();
    else if (action == "alerts_delete_all")
        DeleteAllAlerts();
    else if (action == "alerts_list")
        ListAlerts();
    else if (action == "contact_search")
        FindContactByPhone();
    else if (action == "contact_details")
        ContactDetails();
    else if (action == "ticket_search")
        TicketSearch(entry);
    return 0;
}

void CClient::DeleteAlerts() {
    const int32_t agent = SessionAgentID();
    RequireAccess(kObjectAgent, agent, kAccessDelete);
    std::string list;
    if (!m_request->GetFormString("selectId", list, true) &&
        !(m_request->IsXMLRequest() && m_request->GetXMLFormString("selectId", list, true)))
        m_request->GetFormString("selectId", list, false);
    const std::vector<int32_t> ids = ParseFormIdList(list, "selectId");
    CODBCQuery& q = *m_request->m_statement;
    ExecuteInIdBatches(q, "DELETE FROM AlertMsgs WHERE AgentID=? AND AlertMsgID IN ", ids,
                       [&] { q.BindParam(agent); });
}

void CClient::DeleteAllAlerts() {
    const int32_t agent = SessionAgentID();
    RequireAccess(kObjectAgent, agent, kAccessDelete);
    CODBCQuery& q = *m_request->m_statement;
    q.Initialize(1, 0);
    q.BindParam(agent);
    q.Execute("DELETE FROM AlertMsgs WHERE AgentID=?");
}

void CClient::ListAlerts() {
    int maxId = 0;
    m_request->GetURLInt("maxid", maxId, true);
    const int32_t agent = SessionAgentID(), above = maxId;
    CODBCQuery& q = *m_request->m_statement;
    int32_t total = 0, unread = 0, newest = 0;
    SQLLEN totalLen = 0, unreadLen = 0, newestLen = 0;
    q.Initialize(1, 0);
    q.BindParam(agent);
    q.BindParam(above);
    q.BindParam(agent);
    q.BindParam(agent);
    q.BindParam(above);
    q.BindCol(total, &totalLen);
    q.BindCol(unread, &unreadLen);
    q.BindCol(newest, &newestLen);
    q.Execute(
        "SELECT COUNT(*),(SELECT Count(*) FROM AlertMsgs WHERE AgentID=? AND Viewed=0 AND "
        "AlertMsgID>?),(SELECT MAX(AlertMsgID) FROM AlertMsgs WHERE AgentID=?) FROM AlertMsgs "
        "WHERE AgentID=? AND AlertMsgID>?");
    if (q.Fetch() != 0) total = unread = newest = 0;
    if (unreadLen == SQL_NULL_DATA) unread = 0;
    if (newestLen == SQL_NULL_DATA) newest = 0;
    q.Close();

    CXMLDocument& doc = PageDoc();
    doc.AddElement("Alerts", nullptr, false, true);
    const int alerts = doc.GetChild();
    doc.SetAttribute(alerts, "AgentID", agent);
    doc.SetAttribute(alerts, "Total", total);
    doc.SetAttribute(alerts, "Unread", unread);
    doc.SetAttribute(alerts, "MaxID", newest);
    if (total <= 0) return;

    int32_t id = 0, eventId = 0, ticketId = 0;
    TIMESTAMP_STRUCT created{};
    unsigned char viewed = 0;
    char subject[256] = {}, event[256] = {};
    SQLLEN createdLen = 0, subjectLen = 0, eventLen = 0, other = 0;
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  "SELECT TOP %d AlertMsgs.AlertMsgID, AlertMsgs.AlertEventID, AlertMsgs.TicketID, "
                  "AlertMsgs.DateCreated, AlertMsgs.Viewed, AlertMsgs.Subject, "
                  "AlertEvents.Description FROM AlertMsgs INNER JOIN AlertEvents ON "
                  "AlertMsgs.AlertEventID=AlertEvents.AlertEventID WHERE AgentID=? AND "
                  "AlertMsgID>? ORDER BY DateCreated DESC",
                  static_cast<int>(total));
    q.Initialize(1, 0);
    q.BindParam(agent);
    q.BindParam(above);
    q.BindCol(id, &other);
    q.BindCol(eventId, &other);
    q.BindCol(ticketId, &other);
    q.BindCol(created, &createdLen);
    q.BindColTinyInt(viewed, &other);
    q.BindCol(subject, sizeof subject, &subjectLen);
    q.BindCol(event, sizeof event, &eventLen);
    q.Execute(sql);
    doc.EnterElement();
    for (int row = 1; q.Fetch() == 0; ++row) {
        if (row < FirstRow()) continue;
        const std::string subjectText = subjectLen == SQL_NULL_DATA ? "" : subject;
        const std::string eventText = eventLen == SQL_NULL_DATA ? "" : event;
        CORVString date;
        GetDateTimeString(&created, createdLen, &date, true, true);
        doc.AddElement("Alert", nullptr, false, true);
        const int element = doc.GetChild();
        doc.SetAttribute(element, "ID", id);
        doc.SetAttribute(element, "Viewed", agent == 0 ? 1 : viewed);
        doc.SetAttribute(element, "DateCreated", date.c_str());
        doc.SetAttribute(element, "AlertEventID", eventId);
        doc.SetAttribute(element, "TicketID", ticketId);
        doc.SetAttribute(element, "AlertEventName", eventText);
        doc.SetAttribute(element, "Subject", AlertText(eventId, eventText, subjectText));
    }
    doc.LeaveElement();
}

void CClient::FindContactByPhone() {
    int contactId = -1;
    if (GetAccessLevel(kObjectContacts, 0) >= kAccessView) {
        contactId = 0;
        std::string phone;
        m_request->GetURLString("phone", phone, true);
        if (!phone.empty()) {
            // Wildcards in the request match themselves only.
            CORVString pattern(phone);
            pattern.EscapeLikePattern();
            pattern += "%";
            int32_t found = 0;
            SQLLEN foundLen = 0;
            CODBCQuery& q = *m_request->m_statement;
            q.Initialize(1, 0);
            q.BindParam(pattern.c_str());
            q.BindCol(found, &foundLen);
            q.Execute(
                "SELECT MIN(PersonalData.ContactID) FROM PersonalData INNER JOIN "
                "PersonalDataTypes ON PersonalData.PersonalDataTypeID = "
                "PersonalDataTypes.PersonalDataTypeID WHERE REVERSE(REPLACE(REPLACE(REPLACE("
                "REPLACE(REPLACE(PersonalData.DataValue,'-',''),'.',''),' ',''),'(',''),')','')) "
                "LIKE ? AND PersonalDataTypes.TypeName LIKE '%phone%'");
            if (q.Fetch() == 0 && foundLen != SQL_NULL_DATA) contactId = found;
            q.Close();
        }
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Contact", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ContactID", contactId);
}

void CClient::ContactDetails() {
    RequireAccess(kObjectContacts, 0, kAccessView);
    int contactId = 0;
    m_request->GetURLInt("contact", contactId, true);
    CODBCQuery& q = *m_request->m_statement;
    TContacts contact;
    contact.m_ContactID = contactId;
    if (contact.Query(q) != 0) {
        contact = TContacts();
        contact.m_ContactID = contactId;
    }
    char address[256] = {};
    SQLLEN addressLen = SQL_NULL_DATA;
    if (contact.m_DefaultEmailAddressID > 0) {
        const int32_t id = contactId, addressId = contact.m_DefaultEmailAddressID;
        q.Initialize(1, 0);
        q.BindParam(id);
        q.BindParam(addressId);
        q.BindCol(address, sizeof address, &addressLen);
        q.Execute(
            "SELECT DataValue FROM PersonalData WHERE AgentID = 0 AND ContactID = ? AND "
            "PersonalDataID = ?");
        if (q.Fetch() != 0) addressLen = SQL_NULL_DATA;
        q.Close();
    }

    CXMLDocument& doc = PageDoc();
    doc.AddElement("Contact", nullptr, false, true);
    const int element = doc.GetChild();
    doc.SetAttribute(element, "ID", contactId);
    doc.SetAttribute(element, "Title", contact.m_Title);
    doc.SetAttribute(element, "Name", contact.m_Name);
    doc.SetAttribute(element, "Company", contact.m_CompanyName);
    doc.SetAttribute(element, "StreetAddress1", contact.m_StreetAddress1);
    doc.SetAttribute(element, "StreetAddress2", contact.m_StreetAddress2);
    doc.SetAttribute(element, "City", contact.m_City);
    doc.SetAttribute(element, "State", contact.m_State);
    doc.SetAttribute(element, "Zip", contact.m_ZipCode);
    doc.SetAttribute(element, "Country", contact.m_Country);
    doc.SetAttribute(element, "Website", contact.m_WebPageAddress);
    doc.SetAttribute(element, "DefaultEmailAddress", addressLen == SQL_NULL_DATA ? "" : address);
}

void CClient::TicketSearch(PageEntry_t& entry) {
    int ticketId = 0;
    m_request->GetURLInt("ticketid", ticketId, false);
    // Inside "rightpane", '$' stands for the '&' of the inner page's parameters.
    char url[256];
    std::snprintf(url, sizeof url,
                  "tidewell.orv?rightpane=ticketsearchresults.orv$action=search$hideleft=1$"
                  "ticketid=%d$MAXLINES=100$nocancel=1&ck_agentid=0",
                  ticketId);
    entry.SetRedirect(url);
}
