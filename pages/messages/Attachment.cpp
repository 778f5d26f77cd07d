// The attachment object: loading through the link tables, file location by folder kind, removal
// of a row with its file, and the "Attachment" element of the message and note pages.
#include "pages/messages/Attachment.h"

#include <unistd.h>

#include <utility>

#include "db/ODBCQuery.h"
#include "foundation/AttachFns.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"

namespace {

constexpr int kAttachmentFailure = 771;

[[noreturn]] void Fail(int line, const CORVString& text) {
    throw CORVException("Attachment", line, kAttachmentFailure, text, 1, "");
}

#define ATTACHMENT_COLUMNS                                                                  \
    "A.AttachmentID,AttachmentLocation,MediaType,MediaSubType,ContentDisposition,FileName," \
    "FileSize,VirusScanStateID,VirusName,ContentID,IsInbound "

// A stored location that would leave its folder yields no path: such a file is reported missing
// and is never opened or removed.
std::string PathIn(AttachKind kind, const char* location) {
    std::string path;
    bool ok = false;
    switch (kind) {
        case AttachKind::Inbound:
            ok = GetInboundAttachFilePath(location, &path);
            break;
        case AttachKind::Outbound:
            ok = GetOutboundAttachFilePath(location, &path);
            break;
        case AttachKind::Note:
            ok = GetNoteAttachFilePath(location, &path);
            break;
        case AttachKind::Quarantine:
            ok = GetQuarantineFilePath(location, &path);
            break;
    }
    return ok ? path : std::string();
}

}  // namespace

CAttachment::CAttachment(CISAPIData* request) : CXMLDataClass(request) {
    m_VirusScanStateID = kScanStateNotScanned;
}

CAttachment::CAttachment(const CAttachment& other)
    : CXMLDataClass(other.m_request),
      TAttachments(other),
      m_fileExists(other.m_fileExists),
      m_filePath(other.m_filePath) {}

CAttachment& CAttachment::operator=(const CAttachment& other) {
    if (this == &other) return *this;
    m_request = other.m_request;
    static_cast<TAttachments&>(*this) = other;
    m_fileExists = other.m_fileExists;
    m_filePath = other.m_filePath;
    return *this;
}

int CAttachment::Run(PageEntry_t&) {
    return 0;
}

bool CAttachment::IsInfected() const {
    return m_VirusScanStateID == kScanStateDeleted || m_VirusScanStateID == kScanStateQuarantined ||
           m_VirusScanStateID == kScanStateInfected;
}

void CAttachment::BindColumns(CODBCQuery& q) {
    q.BindCol(m_AttachmentID, &m_AttachmentIDLen);
    q.BindCol(m_AttachmentLocation, sizeof m_AttachmentLocation, &m_AttachmentLocationLen);
    q.BindCol(m_MediaType, sizeof m_MediaType, &m_MediaTypeLen);
    q.BindCol(m_MediaSubType, sizeof m_MediaSubType, &m_MediaSubTypeLen);
    q.BindCol(m_ContentDisposition, sizeof m_ContentDisposition, &m_ContentDispositionLen);
    q.BindCol(m_FileName, sizeof m_FileName, &m_FileNameLen);
    q.BindCol(m_FileSize, &m_FileSizeLen);
    q.BindCol(m_VirusScanStateID, &m_VirusScanStateIDLen);
    q.BindCol(m_VirusName, sizeof m_VirusName, &m_VirusNameLen);
    q.BindCol(m_ContentID, sizeof m_ContentID, &m_ContentIDLen);
    q.BindColBit(m_IsInbound, &m_IsInboundLen);
}

// A NULL column leaves its bound buffer untouched: without this a row would show the text of the
// row fetched before it.
void CAttachment::ClearNullColumns() {
    for (auto [text, len] : {std::pair{m_AttachmentLocation, m_AttachmentLocationLen},
                             {m_MediaType, m_MediaTypeLen},
                             {m_MediaSubType, m_MediaSubTypeLen},
                             {m_ContentDisposition, m_ContentDispositionLen},
                             {m_FileName, m_FileNameLen},
                             {m_VirusName, m_VirusNameLen},
                             {m_ContentID, m_ContentIDLen}})
        if (len == SQL_NULL_DATA) text[0] = '\0';
    if (m_FileSizeLen == SQL_NULL_DATA) m_FileSize = 0;
    if (m_VirusScanStateIDLen == SQL_NULL_DATA) m_VirusScanStateID = kScanStateNotScanned;
    if (m_IsInboundLen == SQL_NULL_DATA) m_IsInbound = 0;
}

