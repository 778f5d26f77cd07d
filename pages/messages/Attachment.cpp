// The attachment object: loading through the link tables, file location by folder kind, removal
// of a row with its file, and the "Attachment" element of the message and note pages.
#include "pages/messages/Attachment.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/Attachment.h"
#include "foundation/AttachFns.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/messages/Attachment.sql.h"
#include "runtime/ISAPIData.h"

namespace {

constexpr int kAttachmentFailure = 771;

// The caller passes its own __LINE__, because one taken in here would name this function for every
// failure. Since the function does not return, callers need no code for what follows a failure.
[[noreturn]] void Fail(int line, const CORVString& text) {
    throw CORVException("Attachment", line, kAttachmentFailure, text, 1, "");
}

// A stored location that would leave its folder yields no path: such a file is reported missing
// and is never opened or removed.
std::string PathIn(AttachKind kind, const char* location) {
    // The path is handed on only if the join succeeds, so whatever a refused location may have
    // left in it is dropped. Callers test for an empty path.
    std::string path;
    return JoinAttachLocation(GetAttachFolder(kind), location, &path) ? path : std::string();
}

template <size_t N>
void CopyText(char (&target)[N], SQLLEN& length, const std::string& text) {
    // The text is cut to the size of the buffer and terminated, and the length is then measured on
    // what was stored. A text of 10 characters in a char[8] leaves 7 characters and the length 7,
    // so buffer and length agree.
    std::snprintf(target, N, "%s", text.c_str());
    length = static_cast<SQLLEN>(std::strlen(target));
}

}  // namespace

int InsertAttachment(CODBCConn& db, const NewAttachment& file) {
    // The widths of the Attachments columns.
    auto cut = [](const std::string& text, size_t width) { return text.substr(0, width); };
    // The values are bound by position, so their order must match the placeholders of the
    // statement. Each text is cut to its column: a location of 300 bytes is stored with its first
    // 255, a shorter one unchanged.
    kInsert.Run(db, cut(file.location, 255), cut(file.mediaType, 125), cut(file.mediaSubType, 125),
                cut(file.disposition, 125), cut(file.fileName, 255), file.fileSize, file.scanState,
                cut(file.virusName, 125), cut(file.contentId, 255));
    // The new id is asked for on the same connection directly after the insert; another insert in
    // between could change the answer.
    return LastInsertId(db);
}

// Turns the record with its fixed buffers into the row type that the domain functions take. A new
// column has to be added here too, or it would silently keep its default in the row.
AttachmentsRow AsRow(const TAttachments& record) {
    AttachmentsRow row;
    row.AttachmentID = record.m_AttachmentID;
    row.AttachmentLocation = record.m_AttachmentLocation;
    row.MediaType = record.m_MediaType;
    row.MediaSubType = record.m_MediaSubType;
    row.ContentDisposition = record.m_ContentDisposition;
    row.FileName = record.m_FileName;
    row.FileSize = record.m_FileSize;
    row.VirusScanStateID = record.m_VirusScanStateID;
    row.VirusName = record.m_VirusName;
    row.ContentID = record.m_ContentID;
    row.IsInbound = record.m_IsInbound != 0;
    return row;
}

CAttachment::CAttachment(CISAPIData* request) : CXMLDataClass(request) {
    // Until a row is loaded the attachment counts as not scanned, which IsInfected does not take
    // for an infection.
    m_VirusScanStateID = kScanStateNotScanned;
}

// The page base is built anew from the request pointer, so the copy shares the request but takes
// over no other state of the base. A new member of this class must be added here and in the
// assignment, or copies would lose it.
CAttachment::CAttachment(const CAttachment& other)
    : CXMLDataClass(other.m_request),
      TAttachments(other),
      m_fileExists(other.m_fileExists),
      m_filePath(other.m_filePath) {}

CAttachment& CAttachment::operator=(const CAttachment& other) {
    if (this == &other) return *this;
    m_request = other.m_request;
    // The cast limits the assignment to the record part. Without it the statement would call this
    // same operator again without end.
    static_cast<TAttachments&>(*this) = other;
    m_fileExists = other.m_fileExists;
    m_filePath = other.m_filePath;
    return *this;
}

// Running the object does nothing and reports 0; its output comes from GenerateXML, which other
// code calls.
int CAttachment::Run(PageEntry_t&) {
    return 0;
}

// A deleted or quarantined file counts as infected although it may be gone from its folder. A
// repaired or suspicious one does not.
bool CAttachment::IsInfected() const {
    return m_VirusScanStateID == kScanStateDeleted || m_VirusScanStateID == kScanStateQuarantined ||
           m_VirusScanStateID == kScanStateInfected;
}

// Needs m_IsInbound and m_AttachmentLocation to be set, as they choose the folder and the file. An
// empty path is reported as a missing file without asking the file system.
void CAttachment::LocateFile(bool noteFolder) {
    m_filePath = PathIn(AttachKindOf(m_IsInbound != 0, noteFolder), m_AttachmentLocation);
    m_fileExists = !m_filePath.empty() && ::FileExists(m_filePath.c_str());
}

