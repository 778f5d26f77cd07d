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
#include "pages/messages/ViewMsg.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// The keys are the posted action names. Run ignores the dispatch result, so an action not listed
// here changes nothing and the page simply shows the message.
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
    // The caller must already have put the message id into the row of the object that inbound
    // selects. It is read here because that whole row is replaced below.
    const int messageId =
        inbound ? inboundMessage.Row().InboundMessageID : outboundMessage.Row().OutboundMessageID;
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

// Only ids are filled in here; the rows are loaded later. Without a message list the type is not
// read either, so the page goes on as outbound with id 0.
void CViewMsg::ReadParams() {
    const MessageForm form = kMessageForm.Read(*m_request);
    // Text that is not a number becomes 0, which ViewMsg takes to mean a live message.
    if (form.archiveId) m_archiveId = std::atoi(form.archiveId->c_str());
    if (form.messages) {
        m_isInbound = kTypeForm.Read(*m_request).type == "inbound";
        // The view shows the first message of a list.
        const std::vector<int> ids = ParseFormIdList(*form.messages, "MSG");
        const int id = ids.empty() ? 0 : ids.front();
        if (m_isInbound)
            m_inbound.Row().InboundMessageID = id;
        else
            m_outbound.Row().OutboundMessageID = id;
    }
}

void CViewMsg::WriteRefresh() {
    CXMLChild(PageDoc(), "Refresh").Attr("Required", 1);
}

std::string CViewMsg::ApproverNote() {
    return kNoteForm.Read(*m_request).note;
}

// m_done stays false, so after the delete Run still loads the message and shows it, with the
// Refresh element already written.
void CViewMsg::Delete() {
    if (m_isInbound)
        m_inbound.Delete();
    else
        m_outbound.Delete();
    WriteRefresh();
}

void CViewMsg::Release() {
    // An inbound message cannot be released: the page then ends with nothing written. For an
    // outbound one m_done is false, so Run shows the message after the release.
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
    // m_beenRead starts at 1, so a request without the field means "read". A posted 0, or text
    // that is not a number, skips the update and is answered as not complete.
    if (const std::optional<std::string> value = kReadForm.Read(*m_request).beenRead)
        m_beenRead = std::atoi(value->c_str());
    if (m_beenRead != 0) {
        // ReadParams set only the id. The row has to be loaded before its ticket can be checked,
        // and the check has to come before the flag is written. A message without a ticket has no
        // ticket to check.
        m_inbound.LoadRow();
        const InboundMessagesRow& row = m_inbound.Row();
        if (row.TicketID > 0) {
            domain::CTicket(Actor(), row.TicketID).RequireRead(true);
        }
        m_inbound.UpdateReadFlag(row.InboundMessageID, true);
    }
    WritePostResults(PageDoc(), m_beenRead != 0);
}

int CViewMsg::Run(PageEntry_t&) {
    ReadParams();
    // The actions work on the ids that ReadParams stored, so this cannot move above it.
    kActions.Dispatch(*this, kActionForm.Read(*m_request).action);
    if (m_done) return 0;
    m_tsResult = kResultForm.Read(*m_request).result.value_or(m_tsResult);
    ViewMsg();
    GenerateXML();
    return 0;
}

void CViewMsg::ViewMsg() {
    if (m_archiveId != 0) {
        LoadArchivedMessage(Db(), m_archiveId, m_isInbound, m_inbound, m_outbound, m_ticket);
        // The ticket is filled by the archive load, so read access can be checked only after it.
        m_ticket.RequireRead(false);
    } else {
        long long begin = TickCount();
        if (m_isInbound)
            m_inbound.Query();
        else
            m_outbound.Query();
        LogTiming("CViewMsg::ViewMsg - Query Message", begin);
        begin = TickCount();
        // The ticket id is known only once the message has been queried. With an id of 0 or less
        // no ticket is queried and m_ticket holds just that id.
        m_ticket.SetId(m_isInbound ? m_inbound.Row().TicketID : m_outbound.Row().TicketID);
        if (m_ticket.Id() > 0) m_ticket.Query();
        LogTiming("CViewMsg::ViewMsg - Query Ticket", begin);
    }
    // A reference into the loaded row: the placeholder changes the object that GenerateXML writes
    // out, not the database.
    std::string& subject = m_isInbound ? m_inbound.Row().Subject : m_outbound.Row().Subject;
    if (subject.empty()) subject = "[NO SUBJECT]";
}

void CViewMsg::GenerateXML() {
    long long begin = TickCount();
    CXMLDocument& doc = PageDoc();
    // The index of the new element is kept so that the view's own attributes can be added to it,
    // whichever kind of message was written.
    const int el =
        m_isInbound
            ? AddInboundMessageElement(doc, *m_request, m_inbound, m_archiveId, false)
            : AddOutboundMessageElement(*this, doc, *m_request, m_outbound, m_archiveId, false);
    doc.SetAttribute(el, "IsInbound", m_isInbound ? 1 : 0);
    doc.SetAttribute(el, "MessageAction", "View");
    doc.SetAttribute(el, "ArchiveID", m_archiveId);
    doc.SetAttribute(el, "tsresult", m_tsResult);
    // Delete is offered only where it would not be refused.
    const bool mayDelete = m_isInbound ? m_inbound.MayDelete() : m_outbound.MayDelete();
    doc.SetAttribute(el, "MayDelete", mayDelete ? 1 : 0);
    LogTiming("CViewMsg::GenerateXML - Generate Message XML", begin);
    begin = TickCount();
    AddTicketElement(*this, doc, m_ticket);
    LogTiming("CViewMsg::GenerateXML - Generate Ticket XML", begin);
    if (const std::optional<int> view = kViewForm.Read(*m_request).viewId)
        CXMLChild(doc, "TicketBoxView").Attr("ID", *view);
}