void CAttachment::LocateFile(bool noteFolder) {
    m_filePath = PathIn(AttachKindOf(m_IsInbound != 0, noteFolder), m_AttachmentLocation);
    m_fileExists = !m_filePath.empty() && ::FileExists(m_filePath.c_str());
}

void CAttachment::Query() {
    if (m_AttachmentID == 0) Fail(__LINE__, "An AttachmentID must be specified");
    if (TAttachments::Query(*m_request->m_statement) != 0) {
        CORVString text;
        text.Format("Unable to query attachment (%d)", m_AttachmentID);
        Fail(__LINE__, text);
    }
    // A quarantined file is looked for where it was, not in the quarantine folder.
    LocateFile(false);
}

void CAttachment::DeleteRowAndFile(bool noteFolder) {
    if (m_AttachmentID == 0) Fail(__LINE__, "An AttachmentID must be specified");
    CODBCQuery& q = *m_request->m_statement;
    if (TAttachments::Query(q) != 0) return;
    TAttachments::Delete(q);
    const AttachKind kind = m_VirusScanStateID == kScanStateQuarantined
                                ? AttachKind::Quarantine
                                : AttachKindOf(m_IsInbound != 0, noteFolder);
    const std::string path = PathIn(kind, m_AttachmentLocation);
    if (!path.empty()) ::unlink(path.c_str());
    m_fileExists = false;
}

void CAttachment::Delete() {
    DeleteRowAndFile(false);
}

void CAttachment::DeleteNoteAttachment() {
    DeleteRowAndFile(true);
}

void CAttachment::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    CORVString size;
    size.FormatSize(m_FileSize);
    doc.AddElement("Attachment", nullptr, false, true);
    doc.EnterElement();
    const int el = doc.GetCurrent();
    doc.SetAttribute(el, "ID", m_AttachmentID);
    doc.SetAttribute(el, "FileExists", m_fileExists ? "1" : "0");
    doc.SetAttribute(el, "IsInfected", IsInfected() ? 1 : 0);
    doc.SetAttribute(el, "VirusScanStateID", m_VirusScanStateID);
    doc.AddElement("FileSize", size.c_str(), false, true);
    doc.AddElement("FileName", m_FileName, false, true);
    doc.AddElement("VirusName", m_VirusName, false, true);
    doc.AddElement("State", IsInfected() || m_fileExists ? "Ok" : "File not found on server", false,
                   true);
    doc.LeaveElement();
}

void CAttachment::List(const char* sql, int ownerId, const int* noteTypeId, bool noteFolder,
                       std::list<CAttachment>& list) {
    CODBCQuery& q = *m_request->m_statement;
    const int32_t owner = ownerId;
    const int32_t type = noteTypeId ? *noteTypeId : 0;
    q.Initialize(1, 0);
    q.BindParam(owner);
    if (noteTypeId) q.BindParam(type);
    BindColumns(q);
    q.Execute(sql);
    while (q.Fetch() == 0) {
        ClearNullColumns();
        LocateFile(noteFolder);
        list.push_back(*this);
    }
}

void CAttachment::ListInboundAttachments(int inboundMessageId, std::list<CAttachment>& list) {
    List("SELECT " ATTACHMENT_COLUMNS
         "FROM Attachments as A INNER JOIN InboundMessageAttachments as I on A.AttachmentID = "
         "I.AttachmentID WHERE InboundMessageID=? ORDER BY FileName",
         inboundMessageId, nullptr, false, list);
}

void CAttachment::ListOutboundAttachments(int outboundMessageId, std::list<CAttachment>& list) {
    List("SELECT " ATTACHMENT_COLUMNS
         "FROM Attachments as A INNER JOIN OutboundMessageAttachments as O on A.AttachmentID = "
         "O.AttachmentID WHERE OutboundMessageID=? ORDER BY FileName",
         outboundMessageId, nullptr, false, list);
}

void CAttachment::ListStdResponseAttachments(int standardResponseId, std::list<CAttachment>& list) {
    List("SELECT " ATTACHMENT_COLUMNS
         "FROM Attachments as A INNER JOIN StdResponseAttachments as S on A.AttachmentID = "
         "S.AttachmentID WHERE StandardResponseID=? ORDER BY FileName",
         standardResponseId, nullptr, false, list);
}

void CAttachment::ListNoteAttachments(int noteId, int noteTypeId, std::list<CAttachment>& list) {
    List("SELECT " ATTACHMENT_COLUMNS
         "FROM Attachments as A INNER JOIN NoteAttachments as N on A.AttachmentID = "
         "N.AttachmentID WHERE NoteID=? AND NoteTypeID=? ORDER BY FileName",
         noteId, &noteTypeId, true, list);
}
