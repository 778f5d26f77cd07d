// The "Attachment" element of the message and note pages, over the domain attachment.
#include "pages/messages/Attachment.h"

#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"

CAttachment::CAttachment(CISAPIData* request) : CXMLDataClass(request) {}

CAttachment::CAttachment(CISAPIData* request, const domain::CAttachment& found)
    : CXMLDataClass(request), m_AttachmentID(found.Row().AttachmentID), m_found(found) {}

CAttachment::CAttachment(const CAttachment& other)
    : CXMLDataClass(other.m_request),
      m_AttachmentID(other.m_AttachmentID),
      m_found(other.m_found) {}

CAttachment& CAttachment::operator=(const CAttachment& other) {
    m_request = other.m_request;
    m_AttachmentID = other.m_AttachmentID;
    m_found = other.m_found;
    return *this;
}

int CAttachment::Run(PageEntry_t&) {
    return 0;
}

void CAttachment::Query() {
    m_found = domain::CAttachment::Read(Db(), m_AttachmentID);
}

void CAttachment::Delete() {
    domain::CAttachment::Remove(Db(), m_AttachmentID, false);
}

void CAttachment::DeleteNoteAttachment() {
    domain::CAttachment::Remove(Db(), m_AttachmentID, true);
}

void CAttachment::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    const domain::AttachmentRow& row = Row();
    CORVString size;
    size.FormatSize(row.FileSize);
    CXMLScope attachment(doc, "Attachment");
    attachment.Attr("ID", row.AttachmentID)
        .Attr("FileExists", FileExists() ? "1" : "0")
        .Attr("IsInfected", IsInfected() ? 1 : 0)
        .Attr("VirusScanStateID", row.VirusScanStateID);
    doc.AddElement("FileSize", size.c_str(), false, true);
    doc.AddElement("FileName", row.FileName, false, true);
    doc.AddElement("VirusName", row.VirusName, false, true);
    doc.AddElement("State", IsInfected() || FileExists() ? "Ok" : "File not found on server", false,
                   true);
}

void CAttachment::Append(const std::vector<domain::CAttachment>& found,
                         std::list<CAttachment>& list) {
    for (const domain::CAttachment& a : found) list.emplace_back(m_request, a);
}

void CAttachment::ListInboundAttachments(int inboundMessageId, std::list<CAttachment>& list) {
    Append(domain::CAttachment::OfInbound(Db(), inboundMessageId), list);
}

void CAttachment::ListOutboundAttachments(int outboundMessageId, std::list<CAttachment>& list) {
    Append(domain::CAttachment::OfOutbound(Db(), outboundMessageId), list);
}

void CAttachment::ListStdResponseAttachments(int standardResponseId, std::list<CAttachment>& list) {
    Append(domain::CAttachment::OfStdResponse(Db(), standardResponseId), list);
}

void CAttachment::ListNoteAttachments(int noteId, int noteTypeId, std::list<CAttachment>& list) {
    Append(domain::CAttachment::OfNote(Db(), noteId, noteTypeId), list);
}
