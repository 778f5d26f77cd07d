// The steps shared by the three attachment frames, and the message attachment frame itself.
// Whatever happens, a frame answers with its owner's list and a new upload id, so that the
// browser can show the progress of the next upload.
#include "pages/messages/MsgAttach.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "db/Statement.h"
#include "domain/Attachment.h"
#include "domain/AttachmentLinks.h"
#include "domain/Ticket.h"
#include "foundation/AttachFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/messages/MessageXML.h"
#include "pages/messages/MsgAttach.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/UploadProgress.h"

namespace {

// Attachment access levels of the ticket object.
constexpr unsigned char kRead = 2;
constexpr unsigned char kEdit = 3;

}  // namespace

CUploadFrame::CUploadFrame(CISAPIData* request, FileFolder folder)
    : CXMLDataClass(request), m_folder(folder) {
    // A failure is shown inside the frame with the page's own stylesheet.
    m_request->m_useExceptionStylesheet = false;
}

int CUploadFrame::Run(PageEntry_t&) {
    ReadOwner();
    static const CActionMap<CUploadFrame> kActions{
        {"add", &CUploadFrame::AddAttachment},
        {"delete", &CUploadFrame::DeleteAttachment},
    };
    const std::string action = kActionForm.Read(*m_request).action;
    std::exception_ptr failure;
    try {
        kActions.Dispatch(*this, action);
    } catch (...) {
        failure = std::current_exception();
    }
    CUploadProgress::Instance().SetProgress(m_request->UploadID(), CUploadProgress::kFailed);
    try {
        CheckAccess(kRead);
        CXMLChild(PageDoc(), "Upload").Attr("ID", CUploadProgress::Instance().NewUploadID());
        ListAttachments();
    } catch (...) {
        if (!failure) throw;  // the first failure is the one the agent needs to see
    }
    if (failure) std::rethrow_exception(failure);
    return 0;
}

int CUploadFrame::StoreFile(std::string& fileName, std::string& path, std::string& major,
                            std::string& minor, int& size) {
    if (IsNoteFolder())
        return m_request->GetFormNoteFile("UPLOADFILE", fileName, path, major, minor, size);
    return m_request->GetFormFile("UPLOADFILE", fileName, path, major, minor, size, false);
}

const char* CUploadFrame::Disposition() {
    return IsNoteFolder() ? "noteattachment" : "attachment";
}

std::string CUploadFrame::Folder() const {
    std::string folder;
    if (IsNoteFolder())
        GetNoteAttachFolder(&folder);
    else
        GetOutboundAttachFolder(&folder);
    return folder;
}

void CUploadFrame::ThrowNoOwner() {
    ORV_THROW(kErrInvalid, CORVString(5u), 0, "");
}

void CUploadFrame::RequireTicketLevel(TicketOf owner, int id, unsigned char level) {
    const std::optional<int32_t> ticketId =
        kTicketOf[static_cast<int>(owner)].One(Db(), id).value_or(std::nullopt);
    if (!ticketId) ThrowNoOwner();
    domain::CTicket ticket(Actor(), *ticketId);
    if (level >= kEdit)
        ticket.RequireEdit(true);
    else
        ticket.RequireRead(true);
}

