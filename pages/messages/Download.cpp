// File answers for attachments (by id, content id, inbound location or out of an archive) and
// for the plug-in installers. Every attachment answer first checks that the agent may read a
// ticket the attachment belongs to.
#include "pages/messages/Download.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "archive/ArchivedMessages.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/ArchivedMessage.h"
#include "domain/Attachment.h"
#include "domain/Ticket.h"
#include "foundation/AttachFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/messages/Download.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/ISAPIThread.h"
#include "runtime/PageMap.h"

namespace {

[[noreturn]] void Fail(int code, const std::string& text) {
    ORV_THROW(code, text.c_str(), 0, "");
}

// Answers name the file as the agent knows it: the server's folders are nobody's business.
[[noreturn]] void RefuseInfected(const std::string& fileName, const std::string& virusName) {
    CORVString message;
    message.FormatResource(256, fileName.c_str(), virusName.c_str());
    ORV_THROW(kErrVirusFound, message, 0, "");
}

bool CanOpen(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

int CDownload::Run(PageEntry_t& entry) {
    const LinkForm link = kLinkForm.Read(*m_request);
    if (link.archiveId != 0) {
        SendArchived(entry, link.archiveId);
        return 0;
    }
    int attachmentId = 0;
    bool note = false;
    if (link.contentId && link.messageId && link.inbound) {
        int messageId = *link.messageId;
        attachmentId = FindByContentID(*link.contentId, &messageId, *link.inbound != 0);
    } else if (link.fileName) {
        attachmentId = FindInboundByLocation(*link.fileName);
    } else if (link.attachmentId) {
        attachmentId = *link.attachmentId;
        note = link.type == "note";
    } else {
        attachmentId = FindByContentID(kContentForm.Read(*m_request).contentId, nullptr, false);
    }
    SendAttachment(entry, attachmentId, note);
    return 0;
}

int CDownload::FindByContentID(const std::string& contentId, const int* messageId, bool inbound) {
    // Looked up whole: a value cut in bytes could end inside a character or name another row.
    if (messageId)
        if (const std::optional<int32_t> id =
                kContentIdOf[inbound ? 0 : 1].One(Db(), *messageId, contentId))
            return *id;
    const std::optional<int32_t> id = kContentId.One(Db(), contentId);
    if (!id) Fail(kErrInvalid, "Error - Invalid Attachment ContentID (" + contentId + ")");
    return *id;
}

int CDownload::FindInboundByLocation(const std::string& location) {
    const std::optional<int32_t> id = kInboundLocation.One(Db(), location);
    if (!id) Fail(kErrInvalid, "Error - Invalid Inbound Attachment Filename (" + location + ")");
    return *id;
}

void CDownload::SendAttachment(PageEntry_t& entry, int attachmentId, bool noteFolder) {
    const std::optional<AttachmentsRow> found = domain::FindAttachment(Db(), attachmentId);
    if (!found) Fail(kErrInvalid, "Error - Invalid AttachmentID " + std::to_string(attachmentId));
    const AttachmentsRow& row = *found;
    RequireAttachmentRead(attachmentId);

    std::string path;
    const char* location = row.AttachmentLocation.c_str();
    const bool inside = noteFolder      ? GetNoteAttachFilePath(location, &path)
                        : row.IsInbound ? GetInboundAttachFilePath(location, &path)
                                        : GetOutboundAttachFilePath(location, &path);
    entry.path = path;
    entry.fileName = row.FileName;
    // The row's title is the content type of a download (the response writer sends only safe
    // types as they are); an attachment without a stored type is plain bytes (the registry row's
    // own title is no type).
    entry.title =
        row.MediaType.empty() ? "application/octet-stream" : row.MediaType + "/" + row.MediaSubType;

    const ScanState state = domain::ScanStateOf(row.VirusScanStateID);
    if (domain::VirusFound(state)) RefuseInfected(row.FileName, row.VirusName);
    if (!inside || !CanOpen(path))
        Fail(kErrNoAttachment, "Error - Unable to find attachment " + row.FileName + "\n");
    if (state != ScanState::NotScanned) return;
    if (!noteFolder) {
        ScanAttachment(row, 1);
        return;
    }
    // The shared scan looks in the message folders; a note file is scanned where it lies.
    std::string virusName;
    const ScanState scanned = ScanFile(path.c_str(), virusName);
    if (scanned != state) domain::StoreScanState(Db(), attachmentId, scanned, virusName);
    if (domain::VirusFound(scanned)) RefuseInfected(row.FileName, virusName);
}

void CDownload::SendArchived(PageEntry_t& entry, int archiveId) {
    // Before the archive is opened: a refusal tells nothing of it.
    domain::RequireArchiveRead(Actor(), archiveId, std::nullopt);
    const LinkForm link = kLinkForm.Read(*m_request);
    int attachmentId = 0;
    const int inbound = link.inbound.value_or(0);
    std::string contentId = link.contentId.value_or(""), fileName;
    int mode = 0;
    if (link.contentId && link.messageId && link.inbound) {
        mode = 1;
    } else if (link.fileName) {
        mode = 2;
        fileName = *link.fileName;
    } else {
        attachmentId = kAttachmentForm.Read(*m_request).attachmentId;
    }

    std::string path, contentType, archivePath;
    CODBCQuery query(Db());
    const int result =
        ExtractArchivedAttachment(query, archiveId, mode, attachmentId, inbound, &contentId, &path,
                                  &fileName, &contentType, &archivePath);
    // An archive that cannot give the file answers "not found" rather than an empty success.
    if (result != 0) {
        Fail(kErrNoAttachment, "Error - Unable to read attachment from archive " +
                                   std::to_string(archiveId) + " (" + std::to_string(result) + ")");
    }
    entry.SetTempFileDownload(path.c_str(), fileName.c_str());
    entry.title = contentType;
}

void CDownload::RequireAttachmentRead(int attachmentId) {
    if (SessionIsAdmin()) return;
    // Contact notes and standard responses are open to every agent, as their own pages are.
    if (kSharedUses.One(Db(), attachmentId, attachmentId).value_or(0) > 0) return;
    // Uploads that belong to nothing (signature images) are allowed.
    const std::vector<int32_t> tickets =
        kAttachmentTickets.All(Db(), attachmentId, attachmentId, attachmentId);
    if (!tickets.empty()) domain::RequireAnyTicketRead(Actor(), tickets);
}

int CDownloadPlugin::Run(PageEntry_t& entry) {
    const std::string url = m_request->m_urlSubDir + m_installer;
    std::string path;
    const bool exists = CISAPIThread::MapURLToPath(m_request->Ecb(), url, path) && CanOpen(path);
    if (exists && kDownloadSwitch.Read(*m_request).wanted) {
        entry.SetFileDownload(path.c_str(), m_fileName);
        return 0;
    }
    CXMLChild(PageDoc(), m_element).Attr("Exists", exists ? "1" : "0");
    return 0;
}
