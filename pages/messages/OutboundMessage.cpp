// The outbound message of the pages: the "Message" element, and the domain message's operations
// taken over into the page's row.
#include "pages/messages/OutboundMessage.h"

#include <strings.h>

#include <string>

#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/messages/InboundMessage.h"
#include "pages/messages/OutboundMessage.sql.h"
#include "runtime/ISAPIData.h"

using namespace message_detail;

// Lets a page use its own base row as the message. Each stored operation goes through Apply, which
// builds a domain message from the row, runs the operation on it and copies the resulting row
// back. Query also takes over the attachments and the replied-to state, which GenerateXML writes
// out, so a stored message has to be queried before it is shown. Until then the object holds the
// constructor's defaults for an unsaved text message.
COutboundMessage::COutboundMessage(CISAPIData* request) : CXMLDataClass(request) {
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    m_EmailDateTime = now;
    m_MediaType = "text";
    m_IsDeleted = 2;  // not loaded
    m_OutboundMessageTypeID = 1;
    m_OutboundMessageStateID = kOutboundNotQueued;
    m_PriorityID = 3;
    // SessionAgentID is asked only when a session exists. Otherwise the author is 0, which
    // GenerateXML shows as "Auto-Responder".
    m_AgentID = request && request->m_agentSession ? SessionAgentID() : 0;
}

int COutboundMessage::Run(PageEntry_t&) {
    return 0;
}

bool COutboundMessage::IsHtml() const {
    return strcasecmp(m_MediaSubType.c_str(), "html") == 0;
}

template <class Operation>
void COutboundMessage::Apply(Operation operation) {
    domain::COutboundMessage message(Actor(), *this);
    operation(message);
    // The cast limits the assignment to the row part, so the attachments and the page's other
    // members are untouched. If the operation throws, this line is not reached and nothing is
    // copied back.
    static_cast<OutboundMessageRow&>(*this) = message.Row();
}

void COutboundMessage::Query() {
    // The domain message lives only as long as Apply runs, so what lies outside its row must be
    // taken here. Attachments are appended to the list, so an object should be queried once.
    Apply([this](domain::COutboundMessage& message) {
        message.Query();
        m_repliedTo = message.RepliedTo();
        for (const domain::CAttachment& a : message.Attachments())
            m_attachments.emplace_back(m_request, a);
    });
}

// Returns the index of the Message element, so that a caller can add attributes of its own to it.
int COutboundMessage::GenerateXML(bool formatBody, int archiveId, bool forComposer) {
    CXMLDocument& doc = PageDoc();
    CXMLScope message(doc, "Message");
    const int el = message.Element();
    doc.SetAttribute(el, "ID", m_OutboundMessageID);
    doc.SetAttribute(el, "IsDeleted", m_IsDeleted);
    doc.SetAttribute(el, "IsArchived", archiveId != 0 ? "1" : "0");
    doc.SetAttribute(el, "Type", "outbound");
    doc.SetAttribute(el, "HTML", IsHtml() ? 1 : 0);
    doc.SetAttribute(el, "OutboundMsgTypeID", m_OutboundMessageTypeID);
    doc.SetAttribute(el, "OutboundMsgStateID", m_OutboundMessageStateID);
    doc.SetAttribute(el, "PriorityID", m_PriorityID);
    doc.SetAttribute(el, "SignatureID", m_SignatureID);
    doc.SetAttribute(el, "ReadReceipt", m_ReadReceipt);
    doc.SetAttribute(el, "DeliveryConfirmation", m_DeliveryConfirmation);
    // The draft's routing and closing choices are written for message type 1 only.
    if (m_OutboundMessageTypeID == 1) {
        doc.SetAttribute(el, "DraftRouteToMe", m_DraftRouteToMe);
        doc.SetAttribute(el, "DraftCloseTicket", m_DraftCloseTicket);
    }
    std::string author = "Unknown";
    if (m_AgentID == 0)
        author = "Auto-Responder";
    else
        GetAgentName(m_AgentID, author);
    doc.SetAttribute(el, "ComposedBy", author);
    doc.SetAttribute(el, "EmailDateTime", DateText(m_EmailDateTime));

    doc.AddElement("To", m_EmailTo, false, true);
    // Without a reply-to address the sender's address takes its place.
    doc.AddElement("ReplyTo", !m_EmailReplyTo.empty() ? m_EmailReplyTo : m_EmailFrom, false, true);
    doc.AddElement("From", m_EmailFrom, false, true);
    doc.AddElement("cc", m_EmailCc, false, true);
    doc.AddElement("Bcc", m_EmailBcc, false, true);
    CORVString subject(m_Subject);
    // The composer puts the subject into an edit field and gets it as stored; for other views the
    // angle brackets are escaped.
    if (!forComposer) subject.EscapeAngleBrackets();
    doc.AddElement("Subject", subject.str(), false, true);

    // Outbound bodies quote inbound mail, so their HTML passes the same sanitiser.
    CORVString body(m_Body);
    // Formatting comes before the sanitiser, so that the sanitiser works on the body in the form
    // in which it is written out.
    if (formatBody)
        body.FormatBodyForDisplay(IsHtml(), m_OutboundMessageID, false, archiveId, forComposer);
    // It may quote a mail's remote images: they wait for the reader or writer as the mail's do.
    if (IsHtml())
        message_detail::SanitizeMailBody(body, *m_request, m_OutboundMessageID, forComposer, doc,
                                         el);
    // The flag is true only for a message that is neither deleted nor shown from the archive.
    WriteBody(doc, body.str(), m_attachments, m_IsDeleted != 1 && archiveId == 0, m_repliedTo);
    return el;
}

void COutboundMessage::Delete() {
    Apply([](domain::COutboundMessage& message) { message.Delete(); });
}

void COutboundMessage::DeleteFromList() {
    Apply([](domain::COutboundMessage& message) { message.DeleteFromList(); });
}

void COutboundMessage::Revoke() {
    Apply([](domain::COutboundMessage& message) { message.Revoke(); });
}

void COutboundMessage::Release() {
    // The approver's note comes from the request, which the domain message does not know, so it is
    // read here and handed in.
    const std::string note = kNoteForm.Read(*m_request).note;
    Apply([&note](domain::COutboundMessage& message) { message.Release(note); });
}

void COutboundMessage::Return() {
    const std::string note = kNoteForm.Read(*m_request).note;
    Apply([&note](domain::COutboundMessage& message) { message.Return(note); });
}

int COutboundMessage::InsertUnsaved(int ticketId) {
    Apply([ticketId](domain::COutboundMessage& message) { message.InsertUnsaved(ticketId); });
    // The new id is in the page's row only after Apply has copied the row back.
    return m_OutboundMessageID;
}
