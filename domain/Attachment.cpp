// Attachments with their files: reading and listing them with the place of their file, storing
// an upload, removing a row with its file.
#include "domain/Attachment.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/Attachment.sql.h"
#include "foundation/AttachFns.h"
#include "foundation/BaseUtils.h"
#include "foundation/Exceptions.h"
#include "foundation/Utf8.h"

namespace domain {

namespace {

// Keeps the order in which the statement returned the rows. One noteFolder flag serves the whole
// list, since a list comes from a single owner, and building each entry looks for its file on
// disk.
std::vector<domain::CAttachment> Located(const std::vector<AttachmentsRow>& rows, bool noteFolder) {
    std::vector<domain::CAttachment> found;
    found.reserve(rows.size());
    for (const AttachmentsRow& row : rows) found.emplace_back(row, noteFolder);
    return found;
}

// Only 0 counts as missing. An id that names no row passes here and is met later: Read throws for
// it, Remove does nothing.
void RequireId(int attachmentId) {
    if (attachmentId == 0) ORV_THROW(kErrInvalid, "An AttachmentID must be specified", 1, "");
}

}  // namespace

void DeleteAttachment(CODBCConn& db, int attachmentId, bool noteFolder) {
    // The row has to be read before it is deleted, because its location, scan state and direction
    // are what lead to the file.
    const std::optional<StoredFileRow> row = kStoredFile.One(db, attachmentId);
    if (!row) return;
    // Quarantine outweighs the other kinds: a note's quarantined file is looked for in the
    // quarantine folder even when noteFolder is true.
    const AttachKind kind = row->scanState == StoredScanState(ScanState::Quarantined)
                                ? AttachKind::Quarantine
                                : AttachKindOf(row->inbound, noteFolder);
    std::string path;
    try {
        if (!JoinAttachLocation(GetAttachFolder(kind), row->location, &path)) path.clear();
    } catch (const CORVException&) {
        path.clear();  // no folder configured: no file of ours to remove
    }
    kDeleteRow.Execute(db, attachmentId);
    // The path is captured by value because the callback may run after this function has returned.
    // The result of unlink is ignored, as the row is gone by then.
    if (!path.empty()) db.AfterCommit([path] { ::unlink(path.c_str()); });
}

int InsertAttachment(CODBCConn& db, const AttachmentsRow& file) {
    // A location cut short would name no file: it is stored whole or not at all.
    if (Utf8Length(file.AttachmentLocation) > kAttachLocationMax)
        ORV_THROW(kErrTooLong, "The attachment's file name is too long to be stored.", 1, "");
    // The widths of the Attachments columns, in characters.
    auto cut = [](const std::string& text, size_t width) {
        // Cuts by characters, not bytes, to fit the column widths: a file name of 300 characters
        // keeps its first 255, however many bytes they take.
        return Utf8FirstCharacters(text, width);
    };
    kInsert.Execute(db, file.AttachmentLocation, cut(file.MediaType, 125),
                    cut(file.MediaSubType, 125), cut(file.ContentDisposition, 125),
                    cut(file.FileName, 255), file.FileSize, file.VirusScanStateID,
                    cut(file.VirusName, 125), cut(file.ContentID, 255));
    // Has to follow the insert on the same connection with no other insert between them, or the id
    // could be another row's.
    return LastInsertId(db);
}

CAttachment::CAttachment() {
    m_row.VirusScanStateID = StoredScanState(ScanState::NotScanned);
}

// The folder depends on direction and noteFolder alone, whatever the scan state. Unlike in
// DeleteAttachment, an exception from GetAttachFolder is not caught here and reaches the caller.
CAttachment::CAttachment(const AttachmentsRow& row, bool noteFolder) : m_row(row) {
    std::string path;
    if (JoinAttachLocation(GetAttachFolder(AttachKindOf(m_row.IsInbound, noteFolder)),
                           m_row.AttachmentLocation, &path))
        m_filePath = path;
    // The leading :: picks the global function, which the member FileExists would otherwise hide.
    // An empty path counts as missing without asking the disk.
    m_fileExists = !m_filePath.empty() && ::FileExists(m_filePath.c_str());
}

CAttachment CAttachment::Read(CODBCConn& db, int attachmentId) {
    RequireId(attachmentId);
    const std::optional<AttachmentsRow> row = FindAttachment(db, attachmentId);
    if (!row) {
        CORVString text;
        text.Format("Unable to query attachment (%d)", attachmentId);
        ORV_THROW(kErrInvalid, text, 1, "");
    }
    return CAttachment(*row, false);
}

std::vector<CAttachment> CAttachment::OfInbound(CODBCConn& db, int inboundMessageId) {
    return Located(kInboundList.All(db, inboundMessageId), false);
}

std::vector<CAttachment> CAttachment::OfOutbound(CODBCConn& db, int outboundMessageId) {
    return Located(kOutboundList.All(db, outboundMessageId), false);
}

std::vector<CAttachment> CAttachment::OfStdResponse(CODBCConn& db, int standardResponseId) {
    return Located(kStdResponseList.All(db, standardResponseId), false);
}

std::vector<CAttachment> CAttachment::OfNote(CODBCConn& db, int noteId, int noteTypeId) {
    return Located(kNoteList.All(db, noteId, noteTypeId), true);
}

void CAttachment::Remove(CODBCConn& db, int attachmentId, bool noteFolder) {
    RequireId(attachmentId);
    DeleteAttachment(db, attachmentId, noteFolder);
}

std::optional<AttachmentsRow> FindAttachment(CODBCConn& db, int attachmentId) {
    return kRead.One(db, attachmentId);
}

void StoreScanState(CODBCConn& db, int attachmentId, ScanState state,
                    const std::string& virusName) {
    kStoreScan.Execute(db, StoredScanState(state), Utf8FirstCharacters(virusName, 125),
                       attachmentId);
}

void StoreScanState(CODBCConn& db, int attachmentId, ScanState state) {
    kSetScanState.Execute(db, StoredScanState(state), attachmentId);
}

// Location and state change in one statement, so the row never pairs the new place with the old
// state. The location is bound whole and its length is not checked here, so callers keep it within
// kAttachLocationMax.
void StoreFileMove(CODBCConn& db, int attachmentId, const std::string& location, ScanState state) {
    kStoreMove.Execute(db, location, StoredScanState(state), attachmentId);
}

}  // namespace domain
