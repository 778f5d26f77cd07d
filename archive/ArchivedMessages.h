// What the pages call to use archived messages and attachments: load a message with its ticket
// and attachment rows, extract one attachment's file, or restore it as a live attachment.
// Each answers with an ArcResult code (archive/ArchiveFile.h).
#pragma once

#include <list>
#include <string>

class CODBCQuery;
struct AttachmentsRow;
struct InboundMessagesRow;
struct OutboundMessagesRow;
struct TicketsRow;

// The folder exists or was made, with its missing parents. A trailing separator is dropped
// from path, and '\\' separators become '/'.
bool MakeDirectoryPathWide(std::string& path);

int LoadArchivedInboundMessage(CODBCQuery& query, int archiveID, InboundMessagesRow* message,
                               TicketsRow* ticket, std::list<AttachmentsRow>* attachments,
                               std::string* archivePath);
int LoadArchivedOutboundMessage(CODBCQuery& query, int archiveID, OutboundMessagesRow* message,
                                TicketsRow* ticket, std::list<AttachmentsRow>* attachments,
                                std::string* archivePath);

// mode 0 by attachmentID, 1 by contentID, 2 by *fileName. Writes a new file under the
// attachment folder and gives its path; ARC_NO_EMBEDDED_FILE when the archive kept no file.
int ExtractArchivedAttachment(CODBCQuery& query, int archiveID, int mode, int attachmentID,
                              int unused, const std::string* contentID, std::string* path,
                              std::string* fileName, std::string* contentType,
                              std::string* archivePath);

// mode 0 by *attachmentID, 1 by contentID; *attachmentID becomes the new Attachments row.
// No row is made for an attachment whose file the archive does not hold.
int RestoreArchivedAttachment(CODBCQuery& query, int archiveID, int mode, int* attachmentID,
                              const std::string* contentID);