void CAttachment::Query() {
    if (m_AttachmentID == 0) Fail(__LINE__, "An AttachmentID must be specified");
    // Any result other than 0 counts as failure and leaves by exception, so the file is located
    // only for a record that was read.
    if (TAttachments::Query(Db().StatementQuery()) != 0) {
        CORVString text;
        text.Format("Unable to query attachment (%d)", m_AttachmentID);
        Fail(__LINE__, text);
    }
    // A quarantined file is looked for where it was, not in the quarantine folder.
    LocateFile(false);
}

// Works from the id alone, so the record need not be loaded first. The flag noteFolder must fit
// the attachment, because note files are kept in a folder of their own.
void CAttachment::DeleteRowAndFile(bool noteFolder) {
    if (m_AttachmentID == 0) Fail(__LINE__, "An AttachmentID must be specified");
    DeleteAttachment(Db(), m_AttachmentID, noteFolder);
    // The other fields keep their values after the removal; only this flag tells that the file is
    // gone.
    m_fileExists = false;
}

void CAttachment::Delete() {
    DeleteRowAndFile(false);
}

void CAttachment::DeleteNoteAttachment() {
    DeleteRowAndFile(true);
}

// Writes the state that the object holds, so Query or one of the list methods must have located
// the file before.
void CAttachment::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    CORVString size;
    size.FormatSize(m_FileSize);
    CXMLScope attachment(doc, "Attachment");
    attachment.Attr("ID", m_AttachmentID)
        .Attr("FileExists", m_fileExists ? "1" : "0")
        .Attr("IsInfected", IsInfected() ? 1 : 0)
        .Attr("VirusScanStateID", m_VirusScanStateID);
    doc.AddElement("FileSize", size.c_str(), false, true);
    doc.AddElement("FileName", m_FileName, false, true);
    doc.AddElement("VirusName", m_VirusName, false, true);
    // An infected attachment shows "Ok" even without its file, since the scanner may have removed
    // it and the IsInfected attribute already tells the page. Only a missing file that is not
    // infected gets the error text.
    doc.AddElement("State", IsInfected() || m_fileExists ? "Ok" : "File not found on server", false,
                   true);
}

// Uses this object as a work record: it is filled from each row, and a copy goes into the list.
// Afterwards the object holds the last row, or its old content if there were none. The list is
// added to, not cleared.
void CAttachment::Collect(const std::vector<Row>& rows, bool noteFolder,
                          std::list<CAttachment>& list) {
    for (const Row& row : rows) {
        // Each round must set every field with its length, otherwise a value of the previous row
        // would pass into the next copy.
        m_AttachmentID = row.id;
        m_AttachmentIDLen = sizeof m_AttachmentID;
        CopyText(m_AttachmentLocation, m_AttachmentLocationLen, row.location);
        CopyText(m_MediaType, m_MediaTypeLen, row.mediaType);
        CopyText(m_MediaSubType, m_MediaSubTypeLen, row.mediaSubType);
        CopyText(m_ContentDisposition, m_ContentDispositionLen, row.disposition);
        CopyText(m_FileName, m_FileNameLen, row.fileName);
        m_FileSize = row.fileSize;
        m_FileSizeLen = sizeof m_FileSize;
        // A row without a stored scan state is treated as not scanned.
        m_VirusScanStateID = row.scanState.value_or(kScanStateNotScanned);
        m_VirusScanStateIDLen = sizeof m_VirusScanStateID;
        CopyText(m_VirusName, m_VirusNameLen, row.virusName);
        CopyText(m_ContentID, m_ContentIDLen, row.contentId);
        m_IsInbound = row.inbound ? 1 : 0;
        m_IsInboundLen = sizeof m_IsInbound;
        // Must follow the location and the inbound flag set above, and must come before the copy,
        // so that the copy carries its own path and file flag.
        LocateFile(noteFolder);
        list.push_back(*this);
    }
}

// The list methods differ in their query and in the folder flag; here false selects the ordinary
// attachment folders.
void CAttachment::ListInboundAttachments(int inboundMessageId, std::list<CAttachment>& list) {
    Collect(kInboundList.All(Db(), inboundMessageId), false, list);
}

void CAttachment::ListOutboundAttachments(int outboundMessageId, std::list<CAttachment>& list) {
    Collect(kOutboundList.All(Db(), outboundMessageId), false, list);
}

void CAttachment::ListStdResponseAttachments(int standardResponseId, std::list<CAttachment>& list) {
    Collect(kStdResponseList.All(Db(), standardResponseId), false, list);
}

// A note is identified by its id together with its type, and true directs the search for its files
// to the note folder.
void CAttachment::ListNoteAttachments(int noteId, int noteTypeId, std::list<CAttachment>& list) {
    Collect(kNoteList.All(Db(), noteId, noteTypeId), true, list);
}
