// The composer's attachment frame. Inline images carry the content id the composer gave them.
#include "pages/messages/MsgCompAttach.h"

#include "domain/Attachment.h"
#include "pages/messages/MessageXML.h"
#include "runtime/ISAPIData.h"

CMsgCompAttach::CMsgCompAttach(CISAPIData* request) : CMsgAttach(request) {}

void CMsgCompAttach::ReadOwner() {
    m_request->GetURLInt("message", m_messageId, false);
}

void CMsgCompAttach::CheckAccess(unsigned char level) {
    if (m_messageId > 0) RequireTicketLevel(TicketOf::Outbound, m_messageId, level);
}

const char* CMsgCompAttach::Disposition() {
    std::string contentId;
    return m_request->GetURLString("CONTENTID", contentId, true) ? "inline" : "attachment";
}

std::string CMsgCompAttach::ContentID() {
    std::string contentId;
    m_request->GetURLString("CONTENTID", contentId, true);
    return contentId;
}

void CMsgCompAttach::InsertLink(int attachmentId) {
    if (m_messageId > 0) CMsgAttach::InsertLink(attachmentId);
}

void CMsgCompAttach::ListAttachments() {
    if (m_messageId <= 0) return;
    AddAttachmentElements(PageDoc(), domain::CAttachment::OfOutbound(Db(), m_messageId));
}
