// The alert subscription pages of the administrators. A subscription names an event, a method
// and one recipient (an agent, a group or an address), optionally limited to one ticket box.
#include "pages/routing/AlertConfig.h"

#include <strings.h>

#include <cstring>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/ListCache.h"
#include "pages/routing/AlertFns.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kPageFailure = 771;
constexpr int kSystemEmailAddressParam = 34;

// Events about one agent's own tickets and messages: a ticket box means nothing to them.
bool IsBoxlessEvent(int eventId) {
    return eventId >= 12 && eventId <= 14;
}

}  // namespace

int CAlertConfig::Run(PageEntry_t& entry) {
    (void)entry;
    RequireAdmin();
    const bool isList = strcasecmp(m_request->PageName().c_str(), "alertconfiglist") == 0;
    const bool xmlForm = m_request->IsXMLRequest();
    if (isList) {
        if (xmlForm)
            DeleteSelected();
        else
            List();
    } else {
        if (xmlForm)
            Save();
        else
            Edit();
    }
    return 0;
}

int CAlertConfig::SelectedId() const {
    std::string text;
    if (!m_request->GetURLString("SelectID", text, true)) return 0;
    CORVString list(text);
    int id = 0;
    return list.GetNextInt(id) ? id : 0;
}

void CAlertConfig::List() {
    CODBCQuery& query = *m_request->m_statement;
    TAlerts row;
    row.List(query);
    while (query.Fetch() == 0) m_rows.push_back(row);

    CXMLDocument& doc = PageDoc();
    for (const TAlerts& alert : m_rows) {
        doc.AddElement("Alert", nullptr, false, true);
        const int element = doc.GetChild();
        doc.SetAttribute(element, "ID", alert.m_AlertID);
        std::string name;
        doc.SetAttribute(element, "AlertEventName",
                         AlertEventName(*m_request->m_cache, alert.m_AlertEventID));
        name = "Unknown";
        {
            TAlertMethods method;
            if (m_request->m_cache->m_AlertMethods.Find(alert.m_AlertMethodID, method))
                name = method.m_Description;
        }
        doc.SetAttribute(element, "AlertMethodName", name);

        std::string recipient;
        if (alert.m_AgentID != 0) {
            GetAgentName(alert.m_AgentID, recipient);
        } else if (alert.m_GroupID != 0) {
            GetGroupName(alert.m_GroupID, recipient);
            recipient += " (Group)";
        } else {
            recipient = alert.m_EmailAddress;
        }
        doc.SetAttribute(element, "Recipient", recipient);
        doc.SetAttribute(element, "FromEmailAddress", alert.m_FromEmailAddress);

        std::string box;
        if (alert.m_TicketBoxID != 0) {
            if (!GetTicketBoxName(alert.m_TicketBoxID, box)) box = "Unknown";
        } else if (!IsBoxlessEvent(alert.m_AlertEventID)) {
            box = "Any TicketBox";
        }
        doc.SetAttribute(element, "TicketBoxName", box);
    }
}

void CAlertConfig::Edit() {
    TAlerts row;
    const int id = SelectedId();
    if (id != 0) {
        row.m_AlertID = id;
        if (row.Query(*m_request->m_statement) != 0) {
            CORVString text;
            text.Format("The specified alert (%d) no longer exists in the database", id);
            throw CORVException("AlertConfig", __LINE__, kPageFailure, text, 1, "");
        }
    }
    WriteEditXML(row);
}

void CAlertConfig::WriteEditXML(const TAlerts& row) {
    CXMLDocument& doc = PageDoc();
    if (row.m_AlertID != 0) {
        doc.AddElement("Alert", nullptr, false, true);
        const int element = doc.GetChild();
        doc.SetAttribute(element, "ID", row.m_AlertID);
        doc.SetAttribute(element, "AgentID", row.m_AgentID);
        doc.SetAttribute(element, "GroupID", row.m_GroupID);
        doc.SetAttribute(element, "AlertEventID", row.m_AlertEventID);
        doc.SetAttribute(element, "AlertMethodID", row.m_AlertMethodID);
        doc.SetAttribute(element, "EmailAddress", row.m_EmailAddress);
        doc.SetAttribute(element, "TicketBoxID", row.m_TicketBoxID);
        TAlertEvents event;
        const bool known = m_request->m_cache->m_AlertEvents.Find(row.m_AlertEventID, event);
        doc.SetAttribute(element, "NeedTicketBoxID", known ? event.m_NeedTicketBoxID : 0);
    }
    ListAlertMethods();
    ListAlertEvents();
    ListAgentNames(0, 0);
    ListGroupNames();
    AppendTicketBoxNamesWithAny(*m_request->m_cache, PageDoc());

    std::string address;
    GetServerParameter(kSystemEmailAddressParam, address, "");
    doc.AddElement("SystemEmailAddress", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), address.c_str(), true);
}

void CAlertConfig::Save() {
    const CISAPIData& r = *m_request;
    TAlerts row;
    r.GetXMLFormInt("ALERTMETHOD", row.m_AlertMethodID, false);
    r.GetXMLFormInt("ALERTEVENT", row.m_AlertEventID, false);
    r.GetXMLFormInt("TICKETBOX", row.m_TicketBoxID, false);
    std::string agentOrGroup;
    if (!r.GetXMLFormString("AgentOrGroup", agentOrGroup, true)) {
        ReadAddressField(r, "EMAILADDRESS", row.m_EmailAddress, sizeof row.m_EmailAddress, true);
        ReadAddressField(r, "FROMEMAILADDRESS", row.m_FromEmailAddress,
                         sizeof row.m_FromEmailAddress, true);
    } else if (agentOrGroup == "Agent") {
        r.GetXMLFormInt("AGENT", row.m_AgentID, true);
    } else {
        r.GetXMLFormInt("GROUP", row.m_GroupID, true);
    }
    const int id = SelectedId();

    CODBCQuery& query = *m_request->m_statement;
    {
        const int32_t self = id;
        int32_t found = 0;
        query.Initialize(1, 0);
        query.BindParam(self);
        query.BindParam(row.m_AgentID);
        query.BindParam(row.m_AlertEventID);
        query.BindParam(row.m_AlertMethodID);
        query.BindParam(row.m_EmailAddress);
        query.BindParam(row.m_TicketBoxID);
        query.BindParam(row.m_GroupID);
        query.BindCol(found);
        query.Execute(
            "SELECT AlertID FROM Alerts WHERE AlertID<>? AND AlertID>0 AND AgentID=? AND "
            "AlertEventID=? AND AlertMethodID=? AND EmailAddress=? AND TicketBoxID=? AND "
            "GroupID=?");
        if (query.Fetch() == 0) ThrowDuplicateAlert("AlertConfig", __LINE__);
    }
    if (id == 0) {
        row.Insert(query);
        return;
    }
    row.m_AlertID = id;
    if (row.Update(query) != 1)
        throw CORVException("AlertConfig", __LINE__, kPageFailure, "Unable to save alert", 1, "");
}

void CAlertConfig::DeleteSelected() {
    std::string text;
    m_request->GetXMLFormString("SelectID", text, false);
    CODBCQuery& query = *m_request->m_statement;
    for (int id : ParseFormIdList(text, "SelectID")) {
        TAlerts row;
        row.m_AlertID = id;
        row.Delete(query);
    }
}
