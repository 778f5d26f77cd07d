// The message view page: reads which message to show, runs the action posted with it, loads the
// message (from the database or its archive) with its ticket and writes both.
#include "pages/messages/ViewMsg.h"

#include <cstdlib>
#include <list>
#include <string>

#include "archive/ArchivedMessages.h"
#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"
#include "services/TicketHistoryFns.h"

using message_detail::LogTiming;
using message_detail::TickCount;

CViewMsg::CViewMsg(CISAPIData* request)
    : CXMLDataClass(request), m_ticket(request, 0), m_inbound(request), m_outbound(request) {}

void CViewMsg::ReadParams() {
    std::string text;
    if (m_request->GetURLString("ARCHIVEID", text, true)) m_archiveId = std::atoi(text.c_str());
    if (m_request->GetURLString("MSG", text, true)) {
        std::string type;
        m_request->GetURLString("TYPE", type, false);
        m_isInbound = type == "inbound";
        CORVString list(text);
        int id = 0;
        list.GetNextInt(id);
        if (m_isInbound)
            m_inbound.m_InboundMessageID = id;
        else
            m_outbound.m_OutboundMessageID = id;
    }
}

void CViewMsg::WriteRefresh() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Refresh", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Required", 1);
}

// The read flag is set only on a message the agent may read, like the read-flag page does.
void CViewMsg::UpdateReadFlag() {
    std::string value;
    if (m_request->GetXMLFormString("beenread", value, true)) m_beenRead = std::atoi(value.c_str());
    bool complete = false;
    if (m_beenRead != 0) {
        m_inbound.LoadRow();
        if (m_inbound.m_TicketID > 0) {
            CTicket ticket(m_request, m_inbound.m_TicketID);
            ticket.RequireRead(true);
        }
        CODBCQuery& q = *m_request->m_statement;
        const int32_t id = m_inbound.m_InboundMessageID, agent = SessionAgentID();
        int32_t readId = 0;
        SQLLEN readLen = 0;
        q.Initialize(1, 0);
        q.BindCol(readId, &readLen);
        q.BindParam(id);
        q.BindParam(agent);
        q.Execute(
            "SELECT InboundMessageReadID FROM InboundMessageRead WHERE InboundMessageID = ? AND "
            "AgentID = ?");
        if (q.Fetch() != 0) {
            q.Initialize(1, 0);
            q.BindParam(id);
            q.BindParam(agent);
            q.Execute("INSERT INTO InboundMessageRead (InboundMessageID, AgentID) VALUES (?, ?)");
            if (m_inbound.m_TicketID > 0)
                AddTicketHistoryMessageRead(q, agent, m_inbound.m_TicketID, 1, id);
        }
        complete = true;
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("postresults", nullptr, false, true);
    doc.EnterElement();
    doc.AddElement("complete", complete ? "true" : "false", false, true);
    doc.LeaveElement();
}

int CViewMsg::Run(PageEntry_t&) {
    ReadParams();
    std::string action;
    if (!m_request->GetFormString("Action", action, true))
        m_request->GetXMLFormString("Action", action, true);

    if (action == "delete") {
        if (m_isInbound)
            m_inbound.Delete();
        else
            m_outbound.Delete();
        WriteRefresh();
    } else if (action == "release" || action == "return") {
        if (m_isInbound) return 0;
        if (action == "release")
            m_outbound.Release();
        else
            m_outbound.Return();
        WriteRefresh();
    } else if (action == "update") {
        if (!m_isInbound) return 0;
        UpdateReadFlag();
        return 0;
    }
    m_request->GetURLInt("tsresult", m_tsResult, true);
    ViewMsg();
    GenerateXML();
    return 0;
}

void CViewMsg::ViewMsg() {
    CODBCQuery& q = *m_request->m_statement;
    if (m_archiveId != 0) {
        std::list<TAttachments> rows;
        std::string archivePath;
        const int rc = m_isInbound ? LoadArchivedInboundMessage(q, m_archiveId, &m_inbound,
                                                                &m_ticket, &rows, &archivePath)
                                   : LoadArchivedOutboundMessage(q, m_archiveId, &m_outbound,
                                                                 &m_ticket, &rows, &archivePath);
        if (rc != 0) {
            CORVString text;
            text.Format("Error %d reading archive: %s", rc, archivePath.c_str());
            throw CORVException("ViewMsg", __LINE__, 1797, text, 0, "");
        }
        m_ticket.RequireRead(false);
        std::list<CAttachment>& list =
            m_isInbound ? m_inbound.Attachments() : m_outbound.Attachments();
        for (const TAttachments& row : rows) {
            CAttachment a(m_request);
            static_cast<TAttachments&>(a) = row;
            list.push_back(a);
        }
    } else {
        long long begin = TickCount();
        if (m_isInbound)
            m_inbound.Query();
        else
            m_outbound.Query();
        LogTiming("CViewMsg::ViewMsg - Query Message", begin);
        begin = TickCount();
        m_ticket.m_TicketID = m_isInbound ? m_inbound.m_TicketID : m_outbound.m_TicketID;
        if (m_ticket.m_TicketID > 0) m_ticket.Query();
        LogTiming("CViewMsg::ViewMsg - Query Ticket", begin);
    }
    char* subject = m_isInbound ? m_inbound.m_Subject : m_outbound.m_Subject;
    if (subject[0] == '\0') std::snprintf(subject, 256, "[NO SUBJECT]");
}

void CViewMsg::GenerateXML() {
    long long begin = TickCount();
    const int el = m_isInbound ? m_inbound.GenerateXML(true, m_archiveId, false)
                               : m_outbound.GenerateXML(true, m_archiveId, false);
    CXMLDocument& doc = PageDoc();
    doc.SetAttribute(el, "IsInbound", m_isInbound ? 1 : 0);
    doc.SetAttribute(el, "MessageAction", "View");
    doc.SetAttribute(el, "ArchiveID", m_archiveId);
    doc.SetAttribute(el, "tsresult", m_tsResult);
    LogTiming("CViewMsg::GenerateXML - Generate Message XML", begin);
    begin = TickCount();
    m_ticket.GenerateXML();
    LogTiming("CViewMsg::GenerateXML - Generate Ticket XML", begin);
    int view = 0;
    if (m_request->GetURLInt("TicketBoxView", view, true)) {
        doc.AddElement("TicketBoxView", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", view);
    }
}
