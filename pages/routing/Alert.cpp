// The alert view. Reading needs view rights on the owning agent, deleting full rights; only
// the owner's own reading marks an alert read.
#include "pages/routing/Alert.h"

#include <string>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/routing/AlertFns.h"
#include "runtime/ISAPIData.h"

namespace {
constexpr int kPageFailure = 771;
}

CAlert::CAlert(CISAPIData* request) : CXMLDataClass(request) {
    m_row.m_DateCreatedLen = SQL_NULL_DATA;
}

int CAlert::Run(PageEntry_t& entry) {
    (void)entry;
    std::string ids;
    m_request->GetURLString("ID", ids, false);
    CORVString list(ids);
    if (!list.GetNextInt(m_id)) m_id = 0;

    std::string action;
    bool hasAction = m_request->GetFormString("ACTION", action, true);
    if (!hasAction) hasAction = m_request->GetXMLFormString("ACTION", action, true);
    if (!hasAction)
        View();
    else if (action == "delete")
        Delete();
    WriteXML();
    return 0;
}

void CAlert::ThrowInvalid(int line) const {
    CORVString text;
    text.Format("The AlertID (%d) is invalid", m_id);
    throw CORVException("Alert", line, kPageFailure, text, 1, "");
}

void CAlert::Load() {
    m_row.m_AlertMsgID = m_id;
    if (m_row.Query(*m_request->m_statement) != 0) ThrowInvalid(__LINE__);
}

void CAlert::View() {
    Load();
    RequireAccess(kObjectAgent, m_row.m_AgentID, 2);
    if (m_row.m_AgentID != SessionAgentID()) return;
    CODBCQuery& query = *m_request->m_statement;
    const int32_t id = m_id;
    query.Initialize(1, 0);
    query.BindParam(id);
    const bool none = query.Execute("UPDATE AlertMsgs SET Viewed=1 WHERE AlertMsgID=?") == 100;
    if (none || query.GetRowCount() != 1) ThrowInvalid(__LINE__);
}

void CAlert::Delete() {
    Load();
    RequireAccess(kObjectAgent, m_row.m_AgentID, 4);
    if (m_row.Delete(*m_request->m_statement) != 1) ThrowInvalid(__LINE__);
    m_required = true;
}

void CAlert::WriteXML() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("RefreshList", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Required", m_required ? 1 : 0);

    doc.AddElement("AlertMsg", nullptr, false, true);
    doc.EnterElement();
    const int element = doc.GetCurrent();
    doc.SetAttribute(element, "alerteventid", m_row.m_AlertEventID);
    doc.SetAttribute(element, "Viewed", m_row.m_Viewed);
    doc.SetAttribute(element, "AgentID", m_row.m_AgentID);
    CORVString date;
    GetDateTimeString(&m_row.m_DateCreated, m_row.m_DateCreatedLen, &date, true, true);
    doc.SetAttribute(element, "DateCreated", date.c_str());
    doc.SetAttribute(element, "Subject", AlertEventName(*m_request->m_cache, m_row.m_AlertEventID));
    const std::string body =
        m_row.m_Body.m_nLen > 0 ? std::string(m_row.m_Body.c_str()) : std::string();
    doc.AddElement("Body", nullptr, false, true);
    doc.SetElementData(doc.GetChild(),
                       AlertDisplayBody(m_row.m_AlertEventID, m_row.m_TicketID, body).c_str(),
                       true);
    doc.LeaveElement();
}
