// The message view page: reads which message to show, runs the action posted with it, loads the
// message (from the database or its archive) with its ticket and writes both.
#include "pages/messages/ViewMsg.h"

#include <cstdlib>
#include <list>
#include <string>

#include "domain/ArchivedMessage.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/TicketXML.h"
#include "pages/messages/ViewMsg.sql.h"
#include "runtime/ISAPIData.h"

using message_detail::LogTiming;
using message_detail::TickCount;

namespace {

const CActionMap<CViewMsg> kActions{
    {"delete", &CViewMsg::Delete},
    {"release", &CViewMsg::Release},
    {"return", &CViewMsg::Return},
    {"update", &CViewMsg::MarkRead},
};

}  // namespace

void LoadArchivedMessage(CODBCConn& db, CISAPIData* request, int archiveId, bool inbound,
                         CInboundMessage& inboundMessage, COutboundMessage& outboundMessage,
                         domain::CTicket& ticket) {
    const int messageId =
        inbound ? inboundMessage.m_InboundMessageID : outboundMessage.m_OutboundMessageID;
    const domain::ArchivedMessage archived =
        domain::ReadArchivedMessage(db, archiveId, inbound, messageId, ticket);
    if (inbound)
        static_cast<InboundMessageRow&>(inboundMessage) = archived.inbound;
    else
        static_cast<OutboundMessageRow&>(outboundMessage) = archived.outbound;
    std::list<CAttachment>& list =
        inbound ? inboundMessage.Attachments() : outboundMessage.Attachments();
    for (const domain::CAttachment& a : archived.attachments) list.emplace_back(request, a);
}

void CViewMsg::ReadParams() {
    const MessageForm form = kMessageForm.Read(*m_request);
    if (form.archiveId) m_archiveId = std::atoi(form.archiveId->c_str());
    if (form.messages) {
        m_isInbound = kTypeForm.Read(*m_request).type == "inbound";
        // The view shows the first message of a list.
        const std::vector<int> ids = ParseFormIdList(*form.messages, "MSG");
        const int id = ids.empty() ? 0 : ids.front();
        if (m_isInbound)
            m_inbound.m_InboundMessageID = id;
        else
            m_outbound.m_OutboundMessageID = id;
    }
}

void CViewMsg::WriteRefresh() {
    CXMLChild(PageDoc(), "Refresh").Attr("Required", 1);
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
    m_outbound.Release();
    WriteRefresh();
}

void CViewMsg::Return() {
    m_done = m_isInbound;
    if (m_done) return;
    m_outbound.Return();
    WriteRefresh();
}

// The read flag is set only on a message the agent may read, like the read-flag page does.
void CViewMsg::MarkRead() {
    m_done = true;
    if (!m_isInbound) return;
    if (const std::optional<std::string> value = kReadForm.Read(*m_request).beenRead)
        m_beenRead = std::atoi(value->c_str());
    if (m_beenRead != 0) {
        m_inbound.LoadRow();
        if (m_inbound.m_TicketID > 0) {
            domain::CTicket(Actor(), m_inbound.m_TicketID).RequireRead(true);
        }
        m_inbound.UpdateReadFlag(m_inbound.m_InboundMessageID, 1);
    }
    message_detail::WritePostResults(PageDoc(), m_beenRead != 0);
}

int CViewMsg::Run(PageEntry_t&) {
    ReadParams();
    // A plain form's action wins over the XML form's.
    const ActionForm form = kActionForm.Read(*m_request);
    kActions.Run(*this, form.formAction.value_or(form.xmlAction));
    if (m_done) return 0;
    m_tsResult = kResultForm.Read(*m_request).result.value_or(m_tsResult);
    ViewMsg();
    GenerateXML();
    return 0;
}

void CViewMsg::ViewMsg() {
    if (m_archiveId != 0) {
        LoadArchivedMessage(Db(), m_request, m_archiveId, m_isInbound, m_inbound, m_outbound,
                            m_ticket);
        m_ticket.RequireRead(false);
    } else {
        long long begin = TickCount();
        if (m_isInbound)
            m_inbound.Query();
        else
            m_outbound.Query();
        LogTiming("CViewMsg::ViewMsg - Query Message", begin);
        begin = TickCount();
        m_ticket.SetId(m_isInbound ? m_inbound.m_TicketID : m_outbound.m_TicketID);
        if (m_ticket.Id() > 0) m_ticket.Query();
        LogTiming("CViewMsg::ViewMsg - Query Ticket", begin);
    }
    std::string& subject = m_isInbound ? m_inbound.m_Subject : m_outbound.m_Subject;
    if (subject.empty()) subject = "[NO SUBJECT]";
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
    AddTicketElement(*this, doc, m_ticket);
    LogTiming("CViewMsg::GenerateXML - Generate Ticket XML", begin);
    if (const std::optional<int> view = kViewForm.Read(*m_request).viewId)
        CXMLChild(doc, "TicketBoxView").Attr("ID", *view);
}