void CUploadFrame::AddAttachment() {
    CheckAccess(kEdit);
    std::string fileName, path, major, minor;
    int size = 0;
    const int stored = StoreFile(fileName, path, major, minor, size);
    if (stored == kErrMissingField || path.empty()) return;  // no file was posted
    if (stored == kErrDiskFull) {
        RaiseDiskFullAlert(path.c_str());
        CORVString text;
        text.Format("Unable to save attachment (%s). The disk is full.", fileName.c_str());
        ORV_THROW(kErrUpload, text, 0, "");
    }

    AttachmentsRow file;
    // The location is kept relative to its folder; without a folder only the name remains.
    std::string folder;
    try {
        folder = Folder();
    } catch (const CORVException&) {
    }
    // Never cut: a shortened location names no file. The path chooser keeps it within the
    // column, whatever the folder's own length.
    if (!folder.empty() && path.compare(0, folder.size(), folder) == 0)
        file.AttachmentLocation = path.substr(folder.size());
    else
        file.AttachmentLocation = path.substr(path.find_last_of('/') + 1);
    const std::string& location = file.AttachmentLocation;

    ScanState state = ScanState::NotScanned;
    try {
        std::string virusName;
        state = ScanFile(path.c_str(), virusName);
        if (domain::VirusFound(state)) {
            CORVString message;
            message.FormatResource(256, fileName.c_str(), virusName.c_str());
            ORV_THROW(kErrVirusFound, message, 0, "");
        }
        file.FileName = fileName;
        file.MediaType = major;
        file.MediaSubType = minor;
        file.VirusName = virusName;
        file.ContentID = ContentID();
        file.ContentDisposition = Disposition();
        file.FileSize = size;
        file.VirusScanStateID = domain::StoredScanState(state);

        domain::InsertOwnedAttachment(Db(), file, Owner());
        CUploadProgress::Instance().SetProgress(m_request->UploadID(), CUploadProgress::kFailed);
    } catch (...) {
        // No file may stay behind a failed upload: neither the stored one nor a quarantined copy.
        ::unlink(path.c_str());
        std::string quarantined;
        if (state == ScanState::Quarantined &&
            GetQuarantineFilePath(location.c_str(), &quarantined))
            ::unlink(quarantined.c_str());
        throw;
    }
}

void CUploadFrame::DeleteAttachment() {
    const int attachmentId = kDeleteForm.Read(*m_request).attachmentId;
    domain::CAttachment::Read(Db(), attachmentId);  // 771 without a row
    CheckAccess(kEdit);
    // Only a file of this owner goes; one linked elsewhere keeps its row and file.
    domain::RemoveOwnedAttachment(Db(), attachmentId, Owner(), IsNoteFolder(), MayDeleteUnlinked());
}

CMsgAttach::CMsgAttach(CISAPIData* request) : CUploadFrame(request, FileFolder::Outbound) {}

void CMsgAttach::ReadOwner() {
    const OwnerForm owner = kOwnerForm.Read(*m_request);
    m_messageId = owner.messageId.value_or(m_messageId);
    m_isInbound = owner.inbound.value_or(m_isInbound);
    m_noteId = owner.noteId.value_or(m_noteId);
    m_noteType = owner.noteType.value_or(m_noteType);
}

void CMsgAttach::CheckAccess(unsigned char level) {
    // Changes go to outbound messages only: a link to message 0 or to an inbound message would
    // tie the file to nothing and keep it for ever.
    if (level >= kEdit && (m_messageId <= 0 || m_isInbound != 0)) ThrowNoOwner();
    if (m_messageId > 0) {
        RequireTicketLevel(m_isInbound != 0 ? TicketOf::Inbound : TicketOf::Outbound, m_messageId,
                           level);
    } else if (m_noteId > 0 && m_noteType == 1) {
        RequireTicketLevel(TicketOf::Note, m_noteId, level);
    }
}

int CMsgAttach::StoreFile(std::string& fileName, std::string& path, std::string& major,
                          std::string& minor, int& size) {
    return m_request->GetFormFile("UPLOADFILE", fileName, path, major, minor, size,
                                  m_messageId <= 0);
}

domain::AttachmentOwner CMsgAttach::Owner() const {
    return {.outboundMessageID = m_messageId};
}

void CMsgAttach::ListAttachments() {
    std::vector<domain::CAttachment> list;
    if (m_messageId > 0) {
        list = m_isInbound != 0 ? domain::CAttachment::OfInbound(Db(), m_messageId)
                                : domain::CAttachment::OfOutbound(Db(), m_messageId);
    } else if (m_noteId > 0 && (m_noteType == 1 || m_noteType == 2)) {
        list = domain::CAttachment::OfNote(Db(), m_noteId, m_noteType);
    }
    AddAttachmentElements(PageDoc(), list);
}
