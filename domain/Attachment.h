// An Attachments row with its file: reading it with the place of its file on disk (the folder of
// its kind), listing an owner's attachments through the link tables, storing an upload, and
// removing a row with its file (the quarantine folder for a quarantined one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/rows/Rows.h"

class CODBCConn;

// What a virus scan found in a file or a mail body (Attachments.VirusScanStateID,
// InboundMessages.VirusScanStateID: the rows of VirusScanStates).
enum class ScanState : int32_t {
    NotScanned = 1,
    Clean = 2,
    Deleted = 3,      // the scanner removed the file
    Quarantined = 4,  // the scanner moved the file to the quarantine folder
    Repaired = 5,
    Infected = 6,  // the file stays where it is
    Unscannable = 7,
    Suspicious = 8,
    NotRequired = 9,  // an administrator let the file out of quarantine
};

namespace domain {

// A stored state by its name, and back.
constexpr ScanState ScanStateOf(int32_t stored) {
    return static_cast<ScanState>(stored);
}
constexpr int32_t StoredScanState(ScanState state) {
    return static_cast<int32_t>(state);
}
// A virus found and not repaired: the file is gone, quarantined or infected, and is never handed
// out.
constexpr bool VirusFound(ScanState state) {
    return state == ScanState::Deleted || state == ScanState::Quarantined ||
           state == ScanState::Infected;
}

// Removes the row, and its file once the row's removal is committed (CODBCConn::AfterCommit):
// a rolled-back deletion keeps both, and a failure never leaves a row without its file. The file
// is looked for in the folder of its kind, the quarantine folder for a quarantined one
// (noteFolder: a note's attachment). No row: nothing done. A file that cannot be removed, whose
// stored location would leave its folder, or whose folder is not configured, is left behind.
void DeleteAttachment(CODBCConn& db, int attachmentId, bool noteFolder);

// Inserts an upload's row (not inbound, whatever row.IsInbound says; its id is not used) and
// answers its id. Texts longer than their columns are cut, all but the location, which is
// refused.
int InsertAttachment(CODBCConn& db, const AttachmentsRow& file);

// The row, if there is one.
std::optional<AttachmentsRow> FindAttachment(CODBCConn& db, int attachmentId);
// Stores the outcome of a file's virus scan on its row; the name is cut to its column's 125
// characters.
void StoreScanState(CODBCConn& db, int attachmentId, ScanState state, const std::string& virusName);
// The same, the virus name kept.
void StoreScanState(CODBCConn& db, int attachmentId, ScanState state);
// Stores where the row's file lies now, relative to its folder, with the state the move gives it.
void StoreFileMove(CODBCConn& db, int attachmentId, const std::string& location, ScanState state);

// One attachment with where its file is. Messages, notes and standard responses list theirs
// through it; reference counting is the caller's.
class CAttachment {
public:
    // No row yet: not scanned, no file.
    CAttachment();
    // The row alone, its file not looked for (an archived attachment, whose file is in the
    // archive).
    explicit CAttachment(const AttachmentsRow& row) : m_row(row) {}
    // The row, its file looked for in the folder of its kind (noteFolder: a note's attachment).
    CAttachment(const AttachmentsRow& row, bool noteFolder);

    // The row with its file (kErrInvalid without id or row). A quarantined file is looked for where
    // it was, not in the quarantine folder.
    static CAttachment Read(CODBCConn& db, int attachmentId);
    // The owner's attachments, ordered by file name.
    static std::vector<CAttachment> OfInbound(CODBCConn& db, int inboundMessageId);
    static std::vector<CAttachment> OfOutbound(CODBCConn& db, int outboundMessageId);
    static std::vector<CAttachment> OfStdResponse(CODBCConn& db, int standardResponseId);
    static std::vector<CAttachment> OfNote(CODBCConn& db, int noteId, int noteTypeId);
    // DeleteAttachment for an id the caller was given: kErrInvalid without one; no row, nothing
    // done.
    static void Remove(CODBCConn& db, int attachmentId, bool noteFolder);

    const AttachmentsRow& Row() const { return m_row; }
    AttachmentsRow& Row() { return m_row; }
    bool FileExists() const { return m_fileExists; }
    // The full path; empty when the stored location would leave its folder, and such a file is
    // reported missing and is never opened or removed.
    const std::string& FilePath() const { return m_filePath; }
    bool IsInfected() const { return VirusFound(ScanStateOf(m_row.VirusScanStateID)); }

private:
    AttachmentsRow m_row;
    bool m_fileExists = false;
    std::string m_filePath;
};

}  // namespace domain
