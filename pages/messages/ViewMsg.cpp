// The message view page: reads which message to show, runs the action posted with it, loads the
// message (from the database or its archive) with its ticket and writes both.
#include "pages/messages/ViewMsg.h"

#include <cstdlib>
#include <string>

#include "domain/ArchivedMessage.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/TicketXML.h"
#include "pages/messages/MessageXML.h"
#include "runtime/ISAPIData.h"

namespace {

const CActionMap<CViewMsg> kActions{
    {"delete", &CViewMsg::Delete},
    {"release", &CViewMsg::Release},
    {"return", &CViewMsg::Return},
    {"update", &CViewMsg::MarkRead},
};

}  // namespace

void LoadArchivedMessage(CODBCConn& db, int archiveId, bool inbound,
                         domain::CInboundMessage& inboundMessage,
                         domain::COutboundMessage& outboundMessage, domain::CTicket& ticket) {
    const int messageId = inbound ? inboundMessage.Row().m_InboundMessageID
                                  : outboundMessage.Row().m_OutboundMessageID;
    domain::ArchivedMessage archived =
        domain::ReadArchivedMessage(db, archiveId, inbound, messageId, ticket);
    if (inbound) {
        inboundMessage.Row() = archived.inbound;
        inboundMessage.Attachments() = std::move(archived.attachments);
    } else {
        outboundMessage.Row() = archived.outbound;
        outboundMessage.Attachments() = std::move(archived.attachments);
    }
}

void CViewMsg::ReadParams() {
    std::string text;
    if (m_request->GetURLString("ARCHIVEID", text, true)) m_archiveId = std::atoi(text.c_str());
    if (m_request->GetURLString("MSG", text, true)) {
        std::string type;
        m_request->GetURLString("TYPE", type, false);
        m_isInbound = type == "inbound";
        // The view shows the first message of a list.
        const std::vector<int> ids = ParseFormIdList(text, "MSG");
        const int id = ids.empty() ? 0 : ids.front();
        if (m_isInbound)
            m_inbound.Row().m_InboundMessageID = id;
        else
            m_outbound.Row().m_OutboundMessageID = id;
    }
}

void CViewMsg::WriteRefresh() {
    CXMLChild(PageDoc(), "Refresh").Attr("Required", 1);
}

std::string CViewMsg::ApproverNote() {
    std::string note;
    m_request->GetXMLFormString("NOTE", note, true);
    return note;
}

void CViewMsg::Delete() {
    if (m_isInbound)
        m_inbound.Delete();
    else
        m_outbound.Delete();
    WriteRefresh();
}

void CViewMsg::Release() {
    m_done = m_isInbound;
    if (m_done) return;
    m_outbound.Release(ApproverNote());
    WriteRefresh();
}

void CViewMsg::Return() {
    m_done = m_isInbound;
    if (m_done) return;
    m_outbound.Return(ApproverNote());
    WriteRefresh();
}

// The read flag is set only on a message the agent may read, like the read-flag page does.
void CViewMsg::MarkRead() {
    m_done = true;
    if (!m_isInbound) return;
    std::string value;
    if (m_request->GetXMLFormString("beenread", value, true)) m_beenRead = std::atoi(value.c_str());
    if (m_beenRead != 0) {
        m_inbound.LoadRow();
        const InboundMessageRow& row = m_inbound.Row();
        if (row.m_TicketID > 0) {
            domain::CTicket(Actor(), row.m_TicketID).RequireRead(true);
        }
        m_inbound.UpdateReadFlag(row.m_InboundMessageID, true);
    }
    WritePostResults(PageDoc(), m_beenRead != 0);
}

int CViewMsg::Run(PageEntry_t&) {
    ReadParams();
    std::string action;
    if (!m_request->GetFormString("Action", action, true))
        m_request->GetXMLFormString("Action", action, true);
    kActions.Run(*this, action);
    if (m_done) return 0;
    m_request->GetURLInt("tsresult", m_tsResult, true);
    ViewMsg();
    GenerateXML();
    return 0;
}

void CViewMsg::ViewMsg() {
    if (m_archiveId != 0) {
        LoadArchivedMessage(Db(), m_archiveId, m_isInbound, m_inbound, m_outbound, m_ticket);
        m_ticket.RequireRead(false);
    } else {
        long long begin = TickCount();
        if (m_isInbound)
            m_inbound.Query();
        else
            m_outbound.Query();
        LogTiming("CViewMsg::ViewMsg - Query Message", begin);
        begin = TickCount();
        m_ticket.SetId(m_isInbound ? m_inbound.Row().m_TicketID : m_outbound.Row().m_TicketID);
        if (m_ticket.Id() > 0) m_ticket.Query();
        LogTiming("CViewMsg::ViewMsg - Query Ticket", begin);
    }
    std::string& subject = m_isInbound ? m_inbound.Row().m_Subject : m_outbound.Row().m_Subject;
    if (subject.empty()) subject = "[NO SUBJECT]";
}

void CViewMsg::GenerateXML() {
    long long begin = TickCount();
    CXMLDocument& doc = PageDoc();
    const int el =
        m_isInbound
            ? AddInboundMessageElement(doc, *m_request, m_inbound, m_archiveId, false)
            : AddOutboundMessageElement(*this, doc, *m_request, m_outbound, m_archiveId, false);
    doc.SetAttribute(el, "IsInbound", m_isInbound ? 1 : 0);
    doc.SetAttribute(el, "MessageAction", "View");
    doc.SetAttribute(el, "ArchiveID", m_archiveId);
    doc.SetAttribute(el, "tsresult", m_tsResult);
    LogTiming("CViewMsg::GenerateXML - Generate Message XML", begin);
    begin = TickCount();
    AddTicketElement(*this, doc, m_ticket);
    LogTiming("CViewMsg::GenerateXML - Generate Ticket XML", begin);
    int view = 0;
    if (m_request->GetURLInt("TicketBoxView", view, true))
        CXMLChild(doc, "TicketBoxView").Attr("ID", view);
}
