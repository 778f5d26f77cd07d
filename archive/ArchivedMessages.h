// What the pages call to use archived messages and attachments: load a message with its ticket
// and attachment rows, extract one attachment's file, alone or with the row that makes it a live
// attachment again. Each answers with an ArcResult code (archive/ArchiveFile.h).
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

// mode 0 by row->AttachmentID, 1 by contentID. Writes a new file under the attachment folder,
// gives its path and fills the row that describes it there; ARC_NO_EMBEDDED_FILE when the
// archive kept no file. The row is for the caller to insert (domain/ArchivedMessage.h).
int ExtractArchivedAttachmentRow(CODBCQuery& query, int archiveID, int mode,
                                 const std::string* contentID, AttachmentsRow* row,
                                 std::string* path);
