// An Attachments row with its file: removal of both, the file looked for in the folder of its
// kind (the quarantine folder for a quarantined one).
#pragma once

class CODBCConn;

// Attachments.VirusScanStateID values that the attachment rules treat specially.
enum : int {
    kScanStateNotScanned = 1,
    kScanStateDeleted = 3,
    kScanStateQuarantined = 4,
    kScanStateInfected = 6,
};

// Removes the row and its file; false when there was no row. A file that cannot be removed, or
// whose stored location would leave its folder, is left behind quietly. noteFolder: the file of
// a note's attachment.
bool DeleteAttachment(CODBCConn& db, int attachmentId, bool noteFolder);
