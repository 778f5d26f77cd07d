// The agent's own alert subscriptions. Every statement is limited to the agent of the URL, whom
// the logged-in agent must be allowed to change.
#include "pages/routing/MyAlerts.h"

#include <cstring>
#include <string>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/FormIdList.h"
#include "pages/routing/AlertFns.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kPageFailure = 771;
constexpr int kAlertFailure = 1540;
constexpr int kMethodToAddress = 2;

[[noreturn]] void Fail(int line, int code, const CORVString& text) {
    throw CORVException("MyAlerts", line, code, text, 1, "");
}

}  // namespace

int CMyAlerts::Run(PageEntry_t& entry) {
    m_request->GetURLInt("agentid", m_agentId, false);
    RequireAccess(kObjectAgent, m_agentId, 3);
    const bool xmlForm = m_request->IsXMLRequest();
    if (m_request->PageName() == "editmyalert") {
        int id = 0;
        m_request->GetURLInt("ID", id, false);
        if (xmlForm)
            Save(id);
        else
            Edit(entry, id);
    } else if (xmlForm) {
        DeleteSelected();
    } else {
        List();
    }
    return 0;
}

void CMyAlerts::List() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = m_agentId;
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindCol(m_row.m_AlertID, &m_row.m_AlertIDLen);
    query.BindCol(m_row.m_AlertEventID, &m_row.m_AlertEventIDLen);
    query.BindCol(m_row.m_AlertMethodID, &m_row.m_AlertMethodIDLen);
    query.BindCol(m_row.m_EmailAddress, sizeof m_row.m_EmailAddress, &m_row.m_EmailAddressLen);
    query.Execute(
        "SELECT AlertID,AlertEventID,AlertMethodID,EmailAddress FROM Alerts WHERE AlertEventID "
        "IN (12,13,14,15,16,17) AND AgentID=? ORDER BY AlertEventID,AlertMethodID,EmailAddress");
    CXMLDocument& doc = PageDoc();
    doc.AddElement("MyAlerts", nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        if (m_row.m_EmailAddressLen == SQL_NULL_DATA) m_row.m_EmailAddress[0] = '\0';
        doc.AddElement("MyAlert", nullptr, false, true);
        const int element = doc.GetChild();
        doc.SetAttribute(element, "ID", m_row.m_AlertID);
        doc.SetAttribute(element, "AEID", m_row.m_AlertEventID);
        doc.SetAttribute(element, "AMID", m_row.m_AlertMethodID);
        doc.SetAttribute(element, "EmailAddress", m_row.m_EmailAddress);
    }
    doc.LeaveElement();
    ListAlertEvents();
    ListAlertMethods();
}

