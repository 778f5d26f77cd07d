// The composer's attachment frame. Inline images carry the content id the composer gave them.
#include "pages/messages/MsgCompAttach.h"

#include "domain/Attachment.h"
#include "pages/messages/MessageXML.h"
#include "pages/messages/MsgCompAttach.sql.h"
#include "runtime/ISAPIData.h"

// Gives the shared upload frame its outbound message, whose id ReadOwner must set before the other
// methods use it. With an id of 0 or less nothing is listed and an unlinked file may be deleted.
CMsgCompAttach::CMsgCompAttach(CISAPIData* request) : CMsgAttach(request) {}

void CMsgCompAttach::ReadOwner() {
    m_messageId = kOwnerForm.Read(*m_request).messageId;
}

void CMsgCompAttach::CheckAccess(unsigned char level) {
    if (m_messageId > 0) RequireTicketLevel(TicketOf::Outbound, m_messageId, level);
}

const char* CMsgCompAttach::Disposition() {
    // The presence of a content id in the form decides, so an image placed in the body is not
    // offered as a separate file.
    return kContentForm.Read(*m_request).contentId ? "inline" : "attachment";
}

std::string CMsgCompAttach::ContentID() {
    return kContentForm.Read(*m_request).contentId.value_or("");
}

void CMsgCompAttach::ListAttachments() {
    if (m_messageId <= 0) return;
    AddAttachmentElements(PageDoc(), domain::CAttachment::OfOutbound(Db(), m_messageId));
}
