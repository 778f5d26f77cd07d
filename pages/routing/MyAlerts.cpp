// The agent's own alert subscriptions. Every statement is limited to the agent of the URL, whom
// the logged-in agent must be allowed to change.
#include "pages/routing/MyAlerts.h"

#include <string>

#include "db/Statement.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/FormReader.h"
#include "pages/routing/AlertFns.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kPageFailure = 771;
constexpr int kAlertFailure = 1540;
constexpr int kMethodToAddress = 2;
constexpr size_t kAddressBytes = 255;

[[noreturn]] void Fail(int line, int code, const CORVString& text) {
    throw CORVException("MyAlerts", line, code, text, 1, "");
}

struct AlertRow {
    int32_t id = 0;
    int32_t eventId = 12;
    int32_t methodId = 1;
    std::string emailAddress;
    auto Columns() { return std::tie(id, eventId, methodId, emailAddress); }
};
const CStatement<AlertRow(int32_t)> kList{
    "MyAlerts.List",
    "SELECT AlertID,AlertEventID,AlertMethodID,EmailAddress FROM Alerts WHERE AlertEventID "
    "IN (12,13,14,15,16,17) AND AgentID=? ORDER BY AlertEventID,AlertMethodID,EmailAddress"};
const CStatement<AlertRow(int32_t, int32_t)> kOne{
    "MyAlerts.One",
    "SELECT AlertID,AlertEventID,AlertMethodID,EmailAddress FROM Alerts WHERE AlertID=? AND "
    "AgentID=?"};
const CStatement<int32_t(int32_t, int32_t, int32_t, int32_t, std::string)> kSame{
    "MyAlerts.Same",
    "SELECT AlertID FROM Alerts WHERE AlertID<>? AND AgentID=? AND AlertEventID=? AND "
    "AlertMethodID=? AND EmailAddress=?"};
// The agent's own subscriptions name neither group nor ticket box nor sender.
const CStatement<void(int32_t, int32_t, int32_t, std::string)> kInsert{
    "MyAlerts.Insert",
    "INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,EmailAddress,"
    "FromEmailAddress) VALUES (?,?,?,0,0,?,'')"};
// Only a row of this agent may be changed: the id comes from the browser.
const CStatement<void(int32_t, int32_t, int32_t, std::string, int32_t, int32_t)> kUpdate{
    "MyAlerts.Update",
    "UPDATE Alerts SET AlertEventID=?,AlertMethodID=?,AgentID=?,GroupID=0,TicketBoxID=0,"
    "EmailAddress=?,FromEmailAddress='' WHERE AlertID=? AND AgentID=?"};
const CStatement<void(int32_t, int32_t)> kDelete{
    "MyAlerts.Delete", "DELETE FROM Alerts WHERE AlertID=? AND AgentID=?"};

struct PageForm {
    int agentId = 0;
    int id = 0;
    int methodId = 0;
    int eventId = 0;
    std::vector<int> selected;
};
const CFormFields<PageForm> kAgentForm{
    {"agentid", FormSource::Url, &PageForm::agentId, kRequired},
};
const CFormFields<PageForm> kIdForm{
    {"ID", FormSource::Url, &PageForm::id, kRequired},
};
const CFormFields<PageForm> kSaveForm{
    {"AlertMethod", FormSource::Xml, &PageForm::methodId, kRequired},
    {"AlertEvent", FormSource::Xml, &PageForm::eventId, kRequired},
};
const CFormFields<PageForm> kDeleteForm{
    {"SELECTID", FormSource::Xml, &PageForm::selected, kRequired},
};

}  // namespace

int CMyAlerts::Run(PageEntry_t& entry) {
    m_agentId = kAgentForm.Read(*m_request).agentId;
    RequireAccess(kObjectAgent, m_agentId, 3);
    const bool xmlForm = m_request->IsXMLRequest();
    if (m_request->PageName() == "editmyalert") {
        const int id = kIdForm.Read(*m_request).id;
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
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope list(doc, "MyAlerts");
        for (const AlertRow& row : kList.All(Db(), m_agentId))
            CXMLChild(doc, "MyAlert")
                .Attr("ID", row.id)
                .Attr("AEID", row.eventId)
                .Attr("AMID", row.methodId)
                .Attr("EmailAddress", row.emailAddress);
    }
    ListAlertEvents();
    ListAlertMethods();
}

void CMyAlerts::Edit(PageEntry_t& entry, int id) {
    AlertRow row;
    if (id == 0) {
        entry.title = "New Alert";
    } else {
        const std::optional<AlertRow> stored = kOne.One(Db(), id, m_agentId);
        if (!stored) {
            CORVString text;
            text.Format("The specified alert (%d) no longer exists in the database", id);
            Fail(__LINE__, kPageFailure, text);
        }
        row = *stored;
        entry.title = "Edit Alert";
    }
    CXMLChild(PageDoc(), "MyAlert")
        .Attr("ID", row.id)
        .Attr("AMID", row.methodId)
        .Attr("AEID", row.eventId)
        .Attr("EmailAddress", row.emailAddress);
    ListAlertMethods();
    ListAlertEvents();
}

void CMyAlerts::Save(int id) {
    const PageForm form = kSaveForm.Read(*m_request);
    std::string address;
    if (form.methodId == kMethodToAddress)
        ReadAddressField(*m_request, "EmailAddress", address, kAddressBytes, false);

    if (kSame.One(Db(), id, m_agentId, form.eventId, form.methodId, address))
        ThrowDuplicateAlert("MyAlerts", __LINE__);
    if (id == 0) {
        if (kInsert.Run(Db(), form.eventId, form.methodId, m_agentId, address) == 0)
            Fail(__LINE__, kAlertFailure, "Unable to insert the alert.");
        return;
    }
    if (kUpdate.Run(Db(), form.eventId, form.methodId, m_agentId, address, id, m_agentId) != 1)
        Fail(__LINE__, kAlertFailure, "Unable to edit the alert, it may no longer exist.");
}

void CMyAlerts::DeleteSelected() {
    for (int id : kDeleteForm.Read(*m_request).selected) {
        if (id <= 0) Fail(__LINE__, kPageFailure, "Invalid ID selected for deletion!");
        if (kDelete.Run(Db(), id, m_agentId) != 1)
            Fail(__LINE__, kAlertFailure, "Unable to delete the alert.");
    }
}