void CMyAlerts::Edit(PageEntry_t& entry, int id) {
    if (id == 0) {
        entry.title = "New Alert";
        m_row.m_AlertMethodID = 1;
        m_row.m_AlertEventID = 12;
    } else {
        CODBCQuery& query = *m_request->m_statement;
        m_row.m_AlertID = id;
        const int32_t alert = id, agent = m_agentId;
        query.Initialize(1, 0);
        query.BindParam(alert);
        query.BindParam(agent);
        query.BindCol(m_row.m_AlertEventID, &m_row.m_AlertEventIDLen);
        query.BindCol(m_row.m_AlertMethodID, &m_row.m_AlertMethodIDLen);
        query.BindCol(m_row.m_EmailAddress, sizeof m_row.m_EmailAddress, &m_row.m_EmailAddressLen);
        query.Execute(
            "SELECT AlertEventID,AlertMethodID,EmailAddress FROM Alerts WHERE AlertID=? AND "
            "AgentID=?");
        if (query.Fetch() != 0) {
            CORVString text;
            text.Format("The specified alert (%d) no longer exists in the database", id);
            Fail(__LINE__, kPageFailure, text);
        }
        if (m_row.m_EmailAddressLen == SQL_NULL_DATA) m_row.m_EmailAddress[0] = '\0';
        entry.title = "Edit Alert";
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("MyAlert", nullptr, false, true);
    const int element = doc.GetChild();
    doc.SetAttribute(element, "ID", m_row.m_AlertID);
    doc.SetAttribute(element, "AMID", m_row.m_AlertMethodID);
    doc.SetAttribute(element, "AEID", m_row.m_AlertEventID);
    doc.SetAttribute(element, "EmailAddress", m_row.m_EmailAddress);
    ListAlertMethods();
    ListAlertEvents();
}

void CMyAlerts::Save(int id) {
    const CISAPIData& r = *m_request;
    m_row = TAlerts{};
    r.GetXMLFormInt("AlertMethod", m_row.m_AlertMethodID, false);
    r.GetXMLFormInt("AlertEvent", m_row.m_AlertEventID, false);
    if (m_row.m_AlertMethodID == kMethodToAddress)
        ReadAddressField(r, "EmailAddress", m_row.m_EmailAddress, sizeof m_row.m_EmailAddress,
                         false);
    m_row.m_AgentID = m_agentId;

    CODBCQuery& query = *m_request->m_statement;
    {
        const int32_t self = id;
        int32_t found = 0;
        query.Initialize(1, 0);
        query.BindParam(self);
        query.BindParam(m_row.m_AgentID);
        query.BindParam(m_row.m_AlertEventID);
        query.BindParam(m_row.m_AlertMethodID);
        query.BindParam(m_row.m_EmailAddress);
        query.BindCol(found);
        query.Execute(
            "SELECT AlertID FROM Alerts WHERE AlertID<>? AND AgentID=? AND AlertEventID=? AND "
            "AlertMethodID=? AND EmailAddress=?");
        if (query.Fetch() == 0) ThrowDuplicateAlert("MyAlerts", __LINE__);
    }
    if (id == 0) {
        if (m_row.Insert(query) == 0) Fail(__LINE__, kAlertFailure, "Unable to insert the alert.");
        return;
    }
    // Only a row of this agent may be changed: the id comes from the browser.
    const int32_t alert = id, agent = m_agentId;
    query.Initialize(1, 0);
    query.BindParam(m_row.m_AlertEventID);
    query.BindParam(m_row.m_AlertMethodID);
    query.BindParam(m_row.m_AgentID);
    query.BindParam(m_row.m_GroupID);
    query.BindParam(m_row.m_TicketBoxID);
    query.BindParam(m_row.m_EmailAddress);
    query.BindParam(m_row.m_FromEmailAddress);
    query.BindParam(alert);
    query.BindParam(agent);
    const bool none = query.Execute(
                          "UPDATE Alerts SET AlertEventID=?,AlertMethodID=?,AgentID=?,GroupID=?,"
                          "TicketBoxID=?,EmailAddress=?,FromEmailAddress=? WHERE AlertID=? AND "
                          "AgentID=?") == 100;
    if (none || query.GetRowCount() != 1)
        Fail(__LINE__, kAlertFailure, "Unable to edit the alert, it may no longer exist.");
}

void CMyAlerts::DeleteSelected() {
    std::string text;
    m_request->GetXMLFormString("SELECTID", text, false);
    CODBCQuery& query = *m_request->m_statement;
    for (int id : ParseFormIdList(text, "SELECTID")) {
        if (id <= 0) Fail(__LINE__, kPageFailure, "Invalid ID selected for deletion!");
        const int32_t alert = id, agent = m_agentId;
        query.Initialize(1, 0);
        query.BindParam(alert);
        query.BindParam(agent);
        const bool none = query.Execute("DELETE FROM Alerts WHERE AlertID=? AND AgentID=?") == 100;
        if (none || query.GetRowCount() != 1)
            Fail(__LINE__, kAlertFailure, "Unable to delete the alert.");
    }
}
